// Text as characters with the byte offset of each in its line, UTF-8 in
// and out, and the normalisation before analysis.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace translate {

struct Text {
    std::u32string chars;
    std::vector<size_t> src;  // byte offset in the line of each character
};
Text decode_utf8(std::string_view s);
void decode_utf8(std::string_view s, Text& out);
// Text known to be valid UTF-8 (a dictionary's) to characters.
std::u32string u32(std::string_view s);
void append_utf8(std::string& out, char32_t c);
// One character in UTF-8 at out (room for four bytes); the byte count.
inline size_t encode_utf8(char32_t c, char* out) {
    if (c < 0x80) {
        out[0] = static_cast<char>(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = static_cast<char>(0xC0 | (c >> 6));
        out[1] = static_cast<char>(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (c >> 12));
        out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (c >> 18));
    out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (c & 0x3F));
    return 4;
}

std::string utf8(std::u32string_view s);

// Full-width letters, digits and signs to ASCII, half-width kana to full
// width, the wave line, dots and dashes to one form each, controls to
// blanks (normalise.cpp).
Text normalize(const Text& in);
void normalize(const Text& in, Text& out);

// Calls f(line) for each line of a text (without its LF).
template <class F>
void for_each_line(std::string_view text, F f) {
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        f(text.substr(pos, end - pos));
        pos = end + 1;
    }
}

// The fields of a line between blanks and tabs.
std::vector<std::string_view> fields_of(std::string_view line);

// Kana (either script) in katakana, the iteration marks ゝ ゞ spelled out.
char32_t to_katakana(char32_t c);
std::u32string katakana_of(std::u32string_view s);
// Katakana in hiragana (ァ to ヶ; ー and the rest as they are).
std::u32string hiragana_of(std::u32string_view s);

}  // namespace translate
