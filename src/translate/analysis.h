// Analysis: the normalised text in, tokens out, through MeCab and the
// adapter of its dictionary (dictionary.h).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "translate/dictionary.h"
#include "translate/exceptions.h"
#include "translate/reading_lexicon.h"
#include "translate/text.h"
#include "translate/token.h"

namespace translate {

// One line through the analysis; kept from line to line for its
// allocations.
struct Analysis {
    Text raw;                     // the line as decoded
    Text text;                    // normalised
    std::string input;            // the normalised text, UTF-8, in its first input_size bytes
    size_t input_size = 0;
    std::vector<size_t> char_of;  // byte of input -> character (input_size + 1 of them)
    std::vector<Token> tokens;    // surfaces are views of text.chars
    // Small vowels after a hiragana that make no sound with it (さぁ of
    // にいさぁん): left out of the analyser's input, written back into the
    // readings of the tokens that hold them.
    std::vector<size_t> drawn_vowels;
    std::vector<Span> spans;      // the exceptions' surfaces in a piece of it
    // The readings taken from the reading dictionary: their texts, and the
    // tokens they go to (views are made once the line is whole).
    std::string read_texts;
    struct Reread {
        size_t token, reading_at, reading_len, pron_at, pron_len;
    };
    std::vector<Reread> rereads;
};

class Analyser {
public:
    Analyser();
    ~Analyser();
    Analyser(const Analyser&) = delete;
    Analyser& operator=(const Analyser&) = delete;

    // Opens the dictionary of `dicdir`, or of KIV_MECAB_DICDIR, or the
    // first usual one, for the words; and the reading dictionary (UniDic)
    // of KIV_MECAB_READING_DICDIR or its usual place, for the readings of
    // words written with kanji ("none": the first dictionary's readings).
    // False with a message for a person that names what is missing.
    bool open(const std::string& dicdir, std::string* error);
    const char* dictionary_name() const { return layout_ ? layout_->name() : "none"; }
    // Reads the reading lexicon's table (reading_lexicon.h) of `path`;
    // where it cannot, says so on standard error once and goes on without
    // it.  An empty path: no lexicon.
    void open_lexicon(const std::string& path);
    // The reading dictionary's name, or null when there is none.
    const char* reading_dictionary_name() const { return reading_layout_ ? reading_layout_->name() : nullptr; }

    // Normalises a line and analyses it: the surfaces of the exceptions
    // table are kept whole, each one token that stands for its entry.
    void run(std::string_view utf8_text, const Exceptions& exceptions, Analysis& a);

    // A text the dictionary holds as one word: true, and the word's class
    // and texts in t (valid until the next look-up).
    bool lookup(std::u32string_view text, Token& t);
    // The same in the reading dictionary (false when there is none).
    bool lookup_reading_word(std::u32string_view text, Token& t);

private:
    void analyse_piece(Analysis& a, size_t begin, size_t end, const Exceptions& exceptions);
    // The readings of the reading dictionary for the kanji words of a
    // piece (tokens from `first` on).
    void reread_piece(Analysis& a, size_t begin, size_t end, size_t first);
    void merge_reading_words(Analysis& a, size_t first);
    void merge_crossing_words(Analysis& a, size_t first);
    void set_common_cuts(Analysis& a, size_t first);
    void set_kanji_cuts(Analysis& a, size_t first);
    void reread(Analysis& a, size_t j, size_t k, size_t last);
    void restore_drawn_vowels(Analysis& a);
    void reread_as(Analysis& a, size_t j, std::string_view reading, std::string_view pron);
    bool lexicon_picks_reading(const Token& t, size_t k, size_t m) const;
    void lexicon_reads_runs(Analysis& a, size_t first, std::vector<size_t>& decided);
    void lexicon_reads_phrases(Analysis& a, size_t first, std::vector<size_t>& decided);
    void lexicon_reads_old_names(Analysis& a, size_t first, std::vector<size_t>& decided);
    bool their_reading(const Token& t, std::string& reading, std::string& pron) const;
    // The adapter's reading of a feature, kept by the feature's address
    // (a dictionary's features stay where they are while it is open), as
    // most tokens of a text are words seen before.
    void read_feature(const char* feature, Token& t);
    bool lookup_in(bool reading_dictionary, std::u32string_view text, Token& t);
    struct CachedFeature {
        const char* feature = nullptr;
        WordClass cls;
        Form form = Form::Other;
        Origin origin = Origin::Unknown;
        bool no_reading = false;
        uint16_t at[4] = {}, len[4] = {};  // reading, pron, base, lemma in the feature
    };
    std::vector<CachedFeature> feature_cache_ = std::vector<CachedFeature>(4096);
    struct MeCab;
    std::unique_ptr<MeCab> mecab_;
    std::unique_ptr<DictionaryLayout> layout_;
    std::unique_ptr<DictionaryLayout> reading_layout_;
    struct ReadingWord {
        size_t begin, end;  // characters
        Token t;            // class, texts (views of the reading dictionary's feature)
    };
    std::vector<ReadingWord> reading_words_;
    std::string lookup_input_;
    ReadingLexicon lexicon_;
    std::vector<size_t> decided_;  // the tokens of a piece the lexicon has read
};

}  // namespace translate
