// The stages of the translator, for its own sources and its tests.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "translate/translate.h"

namespace translate {

constexpr char32_t kBad = 0xFFFD;    // an invalid byte of UTF-8
constexpr char32_t kWave = 0x301C;   // the wave line, after normalisation
constexpr uint8_t kMasked = 63;      // dots 1-2-3-4-5-6

// ---- text.cpp
struct Text {
    std::u32string chars;
    std::vector<size_t> src;  // byte offset in the line of each character
};
Text decode_utf8(std::string_view s);
void decode_utf8(std::string_view s, Text& out);
void append_utf8(std::string& out, char32_t c);
std::string utf8(std::u32string_view s);
// Full-width letters, digits and signs to ASCII, half-width kana to full
// width, the wave line, dots and dashes to one form each, controls to
// blanks.
Text normalize(const Text& in);
void normalize(const Text& in, Text& out);

// ---- cells.cpp
uint8_t dots(const char* digits);
char32_t to_katakana(char32_t c);
// Kana (either script) to cells; a character that is no kana gives the
// masked cell.  idx, when given, receives for each cell the index of the
// kana it came from.
void kana_cells(std::u32string_view kana, std::vector<uint8_t>& out, std::vector<size_t>* idx);
uint8_t digit_cell(char d);
// Kana of the text in katakana, the iteration marks ゝ ゞ spelled out.
std::u32string katakana_of(std::u32string_view s);
uint8_t letter_cell(char c);

// ---- translator.cpp
// The first fields of a dictionary feature (IPAdic format has nine).
struct Fields {
    std::string_view v[9];
    size_t n = 0;
    Fields() = default;
    Fields(std::initializer_list<std::string_view> l) {
        for (std::string_view s : l) push_back(s);
    }
    size_t size() const { return n; }
    std::string_view operator[](size_t i) const { return v[i]; }
    void clear() { n = 0; }
    void push_back(std::string_view s) {
        if (n < 9) v[n++] = s;
    }
};

// One analysed token: the surface and the dictionary's fields.
struct Token {
    std::u32string_view surface;  // normalised (a view of the line's text)
    size_t begin = 0;        // index of its first character in the normalised text
    bool space_before = false;
    bool unknown = false;    // not in the dictionary
    int entry = -1;          // the exceptions table's entry that made it
    uint32_t noun_cuts = 0;  // a long katakana noun: bit p set where its first p
                             // characters and the rest are both nouns of the
                             // dictionary (p < 32)
    Fields f;  // the feature fields
    std::string_view field(size_t i) const { return i < f.size() ? f[i] : std::string_view("*"); }
    std::string_view pos() const { return field(0); }
    std::string_view pos1() const { return field(1); }
    std::string_view pos2() const { return field(2); }
    std::string_view pos3() const { return field(3); }
    std::string_view ctype() const { return field(4); }
    std::string_view cform() const { return field(5); }
    std::string_view base() const { return field(6); }
    std::string_view reading() const { return f.size() > 7 ? f[7] : std::string_view(); }
    std::string_view pron() const { return f.size() > 8 ? f[8] : std::string_view(); }
};

// The kana a token is written with in braille (section 1 of the rules):
// particles ワ and エ, long vowels, ぢ and づ, katakana surfaces.  Empty when
// the dictionary has none.
std::u32string braille_reading(const Token& t);

// The engine behind Translator, with its stages open to the tests.
class Engine : public Translator {
public:
    virtual std::vector<Token> analyse(std::string_view utf8_text) = 0;
    // The line as a reading in the notation of the rules: katakana, one
    // space per blank, digits and letters as they are, marks as in the
    // text.  Used by the tests to check readings and spacing apart from
    // cells.
    virtual std::string reading_of(std::string_view utf8_text) = 0;
};

std::unique_ptr<Engine> open_engine(const Options& options, std::string* error);

}  // namespace translate
