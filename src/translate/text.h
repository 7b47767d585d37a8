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
size_t encode_utf8(char32_t c, char* out);
std::string utf8(std::u32string_view s);

// Full-width letters, digits and signs to ASCII, half-width kana to full
// width, the wave line, dots and dashes to one form each, controls to
// blanks (normalise.cpp).
Text normalize(const Text& in);
void normalize(const Text& in, Text& out);

// Kana (either script) in katakana, the iteration marks ゝ ゞ spelled out.
char32_t to_katakana(char32_t c);
std::u32string katakana_of(std::u32string_view s);

}  // namespace translate
