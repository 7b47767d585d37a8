#include "platform/text_encoding.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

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

bool is_control(unsigned char c) {
    // Tab, line feed, vertical tab, form feed, carriage return and the old
    // end-of-file mark (0x1A) are text.
    return c < 0x20 && !(c >= 0x09 && c <= 0x0D) && c != 0x1A;
}

}  // namespace

void TextCheck::Count::add(long line) {
    ++broken;
    if (line == last) return;
    last = line;
    if (lines.size() < MOST_LINES_KEPT) {
        lines.push_back(line);
    } else {
        more_lines = true;
    }
}

void TextCheck::utf8_byte(unsigned char c) {
    if (u8_left_ > 0) {
        if ((c & 0xC0) == 0x80) {
            u8_value_ = (u8_value_ << 6) | (c & 0x3F);
            if (--u8_left_ == 0) {
                bool good = u8_value_ >= u8_min_ && u8_value_ <= 0x10FFFF &&
                            !(u8_value_ >= 0xD800 && u8_value_ <= 0xDFFF);
                if (good) {
                    ++u8_characters_;
                } else {
                    u8_.add(line_);
                }
            }
            return;
        }
        // The sequence ends early; the byte begins the next one.
        u8_left_ = 0;
        u8_.add(line_);
    }
    if (c < 0x80) return;
    if (c >= 0xC2 && c <= 0xDF) {
        u8_left_ = 1, u8_min_ = 0x80, u8_value_ = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        u8_left_ = 2, u8_min_ = 0x800, u8_value_ = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        u8_left_ = 3, u8_min_ = 0x10000, u8_value_ = c & 0x07;
    } else {
        u8_.add(line_);
    }
}

void TextCheck::cp932_byte(unsigned char c) {
    if (sj_trail_) {
        sj_trail_ = false;
        if ((c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC)) {
            ++sj_double_;
            return;
        }
        sj_.add(line_);
    }
    if (c < 0x80) return;
    if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) {
        sj_trail_ = true;
    } else if (c >= 0xA1 && c <= 0xDF) {
        ++sj_kana_;
    } else {
        sj_.add(line_);
    }
}

void TextCheck::euc_byte(unsigned char c) {
    if (euc_left_ > 0) {
        bool good = euc_kana_ ? c >= 0xA1 && c <= 0xDF : c >= 0xA1 && c <= 0xFE;
        --euc_left_;
        if (good) return;
        euc_left_ = 0;
        ++euc_broken_;
    }
    euc_kana_ = false;
    if (c < 0x80) return;
    if (c == 0x8E) {
        euc_left_ = 1, euc_kana_ = true;
    } else if (c == 0x8F) {
        euc_left_ = 2;
    } else if (c >= 0xA1 && c <= 0xFE) {
        euc_left_ = 1;
    } else {
        ++euc_broken_;
    }
}

void TextCheck::feed(const char* p, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        unsigned char c = static_cast<unsigned char>(p[i]);
        if (c == 0 && nul_line_ == 0) nul_line_ = line_;
        if (control_ < 0 && c != 0 && is_control(c)) {
            control_ = c;
            control_line_ = line_;
        }
        utf8_byte(c);
        cp932_byte(c);
        euc_byte(c);
        if (c == '\n') ++line_;
    }
}

TextVerdict TextCheck::verdict() const {
    TextVerdict v;
    char where[160];
    if (nul_line_ > 0) {
        std::snprintf(where, sizeof where, "NUL を含むのでテキストではありません (%ld行目)", nul_line_);
        v.kind = TextKind::refused;
        v.reason = where;
        return v;
    }
    if (control_ > 0) {
        std::snprintf(where, sizeof where, "制御文字 0x%02X を含むのでテキストではありません (%ld行目)", control_,
                      control_line_);
        v.kind = TextKind::refused;
        v.reason = where;
        return v;
    }
    // A sequence that the end cuts short is broken too.
    Count u8 = u8_, sj = sj_;
    if (u8_left_ > 0) u8.add(line_);
    if (sj_trail_) sj.add(line_);
    long sj_characters = sj_double_ + sj_kana_;
    auto take = [&v](TextKind kind, const Count& count) {
        v.kind = kind;
        v.broken = count.broken;
        v.broken_lines = count.lines;
        v.more_lines = count.more_lines;
        return v;
    };
    if (u8_characters_ > 0 && u8.broken * GOOD_FOR_EACH_BROKEN <= u8_characters_) return take(TextKind::utf8, u8);
    if (u8.broken == 0) return take(TextKind::cp932, sj);  // ASCII only
    // EUC-JP read as CP932 is mostly half-width katakana, with some
    // characters of a lead byte from 0xE0 on; half-width katakana alone
    // are taken for CP932.
    bool euc = euc_broken_ == 0 && euc_left_ == 0 && sj_kana_ > sj_double_ && sj_double_ > 0;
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
