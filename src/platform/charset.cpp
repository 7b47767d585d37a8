#include "platform/charset.h"

#include <iconv.h>

#include <cerrno>

#include "platform/iconv_loop.h"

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
