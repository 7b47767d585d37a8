#include "platform/text_encoding.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// The lines of broken sequences that a report names.
constexpr size_t MOST_LINES_KEPT = 5;
// A text counts as an encoding apart from its broken sequences when it
// holds at least as many good non-ASCII characters as broken sequences.
// CP932 text is hardly ever valid UTF-8 even in part, so UTF-8 is tried
// first; a binary is told by its control bytes.
constexpr long GOOD_FOR_EACH_BROKEN = 1;
// Fewer broken sequences than this tell too little: such a text is read
// as CP932, the editor's own encoding, without them.
constexpr long LEAST_BROKEN_REFUSED = 4;

constexpr bool is_control(unsigned c) {
    // Tab, line feed, vertical tab, form feed, carriage return and the old
    // end-of-file mark (0x1A) are text.
    return c < 0x20 && !(c >= 0x09 && c <= 0x0D) && c != 0x1A;
}

// One byte's step in one encoding: the next state, the broken sequences it
// ends (the one it cuts short, and itself), and the character it ends.
struct Step {
    unsigned next;
    unsigned broken;
    unsigned character;  // 0 none; CP932: 1 double-byte, 2 half-width katakana
    constexpr bool operator==(const Step& o) const {
        return next == o.next && broken == o.broken && character == o.character;
    }
};

// UTF-8.  A sequence whose value will be too small for its length, a
// surrogate or beyond U+10FFFF is broken when it ends, which its second
// byte tells.
enum : unsigned {
    U_IDLE, U_ONE, U_ONE_BAD, U_TWO, U_TWO_BAD, U_THREE, U_AFTER_E0, U_AFTER_ED, U_AFTER_F0, U_AFTER_F4, U_STATES
};

constexpr Step utf8_start(unsigned c, unsigned broken) {
    unsigned next = U_IDLE;
    if (c < 0x80) {
    } else if (c >= 0xC2 && c <= 0xDF) {
        next = U_ONE;
    } else if (c == 0xE0) {
        next = U_AFTER_E0;
    } else if (c == 0xED) {
        next = U_AFTER_ED;
    } else if (c >= 0xE1 && c <= 0xEF) {
        next = U_TWO;
    } else if (c == 0xF0) {
        next = U_AFTER_F0;
    } else if (c >= 0xF1 && c <= 0xF3) {
        next = U_THREE;
    } else if (c == 0xF4) {
        next = U_AFTER_F4;
    } else {
        ++broken;
    }
    return {next, broken, 0};
}

constexpr Step utf8_step(unsigned state, unsigned c) {
    if (state == U_IDLE) return utf8_start(c, 0);
    // The sequence ends early; the byte begins the next one.
    if ((c & 0xC0) != 0x80) return utf8_start(c, 1);
    switch (state) {
    case U_ONE: return {U_IDLE, 0, 1};
    case U_ONE_BAD: return {U_IDLE, 1, 0};
    case U_TWO: return {U_ONE, 0, 0};
    case U_TWO_BAD: return {U_ONE_BAD, 0, 0};
    case U_THREE: return {U_TWO, 0, 0};
    case U_AFTER_E0: return {c >= 0xA0 ? U_ONE : U_ONE_BAD, 0, 0};  // below U+0800
    case U_AFTER_ED: return {c >= 0xA0 ? U_ONE_BAD : U_ONE, 0, 0};  // a surrogate
    case U_AFTER_F0: return {c >= 0x90 ? U_TWO : U_TWO_BAD, 0, 0};  // below U+10000
    default: return {c >= 0x90 ? U_TWO_BAD : U_TWO, 0, 0};          // beyond U+10FFFF
    }
}

// CP932.
enum : unsigned { S_IDLE, S_TRAIL, S_STATES };

constexpr Step cp932_step(unsigned state, unsigned c) {
    unsigned broken = 0;
    if (state == S_TRAIL) {
        if ((c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC)) return {S_IDLE, 0, 1};
        broken = 1;
    }
    if (c < 0x80) return {S_IDLE, broken, 0};
    if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) return {S_TRAIL, broken, 0};
    if (c >= 0xA1 && c <= 0xDF) return {S_IDLE, broken, 2};
    return {S_IDLE, broken + 1, 0};
}

// EUC-JP: the bytes still expected, and whether they are a half-width
// katakana's.
enum : unsigned { E_IDLE, E_ONE, E_ONE_KANA, E_TWO, E_STATES };

constexpr Step euc_step(unsigned state, unsigned c) {
    unsigned broken = 0;
    if (state != E_IDLE) {
        bool good = state == E_ONE_KANA ? c >= 0xA1 && c <= 0xDF : c >= 0xA1 && c <= 0xFE;
        if (good) return {state == E_TWO ? E_ONE : E_IDLE, 0, 0};
        broken = 1;
    }
    if (c < 0x80) return {E_IDLE, broken, 0};
    if (c == 0x8E) return {E_ONE_KANA, broken, 0};
    if (c == 0x8F) return {E_TWO, broken, 0};
    if (c >= 0xA1 && c <= 0xFE) return {E_ONE, broken, 0};
    return {E_IDLE, broken + 1, 0};
}

// The machine of all three: its state is the three states together, or
// the state after a NUL, where the look is over and nothing counts.
constexpr unsigned PRODUCT_STATES = U_STATES * S_STATES * E_STATES;
constexpr unsigned AFTER_NUL = PRODUCT_STATES;
constexpr unsigned ALL_STATES = PRODUCT_STATES + 1;

constexpr unsigned product_of(unsigned u, unsigned s, unsigned e) { return (u * S_STATES + s) * E_STATES + e; }

// Two bytes that each encoding takes alike in each of its states, and
// that are alike as a NUL, another control byte or a line feed.
constexpr bool same_byte(unsigned a, unsigned b) {
    for (unsigned u = 0; u < U_STATES; ++u) {
        if (!(utf8_step(u, a) == utf8_step(u, b))) return false;
    }
    for (unsigned s = 0; s < S_STATES; ++s) {
        if (!(cp932_step(s, a) == cp932_step(s, b))) return false;
    }
    for (unsigned e = 0; e < E_STATES; ++e) {
        if (!(euc_step(e, a) == euc_step(e, b))) return false;
    }
    return (a == 0) == (b == 0) && is_control(a) == is_control(b) && (a == '\n') == (b == '\n');
}

// The classes of bytes alike: the machine steps through classes, two
// bytes at a time.
constexpr unsigned MOST_CLASSES = 32;
struct ByteClasses {
    uint8_t of[256] = {};
    uint8_t first[MOST_CLASSES] = {};  // the first byte of each class
    unsigned count = 0;
};

constexpr ByteClasses byte_classes() {
    ByteClasses k;
    for (unsigned c = 0; c < 256; ++c) {
        unsigned j = 0;
        if (c > 0 && same_byte(c, c - 1)) {
            j = k.of[c - 1];
        } else {
            while (j < k.count && !same_byte(k.first[j], c)) ++j;
            if (j == k.count) k.first[k.count++] = static_cast<uint8_t>(c);
        }
        k.of[c] = static_cast<uint8_t>(j);
    }
    return k;
}

constexpr ByteClasses BYTE_CLASSES = byte_classes();
constexpr unsigned CLASSES = BYTE_CLASSES.count;
constexpr unsigned PAIRS = CLASSES * CLASSES;

// The counts of a stretch of bytes, a byte of a 64-bit word each, in the
// order of the tally's fields; a control byte other than NUL is counted
// only to be found.
enum Lane : unsigned {
    L_U8_CHARACTERS,
    L_U8_BROKEN,
    L_SJ_DOUBLE,
    L_SJ_KANA,
    L_SJ_BROKEN,
    L_EUC_BROKEN,
    L_NEWLINES,
    L_CONTROL,
    LANES
};
static_assert(LANES == 8, "a lane for each byte of the word");

constexpr uint64_t in_lane(Lane lane, uint64_t n) { return n << (8 * lane); }
constexpr uint64_t LANE_BYTE = 0xFF;

// Over any stretch of bytes an encoding finds at most one broken sequence
// more than the stretch has bytes: each is the byte's own or that of the
// sequence the byte began, and one may have begun before the stretch.
// The most that paths from each state find beyond one a byte, which stays
// at most 1 and settles within as many rounds as there are states.
constexpr bool broken_at_most_one_a_byte(unsigned states, Step (*step)(unsigned, unsigned)) {
    int most[U_STATES] = {};  // UTF-8 has the most states
    for (unsigned round = 0; round <= states; ++round) {
        int next_most[U_STATES] = {};
        bool changed = false;
        for (unsigned from = 0; from < states; ++from) {
            for (unsigned c = 0; c < BYTE_CLASSES.count; ++c) {
                const Step a = step(from, BYTE_CLASSES.first[c]);
                next_most[from] = std::max(next_most[from], static_cast<int>(a.broken) - 1 + most[a.next]);
            }
            if (next_most[from] > 1) return false;
            changed = changed || next_most[from] != most[from];
        }
        if (!changed) return true;
        for (unsigned from = 0; from < states; ++from) most[from] = next_most[from];
    }
    return false;
}
static_assert(broken_at_most_one_a_byte(U_STATES, utf8_step) && broken_at_most_one_a_byte(S_STATES, cp932_step) &&
                  broken_at_most_one_a_byte(E_STATES, euc_step),
              "at most one broken sequence a byte, and one more");

// The bytes looked at in one go: their counts fit the lanes (the
// characters, line feeds and control bytes at most one a byte), and their
// pairs the steps of the loop.
constexpr size_t CHUNK = 240;
static_assert(CHUNK + 1 <= LANE_BYTE && CHUNK % 16 == 0, "a chunk's counts fit their lanes");

// The chunks' counts gather in lanes of 16 bits, the even lanes in one
// word and the odd ones in another, and are folded away before those
// could overflow.
constexpr uint64_t EVEN_LANES = 0x00FF00FF00FF00FFull;
constexpr unsigned FOLD_AFTER_CHUNKS = 256;
static_assert(FOLD_AFTER_CHUNKS * (CHUNK + 1) <= 0xFFFF, "the gathered counts fit their lanes");

// The product state after a byte, and its counts.
constexpr unsigned product_step(unsigned product, unsigned c, uint64_t& counts) {
    counts = 0;
    if (product == AFTER_NUL || c == 0) return AFTER_NUL;
    const Step a = utf8_step(product / (S_STATES * E_STATES), c);
    const Step b = cp932_step(product / E_STATES % S_STATES, c);
    const Step d = euc_step(product % E_STATES, c);
    counts = in_lane(L_U8_CHARACTERS, a.character) + in_lane(L_U8_BROKEN, a.broken) +
             in_lane(L_SJ_DOUBLE, b.character == 1) + in_lane(L_SJ_KANA, b.character == 2) +
             in_lane(L_SJ_BROKEN, b.broken) + in_lane(L_EUC_BROKEN, d.broken) + in_lane(L_NEWLINES, c == '\n') +
             in_lane(L_CONTROL, is_control(c));
    return product_of(a.next, b.next, d.next);
}

// The machine's reachable states, numbered in the order they are found
// from the start, which is 0, and a byte's step in each, by state times
// CLASSES plus the byte's class: the next state and the counts.
struct SingleSteps {
    unsigned states = 0;
    unsigned product[ALL_STATES] = {};  // each state's product state
    unsigned after_nul = 0;             // its number
    uint8_t next[ALL_STATES * CLASSES] = {};
    uint64_t counts[ALL_STATES * CLASSES] = {};
};

constexpr SingleSteps single_steps() {
    SingleSteps m;
    int number[ALL_STATES] = {};
    for (int& n : number) n = -1;
    number[product_of(U_IDLE, S_IDLE, E_IDLE)] = 0;
    m.product[0] = product_of(U_IDLE, S_IDLE, E_IDLE);
    m.states = 1;
    for (unsigned d = 0; d < m.states; ++d) {
        for (unsigned c = 0; c < CLASSES; ++c) {
            uint64_t counts = 0;
            const unsigned to = product_step(m.product[d], BYTE_CLASSES.first[c], counts);
            if (number[to] < 0) {
                number[to] = static_cast<int>(m.states);
                m.product[m.states++] = to;
            }
            m.next[d * CLASSES + c] = static_cast<uint8_t>(number[to]);
            m.counts[d * CLASSES + c] = counts;
        }
    }
    m.after_nul = static_cast<unsigned>(number[AFTER_NUL]);
    return m;
}

constexpr SingleSteps SINGLE = single_steps();
constexpr unsigned STATES = SINGLE.states;

// Two bytes' steps, made at compile time: a row of PAIRS for each state,
// by the first byte's class times CLASSES plus the second's, each step
// numbered by its place.  A step's next row, given by the number of its
// first step, and its counts stand in tables of their own, each read with
// one load by the number; the rows are 32 bits wide, so that the load of
// one adds it straight to the place of the next pair in its row.
constexpr uint32_t row_of(unsigned state) { return state * PAIRS; }
constexpr unsigned state_of(uint32_t row) { return row / PAIRS; }
static_assert(PAIRS <= 0xFFFF, "a step's place in its row fits 16 bits");

struct PairSteps {
    uint32_t next[STATES * PAIRS];
    uint64_t counts[STATES * PAIRS];
};

// Each pair's step: the second byte's from where the first leads, with the
// first's counts.
constexpr PairSteps pair_steps() {
    PairSteps p{};
    for (unsigned t = 0; t < STATES * CLASSES; ++t) {
        const unsigned second = SINGLE.next[t] * CLASSES;
        for (unsigned c = 0; c < CLASSES; ++c) {
            p.next[t * CLASSES + c] = row_of(SINGLE.next[second + c]);
            p.counts[t * CLASSES + c] = SINGLE.counts[t] + SINGLE.counts[second + c];
        }
    }
    return p;
}

constexpr PairSteps PAIR_STEPS = pair_steps();

// Two bytes' step in a row, by the first plus the second times 256: its
// number from the start of the row.
struct PairOffsets {
    uint16_t of[256 * 256];
};

constexpr PairOffsets pair_offsets() {
    PairOffsets o{};
    for (unsigned second = 0; second < 256; ++second) {
        const unsigned in_row = BYTE_CLASSES.of[second];
        for (unsigned first = 0; first < 256; ++first)
            o.of[second * 256 + first] = static_cast<uint16_t>(BYTE_CLASSES.of[first] * CLASSES + in_row);
    }
    return o;
}

constexpr PairOffsets PAIR_OFFSETS = pair_offsets();

}  // namespace

void BrokenCount::add(long line) {
    ++broken;
    add_line(line);
}

void BrokenCount::add_line(long line) {
    if (line == last) return;
    last = line;
    if (lines.size() < MOST_LINES_KEPT) {
        lines.push_back(line);
    } else {
        more_lines = true;
    }
}

bool TextTally::operator==(const TextTally& o) const {
    return lines == o.lines && nul_line == o.nul_line && control == o.control && control_line == o.control_line &&
           u8_characters == o.u8_characters && u8 == o.u8 && u8_open == o.u8_open && sj_double == o.sj_double &&
           sj_kana == o.sj_kana && sj == o.sj && sj_open == o.sj_open && euc_broken == o.euc_broken &&
           euc_open == o.euc_open;
}

TextCheck::TextCheck()
    : watched_(in_lane(L_U8_BROKEN, LANE_BYTE) | in_lane(L_SJ_BROKEN, LANE_BYTE) | in_lane(L_CONTROL, LANE_BYTE)) {}

namespace {

// One chain of steps over bytes: the row it stands in and the counts it
// has found.
struct Chain {
    uint32_t row;
    uint64_t counts;
    void pair(const unsigned char* at) {
        const uint32_t step = row + PAIR_OFFSETS.of[at[0] | at[1] << 8];
        counts += PAIR_STEPS.counts[step];
        row = PAIR_STEPS.next[step];
    }
    void single(unsigned char c) {
        const unsigned t = state_of(row) * CLASSES + BYTE_CLASSES.of[c];
        counts += SINGLE.counts[t];
        row = row_of(SINGLE.next[t]);
    }
    // The bytes from at to end, two at a time and the last alone.
    void run(const unsigned char* at, const unsigned char* end) {
        const unsigned char* const pairs_end = at + ((end - at) & ~ptrdiff_t{1});
        for (; at + 16 <= pairs_end; at += 16) {
            pair(at);
            pair(at + 2);
            pair(at + 4);
            pair(at + 6);
            pair(at + 8);
            pair(at + 10);
            pair(at + 12);
            pair(at + 14);
        }
        for (; at < pairs_end; at += 2) pair(at);
        if (at < end) single(*at);
    }
};

// Any ASCII byte brings each encoding back to where it starts, whatever
// came before, so the bytes after one can be stepped apart from those
// before it.
constexpr bool ascii_starts_over() {
    for (unsigned c = 0; c < 0x80; ++c) {
        for (unsigned u = 0; u < U_STATES; ++u) {
            if (utf8_step(u, c).next != U_IDLE) return false;
        }
        for (unsigned s = 0; s < S_STATES; ++s) {
            if (cp932_step(s, c).next != S_IDLE) return false;
        }
        for (unsigned e = 0; e < E_STATES; ++e) {
            if (euc_step(e, c).next != E_IDLE) return false;
        }
    }
    return true;
}
static_assert(ascii_starts_over(), "an ASCII byte ends every sequence");

// Where the first chain of a stretch ends: just after its last ASCII
// byte among the first n, or 0 when there is none.
size_t after_last_ascii(const unsigned char* p, size_t n) {
    constexpr uint64_t HIGH_BITS = 0x8080808080808080ull;
    while (n >= 8) {
        uint64_t word;
        std::memcpy(&word, p + n - 8, 8);
        const uint64_t ascii = ~word & HIGH_BITS;
        if (ascii != 0) return n - static_cast<size_t>(__builtin_clzll(ascii)) / 8;
        n -= 8;
    }
    while (n > 0 && p[n - 1] >= 0x80) --n;
    return n;
}

// A split leaves a chain at least this many bytes; else the stretch is one
// chain.
constexpr size_t LEAST_SPLIT = 32;

// The most chains of a stretch, stepped side by side: a step waits for the
// load of the one before it in its chain, so the chains beside it are what
// keeps the processor busy meanwhile.
constexpr unsigned MOST_CHAINS = 4;

// Where the chains of a stretch begin and end: chain i over the bytes from
// bounds[i] to bounds[i + 1].  Each chain but the last ends just after an
// ASCII byte, so that the next one begins at the start.  Four chains where
// the text has the ASCII bytes for them, the last as long as the one
// before; else two, the second as long as the first; else one.
unsigned plan_chains(const unsigned char* p, size_t n, size_t (&bounds)[MOST_CHAINS + 1]) {
    bounds[0] = 0;
    const size_t first = after_last_ascii(p, std::min(n, CHUNK));
    if (first < LEAST_SPLIT) {
        bounds[1] = std::min(n, CHUNK);
        return 1;
    }
    bounds[1] = first;
    unsigned split = 1;
    for (; split < MOST_CHAINS - 1 && bounds[split] < n; ++split) {
        const size_t h = after_last_ascii(p + bounds[split], std::min(n - bounds[split], CHUNK));
        if (h < LEAST_SPLIT) break;
        bounds[split + 1] = bounds[split] + h;
    }
    if (split == MOST_CHAINS - 1 && bounds[split] < n) {
        bounds[MOST_CHAINS] = bounds[split] + std::min(n - bounds[split], bounds[split] - bounds[split - 1]);
        return MOST_CHAINS;
    }
    bounds[2] = first + std::min(first, n - first);
    return bounds[2] > first ? 2 : 1;
}

// Two chains, and four, stepped side by side over as many bytes as the
// shortest has, then each over the rest of its own.
void step_two(Chain& a, Chain& b, const unsigned char* p, const size_t (&bounds)[MOST_CHAINS + 1]) {
    const unsigned char* const q = p + bounds[1];
    const size_t both = std::min(bounds[1], bounds[2] - bounds[1]) & ~size_t{1};
    size_t j = 0;
    for (; j + 8 <= both; j += 8) {
        a.pair(p + j);
        b.pair(q + j);
        a.pair(p + j + 2);
        b.pair(q + j + 2);
        a.pair(p + j + 4);
        b.pair(q + j + 4);
        a.pair(p + j + 6);
        b.pair(q + j + 6);
    }
    for (; j < both; j += 2) {
        a.pair(p + j);
        b.pair(q + j);
    }
    a.run(p + j, q);
    b.run(q + j, p + bounds[2]);
}

void step_four(Chain (&c)[MOST_CHAINS], const unsigned char* p, const size_t (&bounds)[MOST_CHAINS + 1]) {
    Chain a = c[0], b = c[1], d = c[2], e = c[3];
    const unsigned char* const q = p + bounds[1];
    const unsigned char* const r = p + bounds[2];
    const unsigned char* const t = p + bounds[3];
    size_t all = bounds[1];
    for (unsigned i = 1; i < MOST_CHAINS; ++i) all = std::min(all, bounds[i + 1] - bounds[i]);
    all &= ~size_t{1};
    size_t j = 0;
    for (; j + 4 <= all; j += 4) {
        a.pair(p + j);
        b.pair(q + j);
        d.pair(r + j);
        e.pair(t + j);
        a.pair(p + j + 2);
        b.pair(q + j + 2);
        d.pair(r + j + 2);
        e.pair(t + j + 2);
    }
    for (; j < all; j += 2) {
        a.pair(p + j);
        b.pair(q + j);
        d.pair(r + j);
        e.pair(t + j);
    }
    a.run(p + j, q);
    b.run(q + j, r);
    d.run(r + j, t);
    e.run(t + j, p + bounds[4]);
    c[0] = a;
    c[1] = b;
    c[2] = d;
    c[3] = e;
}

}  // namespace

void TextCheck::feed(const char* text, size_t n) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    uint32_t row = row_of(state_);
    const uint32_t after_nul = row_of(SINGLE.after_nul);
    uint64_t gathered[2] = {gathered_[0], gathered_[1]};
    while (n > 0 && !ended_) {
        // A stretch of at most four chunks: the first chain from the state
        // the stretch begins in, the others beside it from the start.
        size_t bounds[MOST_CHAINS + 1];
        const unsigned count = plan_chains(p, n, bounds);
        Chain chains[MOST_CHAINS] = {{row, 0}, {row_of(0), 0}, {row_of(0), 0}, {row_of(0), 0}};
        if (count == MOST_CHAINS) {
            step_four(chains, p, bounds);
        } else {
            if (count == 1) bounds[2] = bounds[1];
            step_two(chains[0], chains[1], p, bounds);
        }
        // A NUL ends the look: nothing after it counts.
        uint64_t found = chains[0].counts;
        for (unsigned i = 1; i < count; ++i) {
            if (chains[i - 1].row == after_nul) chains[i] = {after_nul, 0};
            found |= chains[i].counts;
        }
        const uint32_t from = row;
        row = chains[count - 1].row;
        // The lines of what the stretch holds are looked up from where it
        // began, on the line after the line feeds before it.
        if ((found & watched_) != 0 || row == after_nul) {
            gathered_[0] = gathered[0];
            gathered_[1] = gathered[1];
            find_lines(p, bounds[count], state_of(from), 1 + counted(L_NEWLINES));
        }
        for (unsigned i = 0; i < count; ++i) {
            gathered[0] += chains[i].counts & EVEN_LANES;
            gathered[1] += chains[i].counts >> 8 & EVEN_LANES;
        }
        chunks_ += count;
        if (chunks_ + MOST_CHAINS > FOLD_AFTER_CHUNKS) {
            fold_counts(gathered);
            gathered[0] = gathered[1] = 0;
        }
        p += bounds[count];
        n -= bounds[count];
    }
    gathered_[0] = gathered[0];
    gathered_[1] = gathered[1];
    state_ = state_of(row);
}

// The bytes of a chunk again, one at a time from the state it began in,
// for the lines of its watched counts and of a NUL.
void TextCheck::find_lines(const unsigned char* p, size_t n, unsigned from, long line) {
    unsigned s = from;
    for (size_t i = 0; i < n; ++i) {
        if (p[i] == 0) {
            found_.nul_line = line;
            ended_ = true;
            return;
        }
        const unsigned t = s * CLASSES + BYTE_CLASSES.of[p[i]];
        const uint64_t counts = SINGLE.counts[t] & watched_;
        s = SINGLE.next[t];
        if (counts != 0) {
            if (counts & in_lane(L_U8_BROKEN, LANE_BYTE)) found_.u8.add_line(line);
            if (counts & in_lane(L_SJ_BROKEN, LANE_BYTE)) found_.sj.add_line(line);
            if ((counts & in_lane(L_CONTROL, LANE_BYTE)) && found_.control < 0) {
                found_.control = p[i];
                found_.control_line = line;
            }
        }
        if (p[i] == '\n') ++line;
    }
    if (found_.u8.more_lines) watched_ &= ~in_lane(L_U8_BROKEN, LANE_BYTE);
    if (found_.sj.more_lines) watched_ &= ~in_lane(L_SJ_BROKEN, LANE_BYTE);
    if (found_.control >= 0) watched_ &= ~in_lane(L_CONTROL, LANE_BYTE);
}

void TextCheck::fold_counts(const uint64_t* gathered) {
    for (unsigned lane = 0; lane < LANES; ++lane) {
        folded_[lane] += static_cast<long long>(gathered[lane & 1] >> (16 * (lane >> 1)) & 0xFFFF);
    }
    chunks_ = 0;
}

long long TextCheck::counted(unsigned lane) const {
    return folded_[lane] + static_cast<long long>(gathered_[lane & 1] >> (16 * (lane >> 1)) & 0xFFFF);
}

TextTally TextCheck::tally() const {
    TextTally tally = found_;
    tally.lines = 1 + counted(L_NEWLINES);
    tally.u8_characters = counted(L_U8_CHARACTERS);
    tally.u8.broken = counted(L_U8_BROKEN);
    tally.sj_double = counted(L_SJ_DOUBLE);
    tally.sj_kana = counted(L_SJ_KANA);
    tally.sj.broken = counted(L_SJ_BROKEN);
    tally.euc_broken = counted(L_EUC_BROKEN);
    const unsigned product = SINGLE.product[state_];
    if (product != AFTER_NUL) {
        tally.u8_open = product / (S_STATES * E_STATES) != U_IDLE;
        tally.sj_open = product / E_STATES % S_STATES == S_TRAIL;
        tally.euc_open = product % E_STATES != E_IDLE;
    }
    return tally;
}

TextVerdict verdict_of(const TextTally& tally) {
    TextVerdict v;
    char where[160];
    if (tally.nul_line > 0) {
        std::snprintf(where, sizeof where, "NUL を含むのでテキストではありません (%ld行目)", tally.nul_line);
        v.kind = TextKind::refused;
        v.reason = where;
        return v;
    }
    if (tally.control > 0) {
        std::snprintf(where, sizeof where, "制御文字 0x%02X を含むのでテキストではありません (%ld行目)",
                      tally.control, tally.control_line);
        v.kind = TextKind::refused;
        v.reason = where;
        return v;
    }
    // A sequence that the end cuts short is broken too.
    BrokenCount u8 = tally.u8, sj = tally.sj;
    if (tally.u8_open) u8.add(tally.lines);
    if (tally.sj_open) sj.add(tally.lines);
    long sj_characters = tally.sj_double + tally.sj_kana;
    auto take = [&v](TextKind kind, const BrokenCount& count) {
        v.kind = kind;
        v.broken = count.broken;
        v.broken_lines = count.lines;
        v.more_lines = count.more_lines;
        return v;
    };
    if (tally.u8_characters > 0 && u8.broken * GOOD_FOR_EACH_BROKEN <= tally.u8_characters)
        return take(TextKind::utf8, u8);
    if (u8.broken == 0) return take(TextKind::cp932, sj);  // ASCII only
    // EUC-JP read as CP932 is mostly half-width katakana, with some
    // characters of a lead byte from 0xE0 on; half-width katakana alone
    // are taken for CP932.
    bool euc = tally.euc_broken == 0 && !tally.euc_open && tally.sj_kana > tally.sj_double && tally.sj_double > 0;
    if (!euc && (sj.broken * GOOD_FOR_EACH_BROKEN <= sj_characters || sj.broken < LEAST_BROKEN_REFUSED))
        return take(TextKind::cp932, sj);
    v.kind = TextKind::refused;
    v.reason = euc ? "EUC-JP のテキストのようです. UTF-8 か CP932 にしてから読み込んでください"
                   : "UTF-8 のテキストでも CP932 のテキストでもありません";
    return v;
}

TextVerdict check_text(const std::string& bytes) {
    TextCheck check;
    check.feed(bytes.data(), bytes.size());
    return check.verdict();
}

bool check_text_file(int fd, TextVerdict& verdict) {
    TextCheck check;
    char block[1 << 16];
    ssize_t n = 0;
    for (;;) {
        n = ::read(fd, block, sizeof block);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        check.feed(block, static_cast<size_t>(n));
    }
    if (n < 0 || ::lseek(fd, 0, SEEK_SET) != 0) return false;
    verdict = check.verdict();
    return true;
}

std::string broken_text_report(const TextVerdict& verdict) {
    if (verdict.broken == 0) return std::string();
    std::string lines;
    for (long line : verdict.broken_lines) lines += (lines.empty() ? "" : ", ") + std::to_string(line);
    if (verdict.more_lines) lines += " ほか";
    std::string text = verdict.kind == TextKind::utf8 ? "UTF-8" : "CP932";
    return text + " として正しくないバイト列 " + std::to_string(verdict.broken) + "か所を除きました (" + lines +
           "行目)";
}
