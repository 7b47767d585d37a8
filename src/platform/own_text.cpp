/*
 * Converts UTF-8 texts to CP932 and keeps the results by address. ASCII text skips both the map
 * and the conversion; other text is looked up first and converted on a miss. All conversions share
 * one iconv descriptor.
 */
#include "platform/own_text.h"

#include <cstring>

#include "platform/iconv_loop.h"

namespace {

bool is_ascii(const char* text) {
    for (const char* p = text; *p; ++p)
        if (static_cast<unsigned char>(*p) >= 0x80) return false;
    return true;
}

constexpr size_t MOST_KEPT = 512;

}  // namespace

// One conversion for the life of the console: opening a conversion costs
// far more than running it.
OwnTexts::OwnTexts() : to_cp932_(iconv_open("CP932", "UTF-8")) {}

OwnTexts::~OwnTexts() {
    if (to_cp932_ != reinterpret_cast<iconv_t>(-1)) iconv_close(to_cp932_);
}

std::string OwnTexts::convert(const char* utf8) {
    std::string out;
    if (to_cp932_ == reinterpret_cast<iconv_t>(-1)) return out;
    std::string src = utf8;
    char* in = src.data();
    size_t left = src.size();
    while (iconv_append(to_cp932_, in, left, out) != 0) {
        // A character CP932 lacks: dropped whole.
        size_t skip = 1;
        while (skip < left && (static_cast<unsigned char>(in[skip]) & 0xC0) == 0x80) ++skip;
        in += skip;
        left -= skip;
    }
    // Back to the initial state, since the next text uses the same descriptor.
    iconv(to_cp932_, nullptr, nullptr, nullptr, nullptr);
    return out;
}

const std::string& OwnTexts::of(const char* utf8) {
    if (is_ascii(utf8)) return ascii_ = utf8;
    auto found = kept_.find(utf8);
    // An address may come to hold another text, so the content is compared too.
    if (found != kept_.end() && found->second.utf8 == utf8) return found->second.cp932;
    // Keeps the map bounded; clearing it ends references returned earlier.
    if (kept_.size() >= MOST_KEPT) kept_.clear();
    Converted& entry = kept_[utf8];
    entry.utf8 = utf8;
    entry.cp932 = convert(utf8);
    return entry.cp932;
}
