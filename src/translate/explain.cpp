// The trace: tokens, units and blanks in, text for a person out.  One
// paragraph a word: the word's reading, the blanks before it and the rule
// that decided them, its tokens as the translator's record holds them,
// then its units, each with the rule that made it (and for a unit inside
// the word, the rule that joined it).
#include "translate/explain.h"

#include "translate/text.h"

namespace translate {

namespace {

std::string token_line(const Token& t) {
    std::string s = "  token " + utf8(t.surface) + "  " + name_of(t.pos());
    if (*name_of(t.kind())) s += std::string("/") + name_of(t.kind());
    if (*name_of(t.detail())) s += std::string("/") + name_of(t.detail());
    if (t.cls.name == NamePart::Surname) s += "/surname";
    if (t.cls.name == NamePart::Given) s += "/given-name";
    if (t.entry >= 0) s += "  (exceptions entry)";
    if (t.unknown) s += "  (unknown)";
    if (!t.reading.empty()) s += "  reading " + std::string(t.reading);
    if (!t.pron.empty()) s += "  pron " + std::string(t.pron);
    if (!t.base.empty()) s += "  base " + std::string(t.base);
    if (!t.lemma.empty() && t.lemma != t.base) s += "  lemma " + std::string(t.lemma);
    if (*name_of(t.origin)) s += std::string("  origin ") + name_of(t.origin);
    return s + "\n";
}

std::string unit_text(const Unit& u) {
    std::u32string out;
    for (const Piece& p : u.pieces) {
        if (p.blanks_before) out += U' ';
        if (p.kind == Piece::Cells) out += u.sym ? u.sym : U'?';
        else out += p.text;
    }
    return utf8(out);
}

}  // namespace

std::string explain_units(const char* dictionary, const std::vector<Token>& tokens, const std::vector<Unit>& units,
                          const std::vector<int>& blanks, const std::vector<const char*>& blank_rules) {
    std::string out = std::string("dictionary ") + dictionary + "\n";
    size_t next_token = 0;
    for (size_t k = 0; k < units.size(); ++k) {
        const Unit& u = units[k];
        bool starts_word = k == 0 || blanks[k] > 0 || !*blank_rules[k];
        if (starts_word) {
            // The word runs to the next unit with blanks before it.
            size_t end = k + 1;
            while (end < units.size() && blanks[end] == 0 && *blank_rules[end]) ++end;
            std::string word;
            for (size_t m = k; m < end; ++m) word += unit_text(units[m]);
            out += "word " + word;
            if (*blank_rules[k]) out += "  (" + std::to_string(blanks[k]) + " blank before, by " + blank_rules[k] + ")";
            out += "\n";
            size_t word_end = end < units.size() ? units[end].begin : SIZE_MAX;
            while (next_token < tokens.size() && tokens[next_token].begin < word_end)
                out += token_line(tokens[next_token++]);
        }
        out += "  unit " + unit_text(u) + "  " + name_of(u.cls) + "  made by " + u.rule;
        if (!starts_word) out += ", joined by " + std::string(blank_rules[k]);
        out += "\n";
    }
    return out;
}

}  // namespace translate
