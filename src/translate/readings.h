// Readings: the kana a word is written with in braille.
#pragma once

#include <string>

#include "translate/token.h"
#include "translate/units.h"

namespace translate {

// The kana a token is written with (spelling.cpp): particles ワ and エ,
// long vowels, ぢ and づ, katakana surfaces.  Empty when the dictionary
// has none.
std::u32string braille_reading(const Token& t);
// 日本 is read ニホン, alone and inside any word, where a dictionary gives
// ニッポン (both give it for the bare name, and so for every compound cut
// at it): ニホン is the reading of most compounds that hold it.  Applied to
// the `reading` of a word written `surface`, by braille_reading and
// raw_reading, so that every stage sees the same reading.
void read_nihon(std::u32string_view surface, std::u32string& reading);

// The rules that adjust the reading of a dictionary word by its
// neighbours and its parts (readings.cpp, compounds.cpp), in order.
struct WordReadingRule {
    const char* name;
    void (*apply)(UnitContext& c, const Token& t, Cls cls, std::u32string& r);
};
void adjust_word_reading(UnitContext& c, const Token& t, Cls cls, std::u32string& r);

// compounds.cpp
void split_kanji_compound(UnitContext& c, const Token& t, Cls cls, std::u32string& r);
void split_katakana_compound(UnitContext& c, const Token& t, Cls cls, std::u32string& r);
void split_name_with_no(UnitContext& c, const Token& t, Cls cls, std::u32string& r);
void split_noun_and_nai(UnitContext& c, const Token& t, Cls cls, std::u32string& r);
void split_doubled_halves(UnitContext& c, const Token& t, Cls cls, std::u32string& r);
void split_two_adverbs(UnitContext& c, const Token& t, Cls cls, std::u32string& r);
void split_noun_and_verb(UnitContext& c, const Token& t, Cls cls, std::u32string& r);
void split_great_after_number(UnitContext& c, const Token& t, Cls cls, std::u32string& r);
void split_adnominal_head(UnitContext& c, const Token& t, Cls cls, std::u32string& r);
// The dictionary's own reading (read_nihon applied): for the compound rules.
std::u32string raw_reading(const Token& t);

}  // namespace translate
