#include "platform/console.h"

#include <iconv.h>
#include <langinfo.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "platform/iconv_loop.h"

namespace {

bool names_utf8(const char* charset) {
    return charset && (strcasecmp(charset, "utf-8") == 0 || strcasecmp(charset, "utf8") == 0);
}

}  // namespace


namespace {

enum class Utf8Scan { valid, invalid, cut_short };

// Checks that the bytes are UTF-8 sequences: shortest forms, no
// surrogates, nothing beyond U+10FFFF.  A sequence that the end of the
// bytes cuts short is told apart from one that is wrong.
Utf8Scan scan_utf8(const unsigned char* p, size_t n, bool& non_ascii) {
    non_ascii = false;
    for (size_t i = 0; i < n;) {
        unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        non_ascii = true;
        size_t len;
        unsigned int min;
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2, min = 0x80;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3, min = 0x800;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4, min = 0x10000;
        } else {
            return Utf8Scan::invalid;
        }
        unsigned int cp = c & (0x7F >> len);
        for (size_t k = 1; k < len; ++k) {
            if (i + k >= n) return Utf8Scan::cut_short;
            if ((p[i + k] & 0xC0) != 0x80) return Utf8Scan::invalid;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return Utf8Scan::invalid;
        i += len;
    }
    return Utf8Scan::valid;
}

bool has_utf8_bom(const char* p, size_t n) { return n >= 3 && std::memcmp(p, "\xEF\xBB\xBF", 3) == 0; }

}  // namespace

void Utf8Check::feed(const char* p, size_t n) {
    if (state_ == State::invalid || state_ == State::bom || n == 0) return;
    std::string joined;
    if (!carry_.empty()) {
        joined = carry_ + std::string(p, n);
        p = joined.data();
        n = joined.size();
        carry_.clear();
    }
    if (state_ == State::start) {
        if (n < 3 && std::memcmp(p, "\xEF\xBB\xBF", n) == 0) {
            carry_.assign(p, n);
            return;
        }
        if (has_utf8_bom(p, n)) {
            state_ = State::bom;
            return;
        }
        state_ = State::valid;
    }
    const unsigned char* u = reinterpret_cast<const unsigned char*>(p);
    bool non_ascii = false;
    Utf8Scan scan = scan_utf8(u, n, non_ascii);
    non_ascii_ = non_ascii_ || non_ascii;
    if (scan == Utf8Scan::invalid) {
        state_ = State::invalid;
    } else if (scan == Utf8Scan::cut_short) {
        // The cut sequence begins at the last lead byte.
        size_t at = n;
        while (at > 0 && (u[at - 1] & 0xC0) == 0x80) --at;
        carry_.assign(p + at - 1, n - at + 1);
    }
}

bool Utf8Check::result() const {
    if (state_ == State::bom) return true;
    return state_ == State::valid && carry_.empty() && non_ascii_;
}

bool looks_like_utf8(const std::string& bytes) {
    Utf8Check check;
    check.feed(bytes.data(), bytes.size());
    return check.result();
}

namespace {

// The codeset of the locale that the environment names.
bool locale_is_utf8() {
    if (!std::setlocale(LC_CTYPE, "")) return false;
    bool utf8 = names_utf8(nl_langinfo(CODESET));
    std::setlocale(LC_CTYPE, "C");
    return utf8;
}

// KIV_ENCODING when it is set; else the locale's codeset, on a terminal
// only unless `off_terminal_too`.
ConsoleEncoding chosen_encoding(bool off_terminal_too) {
    const char* setting = std::getenv("KIV_ENCODING");
    if (setting && *setting) return names_utf8(setting) ? ConsoleEncoding::utf8 : ConsoleEncoding::cp932;
    if (!off_terminal_too && !isatty(STDOUT_FILENO)) return ConsoleEncoding::cp932;
    return locale_is_utf8() ? ConsoleEncoding::utf8 : ConsoleEncoding::cp932;
}

}  // namespace

ConsoleEncoding choose_console_encoding() { return chosen_encoding(false); }

ConsoleEncoding choose_help_encoding() { return chosen_encoding(true); }

namespace {

// Converts CP932 text to another character set.  A byte the conversion
// cannot take is kept as it is.
std::string convert(const char* to, const char* from, const std::string& text) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return text;
    std::string out;
    std::string src = text;
    char* in = src.data();
    size_t left = src.size();
    while (iconv_append(cd, in, left, out) != 0) {
        out.push_back(*in);
        ++in;
        --left;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(cd);
    return out;
}

}  // namespace

std::string cp932_to_utf8(const std::string& text) { return convert("UTF-8", "CP932", text); }

Utf8ToCp932::Utf8ToCp932() : cd_(iconv_open("CP932", "UTF-8")) {}

Utf8ToCp932::~Utf8ToCp932() {
    if (cd_ != reinterpret_cast<void*>(-1)) iconv_close(static_cast<iconv_t>(cd_));
}

void Utf8ToCp932::feed(const char* p, size_t n, bool last, std::string& out) {
    pending_.append(p, n);
    if (!started_) {
        if (pending_.size() < 3 && !last) return;
        if (pending_.compare(0, 3, "\xEF\xBB\xBF") == 0) pending_.erase(0, 3);
        started_ = true;
    }
    if (cd_ == reinterpret_cast<void*>(-1)) {
        out += pending_;
        pending_.clear();
        return;
    }
    iconv_t cd = static_cast<iconv_t>(cd_);
    char* in = pending_.data();
    size_t left = pending_.size();
    for (int error; (error = iconv_append(cd, in, left, out)) != 0;) {
        if (error == EINVAL && !last) break;  // cut by the end of the piece
        // A character CP932 lacks, or a broken one: dropped whole.
        size_t skip = 1;
        while (skip < left && (static_cast<unsigned char>(in[skip]) & 0xC0) == 0x80) ++skip;
        in += skip;
        left -= skip;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    pending_.erase(0, pending_.size() - left);
}

std::string utf8_to_cp932(const std::string& text) {
    Utf8ToCp932 converter;
    std::string out;
    converter.feed(text.data(), text.size(), true, out);
    return out;
}

void console_write_raw(Console& con, const char* bytes) {
    if (con.capture) {
        con.capture->append(bytes);
    } else {
        std::fputs(bytes, stdout);
    }
}

void console_write(Console& con, const char* text) {
    if (con.encoding == ConsoleEncoding::utf8) {
        console_write_raw(con, cp932_to_utf8(text).c_str());
    } else {
        console_write_raw(con, text);
    }
}

void console_write_error(Console& con, const std::string& bytes) {
    if (con.error_capture) {
        con.error_capture->append(bytes);
        return;
    }
    std::fflush(stdout);
    std::fwrite(bytes.data(), 1, bytes.size(), stderr);
    std::fflush(stderr);
}

void console_flush(Console& con) {
    if (!con.capture) std::fflush(stdout);
}

bool console_read_line(Console& con, char* buf, int limit) {
    con.interrupted = false;
    if (!std::fgets(buf, limit, con.in)) {
        if (std::ferror(con.in) && errno == EINTR) {
            std::clearerr(con.in);
            con.interrupted = true;
        }
        buf[0] = '\0';
        return false;
    }
    size_t n = std::strlen(buf);
    if (n >= 2 && buf[n - 1] == '\n' && buf[n - 2] == '\r') {
        buf[n - 2] = '\n';
        buf[n - 1] = '\0';
    }
    return true;
}
