// Latin letters: tokens of letters in, a unit of one word (with the
// foreign-letter indicator) or of a phrase (in foreign quotation marks)
// out; and the cells of the letters.
#include "translate/cells.h"
#include "translate/kana.h"
#include "translate/units.h"

namespace translate {

namespace {

// Letters, or words of letters joined by × (a×b, SDGs×iPad, SEO×).
bool latin_token(const Token& a) {
    std::u32string_view s = a.surface;
    if (s.empty() || !is_letter(s[0])) return false;
    for (size_t k = 1; k < s.size(); ++k)
        if (!is_letter(s[k]) && !(s[k] == U'×' && is_letter(s[k - 1]))) return false;
    return true;
}
bool slashes(const Token& a) { return all_of(a.surface, [](char32_t c) { return c == U'/'; }); }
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
        } else if (((a.surface.size() == 1 && (a.surface[0] == U'\'' || a.surface[0] == U'-')) || (!quoted && slashes(a))) &&
                   k > j && !a.space_before && k + 1 < c.n() && latin_token(tk[k + 1]) && !tk[k + 1].space_before) {
            // An apostrophe, hyphen or slash inside a word (It's, e-mail,
            // DOS/V: the letters go on after the slash).
            run.text += a.surface;
            run.text += tk[k + 1].surface;
            k += 2;
        } else if (!quoted && run.words == 1 && k > j && a.surface == U"." && !a.space_before &&
                   (k + 1 == c.n() || tk[k + 1].space_before ||
                    !latin_token(tk[k + 1]))) {
            // The period of an abbreviation ends its word (cf., etc., No.):
            // what follows, a number too, is a word of its own.
            run.text += U'.';
            ++k;
            break;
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
    // × between words of letters: the letters after it take the
    // foreign-letter indicator again.
    size_t times = word.find(U'×');
    if (times != std::u32string_view::npos) {
        latin_cells(word.substr(0, times), out, in_phrase);
        for (const char* d : {"56", "16", "2"}) out.push_back(dots(d));
        if (times + 1 < word.size()) {
            if (!in_phrase) out.push_back(dots("56"));
            latin_cells(word.substr(times + 1), out, in_phrase);
        }
        return;
    }
    // A slash between words of letters: each word has its own capitals,
    // the indicator holds across it.
    size_t slash = word.find(U'/');
    if (slash != std::u32string_view::npos && slash > 0) {
        size_t end = word.find_first_not_of(U'/', slash);
        if (end != std::u32string_view::npos) {
            latin_cells(word.substr(0, slash), out, in_phrase);
            out.insert(out.end(), end - slash, dots("34"));
            latin_cells(word.substr(end), out, in_phrase);
            return;
        }
    }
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
