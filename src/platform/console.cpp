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

// The length of the UTF-8 sequence at the front of the bytes when it is a
// whole and valid one (shortest form, no surrogate, nothing beyond
// U+10FFFF), else 0.
size_t utf8_sequence_length(const unsigned char* p, size_t n) {
    unsigned char c = p[0];
    if (c < 0x80) return 1;
    size_t len;
    unsigned int min;
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2, min = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3, min = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4, min = 0x10000;
    } else {
        return 0;
    }
    if (n < len) return 0;
    unsigned int cp = c & (0x7F >> len);
    for (size_t k = 1; k < len; ++k) {
        if ((p[k] & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (p[k] & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

}  // namespace

std::string drop_broken_utf8(const std::string& text) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        size_t len = utf8_sequence_length(p + i, text.size() - i);
        if (len == 0) {
            ++i;
            continue;
        }
        out.append(text, i, len);
        i += len;
    }
    return out;
}

const char* unknown_encoding_setting() {
    const char* setting = std::getenv("KIV_ENCODING");
    if (!setting || !*setting || names_utf8(setting) || strcasecmp(setting, "cp932") == 0) return nullptr;
    return setting;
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
    // A setting that names no known encoding is refused at start-up; its
    // refusal follows the locale.
    if (setting && *setting && !unknown_encoding_setting())
        return names_utf8(setting) ? ConsoleEncoding::utf8 : ConsoleEncoding::cp932;
    if (!off_terminal_too && !isatty(STDOUT_FILENO)) return ConsoleEncoding::cp932;
    return locale_is_utf8() ? ConsoleEncoding::utf8 : ConsoleEncoding::cp932;
}

}  // namespace

ConsoleEncoding choose_console_encoding() { return chosen_encoding(false); }

ConsoleEncoding choose_help_encoding() { return chosen_encoding(true); }

ConsoleEncoding choose_error_encoding() { return chosen_encoding(true); }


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

std::string within_cp932(const std::string& text) { return cp932_to_utf8(utf8_to_cp932(text)); }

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

std::string error_text_from_utf8(const Console& con, const std::string& text) {
    return con.error_encoding == ConsoleEncoding::utf8 ? text : utf8_to_cp932(text);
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
