#include "platform/own_text.h"

#include <iconv.h>

#include <cstring>
#include <unordered_map>

#include "platform/iconv_loop.h"

namespace {

bool is_ascii(const char* text) {
    for (const char* p = text; *p; ++p)
        if (static_cast<unsigned char>(*p) >= 0x80) return false;
    return true;
}

// One conversion for the life of the program: opening a conversion costs
// far more than running it.
iconv_t to_cp932() {
    static const iconv_t cd = iconv_open("CP932", "UTF-8");
    return cd;
}

std::string convert(const char* utf8) {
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

// The conversions made, by the address of the text: messages are literals
// and are written again and again (an echo on every line).  An entry
// counts only while the text at its address is still the same.
struct Converted {
    std::string utf8, cp932;
};
constexpr size_t MOST_KEPT = 512;

}  // namespace

const std::string& own_text(const char* utf8) {
    static std::unordered_map<const char*, Converted> kept;
    static std::string ascii;
    if (is_ascii(utf8)) return ascii = utf8;
    auto found = kept.find(utf8);
    if (found != kept.end() && found->second.utf8 == utf8) return found->second.cp932;
    if (kept.size() >= MOST_KEPT) kept.clear();
    Converted& entry = kept[utf8];
    entry.utf8 = utf8;
    entry.cp932 = convert(utf8);
    return entry.cp932;
}
