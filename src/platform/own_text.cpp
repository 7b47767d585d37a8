#include "platform/own_text.h"

#include <iconv.h>

#include "platform/iconv_loop.h"

namespace {

bool is_ascii(const char* text) {
    for (const char* p = text; *p; ++p)
        if (static_cast<unsigned char>(*p) >= 0x80) return false;
    return true;
}

// One conversion for the life of the program: messages are converted
// often, and opening a conversion costs far more than running it.
iconv_t to_cp932() {
    static const iconv_t cd = iconv_open("CP932", "UTF-8");
    return cd;
}

}  // namespace

std::string own_text(const char* utf8) {
    if (is_ascii(utf8)) return utf8;
    iconv_t cd = to_cp932();
    std::string out;
    if (cd == reinterpret_cast<iconv_t>(-1)) return out;
    std::string src = utf8;
    char* in = src.data();
    size_t left = src.size();
    while (iconv_append(cd, in, left, out) != 0) {
        // A character CP932 lacks: dropped whole.
        size_t skip = 1;
        while (skip < left && (static_cast<unsigned char>(in[skip]) & 0xC0) == 0x80) ++skip;
        in += skip;
        left -= skip;
    }
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    return out;
}
