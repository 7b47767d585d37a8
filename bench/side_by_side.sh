#!/bin/bash
# Two builds of kiv side by side, on the sessions of `make bench` that
# matter most for speed: the text import of 1 MB of kana, and mixed
# commands on a document of 9999 lines.
#
#   bench/side_by_side.sh THIS_BUILD_DIR OTHER_BUILD_DIR [ROUNDS]
#
# Wall clock: ROUNDS rounds (default 60) on tmpfs (/dev/shm) and on disk
# (TMPDIR, else /tmp), each round running both builds in turns, the order
# swapped every round; each session is timed less a session that only
# starts and quits on the same document, and the median is shown.
# Every session runs on one CPU (the last one, or KIV_BENCH_CPU), so that
# neither build pays for moves between CPUs, which on a shared or virtual
# machine cost more than the difference being measured.
# Instructions (when valgrind is installed): callgrind's count of each
# session less that of the empty session, and of the empty session itself.
set -eu

if [ $# -lt 2 ]; then
    echo "usage: $0 THIS_BUILD_DIR OTHER_BUILD_DIR [ROUNDS]" >&2
    exit 2
fi
builds=("$(cd "$1" && pwd)" "$(cd "$2" && pwd)")
rounds=${3:-60}
disk=${TMPDIR:-/tmp}
work=()
cleanup() { [ ${#work[@]} -eq 0 ] || rm -rf "${work[@]}"; }
trap cleanup EXIT

# The inputs, made once: the same bytes as kiv_bench's.
inputs=$(mktemp -d "$disk/kiv-side.XXXXXX")
work+=("$inputs")
sentence='きょうは　とても　よい　てんきです。がっこうへ　いく　みちで、ちいさな　ねこを　みました。「コーヒーを　ください」と　いいました。ぴかぴかの　じてんしゃに　のって、しゅっぱつ！'
printf '%s\n' "$sentence" | iconv -f UTF-8 -t CP932 > "$inputs/line"
: > "$inputs/kana.txt"
while [ "$(stat -c %s "$inputs/kana.txt")" -lt 1048576 ]; do cat "$inputs/line" "$inputs/line" "$inputs/line" \
    "$inputs/line" "$inputs/line" "$inputs/line" "$inputs/line" "$inputs/line" >> "$inputs/kana.txt"; done
# Whole sentences up to the first at or past 1 MB, as kiv_bench has them.
line_bytes=$(stat -c %s "$inputs/line")
head -c $(( (1048576 + line_bytes - 1) / line_bytes * line_bytes )) "$inputs/kana.txt" > "$inputs/kana.cut"
mv "$inputs/kana.cut" "$inputs/kana.txt"
rm "$inputs/line"
awk 'BEGIN {
    cells = "ABCDEFGHIJKLMNOPQRSTUVWXYZ #;,.\"";
    header = sprintf("%504s05563218\r\n", "");
    printf "%s", header;
    for (i = 0; i < 9999; ++i) {
        line = "";
        for (c = 0; c < 32; ++c) line = line substr(cells, (i * 7 + c) % 32 + 1, 1);
        printf "%s\r\n", line;
    }
}' > "$inputs/big.bse"
mix=('*' '**' $'-r\n+\n-\n7\n4\n**\nrr' '-3' '-.' '**3' '*-' $'-r200\n6\n1\nrr' '-05' '-.')
commands() {
    echo a
    for ((i = 0; i < $1; ++i)); do printf '%s\n' "${mix[i % 10]}"; done
    echo -q
}
commands 1000 > "$inputs/commands.in"
commands 100 > "$inputs/commands100.in"
printf 'a\n<kana.txt;z\n-q\n' > "$inputs/import.in"
printf 'a\n-q\n' > "$inputs/idle.in"

# A program directory of its own for each build, under a place: dirs.
setup() {
    local place=$1 b d
    dirs=()
    for b in "${builds[@]}"; do
        d=$(mktemp -d "$place/kiv-side.XXXXXX")
        work+=("$d")
        cp "$b/kiv" "$d/"
        for t in celmap.dat zen2zen.dat zen2num.dat translate_exceptions.txt; do
            [ -r "$b/$t" ] && cp "$b/$t" "$d/"
        done
        cp "$inputs"/* "$d/"
        mkdir "$d/home"
        dirs+=("$d")
    done
}

# One session in a program directory: document, input.
cpu=${KIV_BENCH_CPU:-$(( $(nproc) - 1 ))}
pin=()
if command -v taskset > /dev/null; then pin=(taskset -c "$cpu"); fi
session() {
    (cd "$1" && HOME="$1/home" "${pin[@]}" ./kiv "$2" < "$3" > /dev/null)
}
prepare() {  # directory, document
    if [ "$2" = empty.bse ]; then : > "$1/empty.bse"; fi
}
# Microseconds of one session.
timed() {
    local t0 t1
    prepare "$1" "$2"
    t0=${EPOCHREALTIME/./}
    session "$@"
    t1=${EPOCHREALTIME/./}
    echo $((t1 - t0))
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# The wall-clock rows of one place: import, and one command (of 1000).
wall_clock() {
    local place=$1 tag=$2 label=$3 i j d
    setup "$place"
    for j in 0 1; do
        : > "$inputs/import.$tag.$j"
        : > "$inputs/command.$tag.$j"
    done
    for ((i = 0; i < rounds; ++i)); do
        for j in $(if ((i % 2)); then echo 1 0; else echo 0 1; fi); do
            d=${dirs[j]}
            echo $(( $(timed "$d" empty.bse import.in) - $(timed "$d" empty.bse idle.in) )) >> "$inputs/import.$tag.$j"
            echo $(( $(timed "$d" big.bse commands.in) - $(timed "$d" big.bse idle.in) )) >> "$inputs/command.$tag.$j"
        done
    done
    local a b
    a=$(median < "$inputs/import.$tag.0")
    b=$(median < "$inputs/import.$tag.1")
    row "text import of 1 MB of kana, $label" "$(ms "$a")" "$(ms "$b")" "$(ratio "$a" "$b")" ms
    a=$(median < "$inputs/command.$tag.0")
    b=$(median < "$inputs/command.$tag.1")
    row "one command on 9999 lines, $label" "$(ms "$a" 1000)" "$(ms "$b" 1000)" "$(ratio "$a" "$b")" ms
}
ms() { awk -v u="$1" -v n="${2:-1}" 'BEGIN { printf "%.3f", u / 1000 / n }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }
row() { printf '%-46s %12s %12s %8s %s\n' "$1" "$2" "$3" "$4" "$5"; }

# Callgrind's count of instructions of one session.
instructions() {
    prepare "$1" "$2"
    (cd "$1" && HOME="$1/home" valgrind --tool=callgrind --callgrind-out-file=/dev/null ./kiv "$2" < "$3" \
        2>&1 > /dev/null | sed -n 's/.*Collected : \([0-9]*\).*/\1/p')
}

row "session (median of $rounds rounds)" "this" "other" "ratio" ""
wall_clock /dev/shm tmpfs tmpfs
wall_clock "$disk" disk "disk ($disk)"
if command -v valgrind > /dev/null; then
    setup /dev/shm
    m() { awk -v n="$1" -v d="${2:-1}" 'BEGIN { printf "%.3f", n / 1e6 / d }'; }
    declare -a imp cmd idle
    for j in 0 1; do
        idle[j]=$(instructions "${dirs[j]}" empty.bse idle.in)
        imp[j]=$(( $(instructions "${dirs[j]}" empty.bse import.in) - idle[j] ))
        cmd[j]=$(( $(instructions "${dirs[j]}" big.bse commands100.in) - $(instructions "${dirs[j]}" big.bse idle.in) ))
    done
    row "text import of 1 MB of kana, instructions" "$(m "${imp[0]}")" "$(m "${imp[1]}")" \
        "$(ratio "${imp[0]}" "${imp[1]}")" M
    row "one command on 9999 lines (of 100), instr." "$(m "${cmd[0]}" 100)" "$(m "${cmd[1]}" 100)" \
        "$(ratio "${cmd[0]}" "${cmd[1]}")" M
    row "start and quit, instructions" "$(m "${idle[0]}")" "$(m "${idle[1]}")" \
        "$(ratio "${idle[0]}" "${idle[1]}")" M
else
    echo "(valgrind not installed: no rows of instructions)"
fi
