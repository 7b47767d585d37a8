#!/bin/sh
# scripts/deps decides what to install and how, against stub dpkg-query,
# apt-get, id and sudo: the system's packages are never touched.
#   sh test_deps.sh path/to/scripts/deps
set -u
DEPS=$1
ROOT=$(mktemp -d /tmp/kiv-deps-XXXXXX) || exit 1
trap 'rm -rf "$ROOT"' EXIT
failures=0
ALL=$(sh "$DEPS" --list build test translator fuzz)

# A fresh machine for one case: the packages installed (all but those
# missing), the user's id, and sudo: none, ok (no password) or asks.
machine() {
    T=$ROOT/$1
    mkdir -p "$T/bin"
    : >"$T/log"
    for p in $ALL; do
        case " $3 " in *" $p "*) ;; *) echo "$p" >>"$T/installed" ;; esac
    done
    touch "$T/installed"
    cat >"$T/bin/dpkg-query" <<EOF
#!/bin/sh
for p; do :; done
if /bin/grep -qx "\$p" "$T/installed"; then printf 'install ok installed'; exit 0; fi
echo "dpkg-query: no packages found matching \$p" >&2
exit 1
EOF
    cat >"$T/bin/apt-get" <<EOF
#!/bin/sh
echo "\${VIA:-}apt-get \$*" >>"$T/log"
[ "\$1" = install ] || exit 0
[ -e "$T/broken" ] && exit 100
for p; do case \$p in -*|install|DPkg::*) ;; *) echo "\$p" >>"$T/installed" ;; esac; done
EOF
    printf '#!/bin/sh\necho %s\n' "$2" >"$T/bin/id"
    case $4 in
    ok|asks)
        cat >"$T/bin/sudo" <<EOF
#!/bin/sh
[ "\$1" = -n ] || { echo "sudo: a terminal is required" >&2; exit 1; }
shift
[ "$4" = ok ] || { echo "sudo: a password is required" >&2; exit 1; }
while case \$1 in *=*) true ;; *) false ;; esac; do export "\$1"; shift; done
[ "\$1" = true ] && exit 0
command=\$1
shift
VIA="sudo \$DEBIAN_FRONTEND " exec "$T/bin/\$command" "\$@"
EOF
        ;;
    esac
    chmod +x "$T/bin/"*
}

# run NAME GROUPS STATUS LOG ERR: scripts/deps GROUPS on the machine, in
# the environment WITH names.
run() {
    err=$(PATH=$T/bin ${WITH:-} /bin/sh "$DEPS" $2 2>&1 >/dev/null)
    status=$?
    log=$(/bin/cat "$T/log")
    if [ "$status" != "$3" ] || [ "$log" != "$4" ] || [ "$err" != "$5" ]; then
        failures=$((failures + 1))
        printf 'FAILED %s\n  status %s, expected %s\n  apt-get log:\n%s\n  expected:\n%s\n  stderr:\n%s\n  expected:\n%s\n' \
            "$1" "$status" "$3" "$log" "$4" "$err" "$5"
    else
        echo "ok $1"
    fi
}

INSTALL="apt-get install -y -q -o DPkg::Lock::Timeout=300"
MECAB="libmecab-dev mecab-ipadic-utf8 unidic-mecab skkdic"

machine all-present 1000 "" none
run all-present "build test translator" 0 "" ""

machine root-installs 0 "$MECAB" none
run root-installs "build test translator" 0 "apt-get update -q
$INSTALL $MECAB" "kiv: installing the missing Debian packages: $MECAB"
run root-installs-once "build test translator" 0 "apt-get update -q
$INSTALL $MECAB" ""

machine sudo-without-password 1000 "libgtest-dev clang" ok
run sudo-without-password "build test fuzz" 0 "sudo noninteractive apt-get update -q
sudo noninteractive $INSTALL libgtest-dev clang" "kiv: installing the missing Debian packages: libgtest-dev clang"

machine sudo-asks-for-a-password 1000 "libgtest-dev" asks
run sudo-asks-for-a-password "build test" 1 "" \
    "kiv: missing Debian packages libgtest-dev; install them with: sudo apt-get install libgtest-dev"

machine no-sudo 1000 "$MECAB" none
run no-sudo "build translator" 1 "" \
    "kiv: missing Debian packages $MECAB; install them as root with: apt-get install $MECAB (or build without the translator: MECAB=OFF)"
run only-the-groups-asked-for "build test" 0 "" ""

machine install-fails 0 "clang" none
touch "$T/broken"
run install-fails "fuzz" 1 "apt-get update -q
$INSTALL clang" "kiv: installing the missing Debian packages: clang
kiv: could not install the Debian packages clang; install them as root with: apt-get install clang"

machine check-only 0 "libgtest-dev" none
WITH="/usr/bin/env KIV_DEPS=check"
run check-only "test" 1 "" \
    "kiv: missing Debian packages libgtest-dev; install them as root with: apt-get install libgtest-dev"
WITH="/usr/bin/env KIV_DEPS=skip"
run skip "test" 0 "" ""
WITH=""

machine not-debian 1000 "" none
rm "$T/bin/dpkg-query"
run not-debian "build" 0 "" "kiv: not a Debian system, packages not checked; kiv needs the equivalent of: g++ cmake make"

machine unknown-group 0 "" none
run unknown-group "build tests" 2 "" "scripts/deps: unknown group 'tests' (build, test, translator, dictionaries, fuzz, tidy, bench)"

listed=$(sh "$DEPS" --list build test build translator)
if [ "$listed" != "g++ cmake make libgtest-dev $MECAB" ]; then
    failures=$((failures + 1))
    echo "FAILED list: $listed"
else
    echo "ok list"
fi

[ "$failures" = 0 ]
