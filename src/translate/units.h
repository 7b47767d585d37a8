// Units: what the spacing and the cells work on.  Each token becomes one or
// more units (or joins the one before), made by the first rule of the unit
// table (units.cpp) that takes it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "translate/analysis.h"
#include "translate/exceptions.h"
#include "translate/token.h"
#include "translate/translate.h"

namespace translate {

// The class of a unit, for the spacing.
enum Cls : uint8_t {
    NOUN, SURNAME, GIVEN, PERSON, PLACE, PROPER, FORMAL, AUXSTEM, SUFFIX, NAME_SUFFIX,
    PLACE_SUFFIX, COUNTER, PREFIX, VERB, VERB_DEP, ADJ, ADJ_DEP, AUX, PARTICLE, OTHER,
    NUMBER, LATIN, PHRASE, OPEN, CLOSE, PUNCT, ATTACH, WAVE, DASH, DOTS, MARK, GAP, BLANK
};
const char* name_of(Cls c);

inline bool nounish(Cls c) {
    return c == NOUN || c == SURNAME || c == GIVEN || c == PERSON || c == PLACE || c == PROPER;
}
inline bool person(Cls c) { return c == SURNAME || c == GIVEN || c == PERSON; }

// The class of a dictionary word.
Cls class_of(const Token& t);

struct Piece {
    enum Kind { Kana, Number, Latin, Phrase, Cells } kind = Kana;
    std::u32string text;
    std::vector<uint8_t> cells;
    size_t src = 0;         // index in the normalised text
    bool per_char = false;  // character i of the text came from src + i
    int blanks_before = 0;  // blanks inside a unit (readings with spaces)
};

struct Unit {
    Cls cls = OTHER;
    const Token* tok = nullptr;
    std::vector<Piece> pieces;
    size_t begin = 0;
    int space_before = 0;  // the blanks of the text before it
    int mora = 0;
    bool full = false;          // a unit of a compound that stands apart
    int after = 0;              // blanks after a mark
    char32_t sym = 0;           // the mark
    bool sentence_end = false;  // a closing mark after 。？！
    const char* rule = "";      // the rule that made it (for the trace)
};

Piece kana_piece(std::u32string text, size_t src);
Piece number_piece(std::u32string digits, size_t src);
// A unit of the class that begins where the token does.
Unit unit_of(Cls cls, const Token& t);
// Splits a reading with blanks into pieces.
void add_reading(Unit& u, std::u32string_view reading, size_t src);
// The morae of the unit, and whether it is a full unit of a compound.
void fill_size(Unit& u, std::u32string_view surface);

// Readings of words the dictionary holds alone, and the splitting of
// compounds it holds whole (compounds.cpp).  Look-ups are cached.
class Lexicon {
public:
    explicit Lexicon(Analyser& analyser) : analyser_(analyser) {}
    // The braille reading of a text that the dictionary holds as one word
    // of its own; empty when it does not.  need_noun: only a noun counts.
    // proper: set to whether it is a name; raw: the dictionary's reading;
    // reading_dictionary: ask the reading dictionary instead.
    std::u32string single_word(std::u32string_view text, bool need_noun, bool* proper = nullptr,
                               std::u32string* raw = nullptr, bool reading_dictionary = false);
    // Whether the dictionary holds the text as one verb of its own.
    bool single_verb(std::u32string_view text);
    // A text the dictionary holds as one word: true, and the word's class
    // and texts in t (its surface a view of `text`).
    bool word(std::u32string_view text, Token& t) { return analyser_.lookup(text, t); }
    // The same in the reading dictionary (false when there is none).
    bool reading_word(std::u32string_view text, Token& t) { return analyser_.lookup_reading_word(text, t); }
    // The reading of one kanji alone.
    std::u32string char_reading(char32_t c);
    // A compound of kanji split between its meaning units ("" to keep it
    // whole).
    std::u32string split_compound(std::u32string_view surface, const std::u32string& reading,
                                  const std::u32string& raw, bool halves_of_four = true, bool common = false);
    std::u32string split_katakana(std::u32string_view surface, uint32_t cuts);
    // A compound of kana and kanji split where kana gives way to kanji
    // (当たり 狂言, キリスト 教徒); "" to keep it whole.
    std::u32string split_at_kanji(std::u32string_view surface, const std::u32string& reading,
                                  const std::u32string& raw);
    // The split already worked out for a surface, if any.
    const std::u32string* known_split(std::u32string_view surface) const;

private:
    bool is_shorter_word_and_element(std::u32string_view surface, const std::u32string& reading);
    Analyser& analyser_;
    std::unordered_map<char32_t, std::u32string> char_cache_;
    std::unordered_map<std::u32string, std::u32string> compound_cache_;
};

// What the unit rules work on: the tokens of the line, the units made so
// far, and the token at hand.
struct UnitContext {
    Analysis& a;
    const Exceptions& exceptions;
    Lexicon& lexicon;
    std::vector<Unit>& out;
    std::vector<Guess>& guesses;
    size_t i = 0;  // the token at hand; a rule that takes more moves it to the last one
    const Token* cur = nullptr;  // tokens[i] when the rules are asked
    size_t count = 0;            // of tokens

    std::vector<Token>& tk() { return a.tokens; }
    size_t n() const { return count; }
    const Token& t() const { return *cur; }
    const Token* at(size_t k) const { return k < a.tokens.size() ? &a.tokens[k] : nullptr; }
    // The token after token k when it touches it (no blank between).
    const Token* touching_after(size_t k) const {
        return k + 1 < a.tokens.size() && !a.tokens[k + 1].space_before ? &a.tokens[k + 1] : nullptr;
    }
    Unit* last() { return out.empty() ? nullptr : &out.back(); }
    // The last piece of the last unit when it is kana.
    Piece* last_kana();
};

// One rule of the unit table: true when it took the token at hand.
struct UnitRule {
    const char* name;
    bool (*apply)(UnitContext& c);
};

// A dictionary word (or an entry of the exceptions table), its reading
// adjusted by the rules of readings.cpp and compounds.cpp.
void word_unit(UnitContext& c, const Token& t);
// A word the dictionary does not know: read character by character.
void guess_unit(UnitContext& c, const Token& t, std::u32string_view s, size_t begin);

// The rules of each stage, in the order they are tried (numbers.cpp,
// latin.cpp, marks.cpp, readings.cpp).
bool contextual_entry(UnitContext& c);
bool hiragana_pieces(UnitContext& c);
bool small_kana_goes_on(UnitContext& c);
bool iu_stands_apart(UnitContext& c);
bool hiragana_said_twice(UnitContext& c);
bool word_after_name(UnitContext& c);
bool one_kanji_and_suru(UnitContext& c);
bool noun_and_voiced_tsuku(UnitContext& c);
bool naku_naru_after_ku(UnitContext& c);
bool particle_said_twice(UnitContext& c);
bool indefinite_number(UnitContext& c);
bool number(UnitContext& c);
bool conjugation_class(UnitContext& c);
bool exceptions_entry(UnitContext& c);
bool ten_minutes(UnitContext& c);
bool month_name(UnitContext& c);
bool numeral_in_word(UnitContext& c);
bool count_taken_for_adverb(UnitContext& c);
bool when_pronoun(UnitContext& c);
bool first_of_its_kind(UnitContext& c);
bool regnal_number(UnitContext& c);
bool counter_read_as_count(UnitContext& c);
bool weekday_in_list(UnitContext& c);
bool lone_u_lengthens(UnitContext& c);
bool historical_zu(UnitContext& c);
bool word_initial_wo(UnitContext& c);
bool vowel_for_long_vowel(UnitContext& c);
bool old_kana_loanword(UnitContext& c);
bool latin_letters(UnitContext& c);
bool dictionary_word(UnitContext& c);
bool long_vowel_marks(UnitContext& c);
bool marks(UnitContext& c);
bool named_mark(UnitContext& c);
// After the units of a line: question marks and closing marks.
void mark_sentence_ends(std::vector<Unit>& units);

// Readings that a word takes from its neighbours, applied to the unit just
// made for a one-character word (readings.cpp).
struct ReadingRule {
    const char* name;
    bool (*apply)(UnitContext& c, Unit& u);
};
extern const ReadingRule kOneKanjiReadings[];
extern const size_t kOneKanjiReadingCount;

}  // namespace translate
