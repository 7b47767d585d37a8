// Cells: dot patterns (bit d-1 for dot d, 0 the blank cell) from the cell
// table of data/celmap.txt and the two-cell kana of data/zen2zen.txt.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "translate/text.h"
#include "translate/translate.h"
#include "translate/units.h"

namespace translate {

// The cell of dot numbers ("1246").
uint8_t dots(const char* digits);
// Kana (either script) to cells; a character that is no kana gives the
// masked cell.  idx, when given, receives for each cell the index of the
// kana it came from.
void kana_cells(std::u32string_view kana, std::vector<uint8_t>& out, std::vector<size_t>* idx);
// True when a kana and the small kana after it are one sound (ファ, ティ,
// キャ; キァ as キャ), false where the small kana is a vowel of its own (サァ).
bool one_sound(char32_t kana, char32_t small);
uint8_t digit_cell(char d);
uint8_t letter_cell(char c);
// The cell of a sign inside a word of Latin letters (. , ? ! ' -); the
// masked cell for others.
uint8_t latin_sign_cell(char32_t c);
// The letters of one word (latin.cpp).
void latin_cells(std::u32string_view word, std::vector<uint8_t>& out, bool in_phrase);

// The cells of a line's units with the blanks decided before each
// (`blanks[k]` before unit k).
Line cells_of(const std::vector<Unit>& units, const std::vector<int>& blanks, const Text& text, size_t line_size);

}  // namespace translate
