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

bool is_control(unsigned c) {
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
};

// UTF-8.  A sequence whose value will be too small for its length, a
// surrogate or beyond U+10FFFF is broken when it ends, which its second
// byte tells.
enum : unsigned {
    U_IDLE, U_ONE, U_ONE_BAD, U_TWO, U_TWO_BAD, U_THREE, U_AFTER_E0, U_AFTER_ED, U_AFTER_F0, U_AFTER_F4, U_STATES
};

Step utf8_start(unsigned c, unsigned broken) {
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

Step utf8_step(unsigned state, unsigned c) {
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

Step cp932_step(unsigned state, unsigned c) {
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

Step euc_step(unsigned state, unsigned c) {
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

// The machine of all three: its state is the three states together.
constexpr unsigned STATES = U_STATES * S_STATES * E_STATES;
constexpr unsigned TRANSITIONS = STATES * 256;
// The marked copy of the states follows the plain one.
constexpr unsigned MARKED = TRANSITIONS;

unsigned state_of(unsigned u, unsigned s, unsigned e) { return (u * S_STATES + s) * E_STATES + e; }

// The events of a transition, as bits and two-bit counts.
enum : unsigned {
    U8_CHARACTER = 1u << 0,
    U8_BROKEN_SHIFT = 1,  // two bits
    SJ_DOUBLE = 1u << 3,
    SJ_KANA = 1u << 4,
    SJ_BROKEN_SHIFT = 5,   // two bits
    EUC_BROKEN_SHIFT = 7,  // two bits
    NUL = 1u << 9,
    CONTROL = 1u << 10,
    NEWLINE = 1u << 11,
    U8_BROKEN = 3u << U8_BROKEN_SHIFT,
    SJ_BROKEN = 3u << SJ_BROKEN_SHIFT,
};

// Every transition's next plain state (times 256) and events, made of the
// steps of each encoding.
struct Machine {
    uint16_t next[TRANSITIONS];
    uint16_t events[TRANSITIONS];
    Machine() {
        // Each encoding's part of the next state and of the events, by its
        // own state and the byte.
        uint16_t u_next[U_STATES][256], u_events[U_STATES][256];
        uint16_t s_next[S_STATES][256], s_events[S_STATES][256];
        uint16_t e_next[E_STATES][256], e_events[E_STATES][256];
        uint16_t byte_events[256];
        for (unsigned c = 0; c < 256; ++c) {
            for (unsigned u = 0; u < U_STATES; ++u) {
                Step a = utf8_step(u, c);
                u_next[u][c] = static_cast<uint16_t>(state_of(a.next, 0, 0) * 256);
                u_events[u][c] = static_cast<uint16_t>(a.character | a.broken << U8_BROKEN_SHIFT);
            }
            for (unsigned s = 0; s < S_STATES; ++s) {
                Step b = cp932_step(s, c);
                s_next[s][c] = static_cast<uint16_t>(state_of(0, b.next, 0) * 256);
                s_events[s][c] = static_cast<uint16_t>((b.character == 1 ? unsigned{SJ_DOUBLE} : 0u) |
                                                       (b.character == 2 ? unsigned{SJ_KANA} : 0u) |
                                                       b.broken << SJ_BROKEN_SHIFT);
            }
            for (unsigned e = 0; e < E_STATES; ++e) {
                Step d = euc_step(e, c);
                e_next[e][c] = static_cast<uint16_t>(state_of(0, 0, d.next) * 256);
                e_events[e][c] = static_cast<uint16_t>(d.broken << EUC_BROKEN_SHIFT);
            }
            byte_events[c] = static_cast<uint16_t>((c == 0 ? unsigned{NUL} : 0u) | (c != 0 && is_control(c) ? unsigned{CONTROL} : 0u) |
                                                   (c == '\n' ? unsigned{NEWLINE} : 0u));
        }
        for (unsigned u = 0; u < U_STATES; ++u) {
            for (unsigned s = 0; s < S_STATES; ++s) {
                for (unsigned e = 0; e < E_STATES; ++e) {
                    unsigned from = state_of(u, s, e) * 256;
                    for (unsigned c = 0; c < 256; ++c) {
                        next[from + c] = static_cast<uint16_t>(u_next[u][c] + s_next[s][c] + e_next[e][c]);
                        events[from + c] =
                            static_cast<uint16_t>(u_events[u][c] | s_events[s][c] | e_events[e][c] | byte_events[c]);
                    }
                }
            }
        }
    }
};

const Machine& machine() {
    static const Machine m;
    return m;
}

// The counts of the events, in the order of the tally's fields.
enum { N_U8_CHARACTERS, N_U8_BROKEN, N_SJ_DOUBLE, N_SJ_KANA, N_SJ_BROKEN, N_EUC_BROKEN, N_NEWLINES, N_COUNTS };

void add_events(unsigned ev, long long times, long long* to) {
    if (ev & U8_CHARACTER) to[N_U8_CHARACTERS] += times;
    to[N_U8_BROKEN] += times * (ev >> U8_BROKEN_SHIFT & 3);
    if (ev & SJ_DOUBLE) to[N_SJ_DOUBLE] += times;
    if (ev & SJ_KANA) to[N_SJ_KANA] += times;
    to[N_SJ_BROKEN] += times * (ev >> SJ_BROKEN_SHIFT & 3);
    to[N_EUC_BROKEN] += times * (ev >> EUC_BROKEN_SHIFT & 3);
    if (ev & NEWLINE) to[N_NEWLINES] += times;
}

// The bytes run through at once before the lines of what they held are
// looked up: few enough that the look is short.
constexpr size_t RUN = 4096;
// Counts are folded away before they could overflow.
constexpr unsigned long long FOLD_AFTER = 1ull << 31;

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
    : next_(new uint16_t[2 * size_t{TRANSITIONS}]),
      counts_(new uint32_t[2 * size_t{TRANSITIONS}]()),
      folded_(new long long[N_COUNTS]()) {
    const Machine& m = machine();
    for (unsigned t = 0; t < TRANSITIONS; ++t) next_[MARKED + t] = static_cast<uint16_t>(m.next[t] + MARKED);
    watch(U8_BROKEN | SJ_BROKEN | NUL | CONTROL);
}

TextCheck::~TextCheck() = default;

void TextCheck::watch(unsigned events) {
    watched_ = events;
    const Machine& m = machine();
    for (unsigned t = 0; t < TRANSITIONS; ++t) {
        next_[t] = static_cast<uint16_t>(m.next[t] + ((m.events[t] & events) != 0) * MARKED);
    }
}

void TextCheck::feed(const char* p, size_t n) {
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(p);
    while (n > 0 && !ended_) {
        size_t k = n < RUN ? n : RUN;
        run(bytes, k);
        bytes += k;
        n -= k;
    }
}

void TextCheck::run(const unsigned char* p, size_t n) {
    const unsigned from = state_;
    const uint16_t* next = next_.get();
    uint32_t* counts = counts_.get();
    size_t s = from;
    auto step = [&](unsigned char c) {
        size_t t = s + c;
        ++counts[t];
        s = next[t];
    };
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        step(p[i]);
        step(p[i + 1]);
        step(p[i + 2]);
        step(p[i + 3]);
    }
    for (; i < n; ++i) step(p[i]);
    state_ = static_cast<unsigned>(s);
    if (s >= MARKED) {
        state_ = static_cast<unsigned>(s - MARKED);
        find_lines(p, n, from);
    }
    since_fold_ += n;
    if (since_fold_ >= FOLD_AFTER) fold_counts();
}

// The bytes of a run again, from the state it began in, for the lines of
// its watched events.
void TextCheck::find_lines(const unsigned char* p, size_t n, unsigned from) {
    const Machine& m = machine();
    long newlines = static_cast<long>(std::count(p, p + n, '\n'));
    long line = 1 + lines_counted() - newlines;
    unsigned s = from;
    for (size_t i = 0; i < n; ++i) {
        unsigned t = s + p[i];
        unsigned ev = m.events[t] & watched_;
        s = m.next[t];
        if (ev != 0) {
            if (ev & U8_BROKEN) found_.u8.add_line(line);
            if (ev & SJ_BROKEN) found_.sj.add_line(line);
            if ((ev & CONTROL) && found_.control < 0) {
                found_.control = p[i];
                found_.control_line = line;
            }
            if (ev & NUL) {
                found_.nul_line = line;
                ended_ = true;
                return;
            }
        }
        if (p[i] == '\n') ++line;
    }
    unsigned still = watched_;
    if (found_.u8.more_lines) still &= ~unsigned{U8_BROKEN};
    if (found_.sj.more_lines) still &= ~unsigned{SJ_BROKEN};
    if (found_.control >= 0) still &= ~unsigned{CONTROL};
    if (still != watched_) watch(still);
}

void TextCheck::fold_counts() {
    const Machine& m = machine();
    for (unsigned t = 0; t < 2 * TRANSITIONS; ++t) {
        if (counts_[t] == 0) continue;
        add_events(m.events[t % TRANSITIONS], counts_[t], folded_.get());
        counts_[t] = 0;
    }
    since_fold_ = 0;
}

long TextCheck::lines_counted() const {
    long long n = folded_[N_NEWLINES];
    for (unsigned t = '\n'; t < 2 * TRANSITIONS; t += 256) n += counts_[t];
    return static_cast<long>(n);
}

TextTally TextCheck::tally() const {
    const Machine& m = machine();
    long long n[N_COUNTS];
    std::memcpy(n, folded_.get(), sizeof n);
    for (unsigned t = 0; t < TRANSITIONS; ++t) {
        long long times = static_cast<long long>(counts_[t]) + counts_[MARKED + t];
        if (times != 0) add_events(m.events[t], times, n);
    }
    TextTally tally = found_;
    tally.lines = 1 + n[N_NEWLINES];
    tally.u8_characters = n[N_U8_CHARACTERS];
    tally.u8.broken = n[N_U8_BROKEN];
    tally.sj_double = n[N_SJ_DOUBLE];
    tally.sj_kana = n[N_SJ_KANA];
    tally.sj.broken = n[N_SJ_BROKEN];
    tally.euc_broken = n[N_EUC_BROKEN];
    unsigned state = state_ / 256;
    tally.u8_open = state / (S_STATES * E_STATES) != U_IDLE;
    tally.sj_open = state / E_STATES % S_STATES == S_TRAIL;
    tally.euc_open = state % E_STATES != E_IDLE;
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
