// Tokens written out by hand, for testing the stages after the analysis
// without a dictionary.  A fixture is a line of tokens separated by
// blanks; each token is SURFACE:CLASS:READING[:PRON[:BASE[:FORM]]], where
// CLASS is pos[.kind[.detail[.name]]] in the translator's own terms (noun,
// prefix, verb, adjective, aux, particle, adverb, filler, symbol, other;
// common, proper, dependent, suffix, special, numeral, adverbial, nai-stem;
// person, place, counter, aux-stem, adj-stem, phrase; surname, given), PRON
// defaults to READING, BASE to SURFACE, FORM is cont or linked, ORIGIN (a
// seventh field) native, sino, foreign, mixed, name or symbol.  Each "^"
// before the surface marks a blank before it in the text; "-" for a field
// leaves it empty.  A "|" inside a surface marks a place where the reading
// dictionary cuts the word into common nouns (its `common_cuts`).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "translate/internal.h"

class TokenFixture {
public:
    explicit TokenFixture(const std::string& line) {
        std::vector<std::vector<std::string>> tokens;
        for (const std::string& word : split(line, ' ')) tokens.push_back(split(word, ':'));
        // The text first (the tokens view it), then the tokens.
        std::vector<size_t> begins;
        for (auto& f : tokens) {
            int blank = 0;
            while (!f[0].empty() && f[0][0] == '^') {
                f[0].erase(0, 1);
                text_.push_back(U' ');
                ++blank;
            }
            begins.push_back(text_.size());
            std::u32string surface = translate::u32(f[0]);
            uint32_t cuts = 0;
            for (size_t bar; (bar = surface.find(U'|')) != std::u32string::npos;) {
                cuts |= 1u << bar;
                surface.erase(bar, 1);
            }
            f[0] = translate::utf8(surface);
            cuts_.push_back(cuts);
            text_ += surface;
            blanks_.push_back(blank);
        }
        a_.text.chars = text_;
        for (size_t i = 0; i < text_.size(); ++i) a_.text.src.push_back(i);
        texts_.reserve(tokens.size() * 4);
        for (size_t k = 0; k < tokens.size(); ++k) {
            a_.tokens.push_back(token(tokens[k], begins[k], blanks_[k]));
            a_.tokens.back().common_cuts = cuts_[k];
        }
    }
    translate::Analysis& analysis() { return a_; }

private:
    static std::vector<std::string> split(const std::string& s, char sep) {
        std::vector<std::string> out;
        size_t i = 0;
        while (i <= s.size()) {
            size_t j = s.find(sep, i);
            if (j == std::string::npos) j = s.size();
            if (j > i || sep == ':') out.push_back(s.substr(i, j - i));
            i = j + 1;
        }
        return out;
    }
    translate::Token token(const std::vector<std::string>& f, size_t begin, int blank) {
        using namespace translate;
        Token t;
        t.surface = std::u32string_view(a_.text.chars).substr(begin, u32(f[0]).size());
        t.begin = begin;
        t.space_before = blank;
        std::vector<std::string> cls = split(f.size() > 1 ? f[1] : "noun", '.');
        static const char* const pos[] = {"noun", "prefix", "verb", "adjective", "aux", "particle", "adverb",
                                          "filler", "symbol", "other"};
        for (int p = 0; p < 10; ++p)
            if (cls[0] == pos[p]) t.cls.pos = static_cast<Pos>(p);
        for (size_t k = 1; k < cls.size(); ++k) {
            for (int v = 1; v <= 9; ++v)
                if (cls[k] == name_of(static_cast<Kind>(v))) t.cls.kind = static_cast<Kind>(v);
            for (int v = 1; v <= 7; ++v)
                if (cls[k] == name_of(static_cast<Detail>(v))) t.cls.detail = static_cast<Detail>(v);
            if (cls[k] == "surname") t.cls.name = NamePart::Surname;
            if (cls[k] == "given") t.cls.name = NamePart::Given;
        }
        auto field = [&](size_t i, const std::string& fallback) {
            std::string v = f.size() > i && !f[i].empty() ? f[i] : fallback;
            texts_.push_back(v == "-" ? "" : v);
            return std::string_view(texts_.back());
        };
        t.reading = field(2, "-");
        t.pron = field(3, std::string(t.reading));
        t.base = t.lemma = field(4, f[0]);
        std::string form = f.size() > 5 ? f[5] : "";
        t.form = form == "cont" ? Form::Continuative : form == "linked" ? Form::ContinuativeLinked : Form::Other;
        for (int v = 1; v <= 6 && f.size() > 6; ++v)
            if (f[6] == name_of(static_cast<Origin>(v))) t.origin = static_cast<Origin>(v);
        t.unknown = t.reading.empty();
        return t;
    }
    std::u32string text_;
    std::vector<int> blanks_;
    std::vector<uint32_t> cuts_;
    std::vector<std::string> texts_;  // reserved: the tokens view its strings
    translate::Analysis a_;
};

// The stages after the analysis on a fixture, with no dictionary to look
// words up in.
inline translate::StagesResult stages_of(const std::string& fixture) {
    static translate::Analyser no_dictionary;
    static translate::Exceptions no_entries;
    translate::Lexicon lexicon(no_dictionary);
    TokenFixture f(fixture);
    return translate::run_stages(f.analysis(), no_entries, lexicon);
}

// The same with the system's dictionaries to look words up in, for the
// rules that ask them whether a text is a word; the tokens are still the
// fixture's.  False when the dictionaries cannot be opened.
inline bool stages_with_dictionary(const std::string& fixture, translate::StagesResult& r) {
    static translate::Analyser analyser;
    static std::string error;
    static const bool opened = analyser.open("", &error);
    static translate::Exceptions no_entries;
    if (!opened) return false;
    translate::Lexicon lexicon(analyser);
    TokenFixture f(fixture);
    r = translate::run_stages(f.analysis(), no_entries, lexicon);
    return true;
}

// The cells of a fixture's line, in Unicode braille (blanks as U+2800).
inline std::string braille_of(const std::string& fixture) {
    static translate::Analyser no_dictionary;
    static translate::Exceptions no_entries;
    translate::Lexicon lexicon(no_dictionary);
    TokenFixture f(fixture);
    translate::StagesResult r = translate::run_stages(f.analysis(), no_entries, lexicon);
    translate::Line line = translate::cells_of(r.units, r.blanks, f.analysis().text, f.analysis().text.chars.size());
    translate::trim_trailing_blanks(line);
    return translate::to_unicode_braille(line.cells);
}
