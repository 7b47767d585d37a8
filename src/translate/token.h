// The translator's record of one analysed word, the same whatever the
// dictionary: the rules read only this, never a dictionary's own fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace translate {

// The part of speech.
enum class Pos : uint8_t { Noun, Prefix, Verb, Adjective, AuxVerb, Particle, Adverb, Filler, Symbol, Other };

// What kind of word within its part of speech.
enum class Kind : uint8_t {
    Other,
    Common,     // a common noun
    Proper,     // a name
    Dependent,  // a word that never stands first (こと of 見ること, いる of 見ている)
    Suffix,     // attached to the word before it
    Special,    // a noun that is an auxiliary's stem (そう of 降りそう)
    Numeral,    // a number
    Adverbial,  // a noun used as an adverb (毎日, 一番)
    NaiStem,    // the first part of an adjective that holds ない (だらし of だらしない)
    Pronoun,    // a pronoun (これ, 何, 彼)
    Verbal,     // a noun that makes a verb with する (勉強, 遠慮)
};

// A finer class of nouns and particles.
enum class Detail : uint8_t {
    None,
    Person,   // a name or a suffix of people
    Place,    // a name or a suffix of places
    Counter,  // a counter after a number
    AuxStem,  // the stem of an auxiliary
    AdjStem,  // the stem of an adjectival noun
    Special,
    Phrase,   // a compound particle (について, という)
};

enum class NamePart : uint8_t { None, Surname, Given };

// The conjugated form, as far as the spacing asks.
enum class Form : uint8_t {
    Other,
    Continuative,        // the continuative form (書き of 書き始める)
    ContinuativeLinked,  // a continuative form that joins た, て (書い of 書いた)
};

// The origin of a word (語種), where the dictionary gives it.
enum class Origin : uint8_t { Unknown, Native, Sino, Foreign, Mixed, Name, Symbol };

struct WordClass {
    Pos pos = Pos::Other;
    Kind kind = Kind::Other;
    Detail detail = Detail::None;
    NamePart name = NamePart::None;
};

struct Token {
    std::u32string_view surface;  // normalised (a view of the line's text)
    size_t begin = 0;             // index of its first character in the normalised text
    int space_before = 0;    // the blanks of the text before it (0: it touches the word before)
    bool unknown = false;    // not in the dictionary, or with no reading
    int entry = -1;          // the exceptions table's entry that made it
    uint32_t noun_cuts = 0;  // a long katakana noun: bit p set where its first p
                             // characters and the rest are both nouns of the
                             // dictionary (p < 32)
    uint32_t common_cuts = 0;  // the same, where the reading dictionary cuts
                               // it into common nouns of its own
    uint32_t reading_cuts = 0;  // a kanji noun with common_cuts: the same
                                // places in its reading (bit q: after q kana)
    WordClass cls;
    Form form = Form::Other;
    Origin origin = Origin::Unknown;
    // The dictionary's texts (UTF-8, views of its feature): the reading of
    // the word as written (katakana, は as ハ), its pronunciation (は as ワ,
    // long vowels as ー), the base form as written (行く of 行こう) and the
    // lemma (the dictionary's headword).  Empty when the dictionary has
    // none.
    std::string_view reading, pron, base, lemma;
    // The reading of the lemma, where the dictionary gives it apart from
    // the reading of the form (UniDic: 本当 read ホント has the lemma
    // reading ホントウ); empty otherwise.
    std::string_view lemma_reading;

    Pos pos() const { return cls.pos; }
    Kind kind() const { return cls.kind; }
    Detail detail() const { return cls.detail; }
};

// A reading dictionary's form whose first kana differs from its
// headword's (日和 as ビヨリ, づける of 位置づける): the voicing where two words
// join (rendaku), so one word with the word before it.
bool voiced_against_headword(const Token& form);

// Names of the classes, for the trace.
const char* name_of(Pos p);
const char* name_of(Kind k);
const char* name_of(Detail d);
const char* name_of(Origin o);

}  // namespace translate
