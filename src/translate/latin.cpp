// Latin letters: tokens of letters in, a unit of one word (with the
// foreign-letter indicator) or of a phrase (in foreign quotation marks)
// out; and the cells of the letters.
#include "translate/cells.h"
#include "translate/kana.h"
#include "translate/units.h"

namespace translate {

namespace {

bool latin_token(const Token& a) { return all_of(a.surface, is_letter); }
bool closing_quote(const Token& a) { return a.surface == U"\"" || a.surface == U"”"; }

// The letters from token j on: a word, or several words with English
// punctuation.  `k` is left at the token after them.
struct LatinRun {
    std::u32string text;
    int words = 0;
    bool closed = false;  // the quotation mark after them was taken
    size_t k = 0;
};

// English punctuation inside a phrase, or ending it.
bool phrase_punctuation(const UnitContext& c, size_t k, bool quoted, int words) {
    const std::vector<Token>& tk = c.a.tokens;
    const Token& a = tk[k];
    if (a.surface.size() != 1 || std::u32string_view(U".,!?").find(a.surface[0]) == std::u32string_view::npos) return false;
    bool next_closes = k + 1 < c.n() && quoted && closing_quote(tk[k + 1]);
    bool ends = k + 1 == c.n() || next_closes || (!quoted && words > 1 && !latin_token(tk[k + 1]));
    return ((quoted || words > 1) && ends) || (k + 1 < c.n() && latin_token(tk[k + 1]) && tk[k + 1].space_before);
}

LatinRun latin_run(const UnitContext& c, size_t j, bool quoted) {
    const std::vector<Token>& tk = c.a.tokens;
    LatinRun run;
    size_t& k = run.k;
    for (k = j; k < c.n();) {
        const Token& a = tk[k];
        // Letters right after letters continue the word (the analyser cuts
        // long runs).
        if (latin_token(a)) {
            if (k > j && a.space_before) run.text += U' ';
            if (k == j || a.space_before) ++run.words;
            run.text += a.surface;
            ++k;
        } else if (k > j && quoted && closing_quote(a)) {
            run.closed = true;
            ++k;
            break;
        } else if (a.surface.size() == 1 && (a.surface[0] == U'\'' || a.surface[0] == U'-') && !a.space_before &&
                   k + 1 < c.n() && latin_token(tk[k + 1]) && !tk[k + 1].space_before) {
            // An apostrophe or hyphen inside a word (It's, e-mail).
            run.text += a.surface;
            run.text += tk[k + 1].surface;
            k += 2;
        } else if (phrase_punctuation(c, k, quoted, run.words)) {
            if (a.space_before) run.text += U' ';
            run.text += a.surface;
            ++k;
        } else {
            break;
        }
    }
    return run;
}

}  // namespace

// Latin letters: a word, or a phrase of several words (with the quotation
// marks around it, if any).  An opening mark that is not closed stays a
// mark.
bool latin_letters(UnitContext& c) {
    const Token& t = c.t();
    bool quoted = t.surface.size() == 1 && (t.surface[0] == U'"' || t.surface[0] == U'“') && c.i + 1 < c.n() &&
                  latin_token(c.tk()[c.i + 1]);
    if (!latin_token(t) && !quoted) return false;
    LatinRun run = latin_run(c, quoted ? c.i + 1 : c.i, quoted);
    if (quoted && !run.closed) return false;
    Unit u;
    u.begin = t.begin;
    u.space_before = t.space_before;
    Piece p;
    p.src = t.begin;
    p.text = run.text;
    if (quoted || run.words > 1) {
        u.cls = PHRASE;
        p.kind = Piece::Phrase;
    } else {
        u.cls = LATIN;
        p.kind = Piece::Latin;
        u.full = run.text.size() >= 2;
        u.mora = static_cast<int>(run.text.size());
    }
    u.pieces.push_back(std::move(p));
    c.out.push_back(std::move(u));
    c.i = run.k - 1;
    return true;
}

// Letters of one word.  In Japanese text the foreign-letter indicator
// holds until a blank, ⠤ or a number, so it is written again after them;
// inside a foreign phrase there is none.
void latin_cells(std::u32string_view word, std::vector<uint8_t>& out, bool in_phrase) {
    size_t dash = word.find(U'-');
    if (dash != std::u32string_view::npos && dash > 0 && dash + 1 < word.size()) {
        latin_cells(word.substr(0, dash), out, in_phrase);
        out.push_back(dots("36"));
        if (!in_phrase) out.push_back(dots("56"));
        latin_cells(word.substr(dash + 1), out, in_phrase);
        return;
    }
    size_t letters = 0, upper = 0;
    for (char32_t c : word)
        if (is_letter(c)) {
            ++letters;
            if (is_upper(c)) ++upper;
        }
    bool all_caps = letters >= 2 && upper == letters;
    if (all_caps) {
        out.push_back(dots("6"));
        out.push_back(dots("6"));
    }
    bool in_number = false;
    for (char32_t c : word) {
        if (is_letter(c)) {
            if (in_number) out.push_back(dots("56"));
            in_number = false;
            if (is_upper(c) && !all_caps) out.push_back(dots("6"));
            out.push_back(letter_cell(static_cast<char>(c)));
        } else if (is_digit(c)) {
            if (!in_number) out.push_back(dots("3456"));
            in_number = true;
            out.push_back(digit_cell(static_cast<char>(c)));
        } else {
            in_number = false;
            out.push_back(latin_sign_cell(c));
        }
    }
}

}  // namespace translate
