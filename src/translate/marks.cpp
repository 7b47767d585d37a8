// Marks and brackets: the characters of a token that is no word in, units
// of fixed cells out (punctuation, brackets, signs), with the blanks each
// wants after it; kanji and kana left among them are read by guess, and a
// character with no braille form is the masked cell.
#include <unordered_map>

#include "translate/cells.h"
#include "translate/kana.h"
#include "translate/text.h"
#include "translate/units.h"
#include "translate/words.h"

namespace translate {

namespace {

struct Mark {
    char32_t c;
    Cls cls;
    std::vector<const char*> cells;
    int after;  // blanks after it
};

const Mark* mark_of(char32_t c) {
    static const std::vector<Mark> marks = {
        {U'。', PUNCT, {"256"}, 2}, {U'.', PUNCT, {"256"}, 2}, {U'、', PUNCT, {"56"}, 1},
        {U',', PUNCT, {"56"}, 1},   {U'?', PUNCT, {"26"}, 2},  {U'!', PUNCT, {"235"}, 2},
        {U'・', PUNCT, {"5"}, 1},
        {U'「', OPEN, {"36"}, 0},   {U'」', CLOSE, {"36"}, 0}, {U'『', OPEN, {"56", "36"}, 0},
        {U'』', CLOSE, {"36", "23"}, 0}, {U'(', OPEN, {"2356"}, 0}, {U')', CLOSE, {"2356"}, 0},
        // Quotation marks: the second bracket pair.
        {U'“', OPEN, {"5", "2356"}, 0}, {U'”', CLOSE, {"2356", "2"}, 0},
        {U'‘', OPEN, {"5", "2356"}, 0}, {U'’', CLOSE, {"2356", "2"}, 0},
        {U'〝', OPEN, {"5", "2356"}, 0}, {U'〟', CLOSE, {"2356", "2"}, 0}, {U'〞', CLOSE, {"2356", "2"}, 0},
        {U'[', OPEN, {"5", "2356"}, 0}, {U']', CLOSE, {"2356", "2"}, 0},
        {U'{', OPEN, {"5", "2356"}, 0}, {U'}', CLOSE, {"2356", "2"}, 0},
        {U'【', OPEN, {"5", "2356"}, 0}, {U'】', CLOSE, {"2356", "2"}, 0},
        {U'〔', OPEN, {"5", "2356"}, 0}, {U'〕', CLOSE, {"2356", "2"}, 0},
        {U'〈', OPEN, {"5", "2356"}, 0}, {U'〉', CLOSE, {"2356", "2"}, 0},
        {U'《', OPEN, {"5", "2356"}, 0}, {U'》', CLOSE, {"2356", "2"}, 0},
        {U'［', OPEN, {"5", "2356"}, 0}, {U'］', CLOSE, {"2356", "2"}, 0},
        // The other brackets and quotation marks of the kind: guillemets,
        // ≪ ≫ as the double angle brackets, the white brackets.
        {U'«', OPEN, {"5", "2356"}, 0}, {U'»', CLOSE, {"2356", "2"}, 0},
        {U'‹', OPEN, {"5", "2356"}, 0}, {U'›', CLOSE, {"2356", "2"}, 0},
        {U'≪', OPEN, {"5", "2356"}, 0}, {U'≫', CLOSE, {"2356", "2"}, 0},
        {U'〖', OPEN, {"5", "2356"}, 0}, {U'〗', CLOSE, {"2356", "2"}, 0},
        {U'〘', OPEN, {"5", "2356"}, 0}, {U'〙', CLOSE, {"2356", "2"}, 0},
        {U'〚', OPEN, {"5", "2356"}, 0}, {U'〛', CLOSE, {"2356", "2"}, 0},
        {kWave, WAVE, {"36", "36"}, 0}, {U'―', DASH, {"25", "25"}, 1},
        {U'…', DOTS, {"2", "2", "2"}, 1}, {U'→', DASH, {"25", "25", "135"}, 1},
        {U'←', DASH, {"246", "25", "25"}, 1}, {U'※', MARK, {"35", "35"}, 1},
        // ＆ ＃ ＊ are words of their own, like ※ (a blank before a
        // particle after them too); ％ attaches.
        {U'%', ATTACH, {"56", "1234"}, 0}, {U'&', MARK, {"56", "12346"}, 1},
        {U'#', MARK, {"56", "146"}, 1},    {U'*', MARK, {"56", "16"}, 1},
        {U'@', ATTACH, {"56", "246"}, 0},  {U'/', ATTACH, {"34"}, 0},
        {U':', ATTACH, {"5", "2"}, 0},     {U'-', ATTACH, {"36"}, 0},
        {U'○', NOUN, {"6", "1356", "2"}, 0}, {U'●', NOUN, {"6", "1356", "23"}, 0},
        {U'◎', NOUN, {"6", "1356", "256"}, 0}, {U'□', NOUN, {"6", "1256", "2"}, 0},
        {U'■', NOUN, {"6", "1256", "23"}, 0}, {U'△', NOUN, {"6", "156", "2"}, 0},
        {U'▲', NOUN, {"6", "156", "23"}, 0}, {U'▽', NOUN, {"56", "156", "2"}, 0},
        {U'▼', NOUN, {"56", "156", "23"}, 0}, {U'◇', NOUN, {"46", "1236", "2"}, 0},
        {U'◆', NOUN, {"46", "1236", "23"}, 0}, {U'☆', NOUN, {"56", "2346", "2"}, 0},
        {U'★', NOUN, {"56", "2346", "23"}, 0},
        {U'×', NOUN, {"56", "16", "2"}, 0},
        // Signs of comparison, a word between blanks like the dash; a run
        // of them is one word (<=>).
        {U'=', DASH, {"25", "25"}, 1}, {U'<', DASH, {"35", "35"}, 1}, {U'>', DASH, {"26", "26"}, 1},
    };
    static const std::unordered_map<char32_t, const Mark*> index = [] {
        std::unordered_map<char32_t, const Mark*> m;
        for (const Mark& k : marks) m[k.c] = &k;
        return m;
    }();
    auto it = index.find(c);
    return it == index.end() ? nullptr : it->second;
}

// Characters with no braille form that are left out.
bool droppable_symbol(char32_t c) {
    if (c < 0x80) return true;  // ASCII signs not in the marks table
    return (c >= 0x2000 && c <= 0x2BFF) || (c >= 0x1F000 && c <= 0x1FAFF) || (c >= 0x3000 && c <= 0x303F) ||
           (c >= 0xFE00 && c <= 0xFE0F) || c == 0x200D || (c >= 0xFF00 && c <= 0xFFEF);
}

Piece cells_piece(size_t at, std::vector<uint8_t> cells) {
    Piece p;
    p.kind = Piece::Cells;
    p.src = at;
    p.cells = std::move(cells);
    return p;
}

// An ASCII quotation mark (\" or ') opens or closes by its place among the
// marks of its kind on the line: the first of a pair opens and the second
// closes; one with no partner after it closes, the grave accent opens (and
// the next ' not taken by an earlier grave closes it).  A ' between two letters is an apostrophe, no
// quotation mark.
char32_t ascii_quotation_mark(const std::u32string& text, size_t at) {
    const char32_t kind = text[at];
    auto counts = [&](size_t i) {
        if (text[i] == U'`') return kind == U'\'';
        if (text[i] != kind) return false;
        return !(kind == U'\'' && i > 0 && i + 1 < text.size() && is_letter(text[i - 1]) && is_letter(text[i + 1]));
    };
    auto partner_after = [&](size_t i) {
        for (size_t j = i + 1; j < text.size(); ++j)
            if (text[j] == kind && counts(j)) return true;
        return false;
    };
    // Each grave accent waits for the next ' to close it (``a'' is one pair
    // of doubled marks); a ' that closes no grave pairs with its own kind.
    bool open = false;
    int graves = 0;
    for (size_t i = 0; i < at; ++i) {
        if (!counts(i)) continue;
        if (text[i] == U'`') ++graves;
        else if (graves > 0) --graves;
        else open = !open && partner_after(i);
    }
    bool opens = graves == 0 && !open && partner_after(at);
    if (kind == U'"') return opens ? U'“' : U'”';
    return opens ? U'‘' : U'’';
}

// < directly before a word of no blanks that > closes encloses it, as the
// angle brackets 〈 〉 do (<file>, <name@example.jp>); elsewhere < and > are
// signs of comparison.
bool angle_bracket(const std::u32string& text, size_t at) {
    auto inside = [](char32_t x) { return x != U' ' && x != U'\t' && !in_set(U"<>=", x); };
    size_t i = at, e = at;
    if (text[at] == U'<') {
        while (e + 1 < text.size() && inside(text[e + 1])) ++e;
        return e > at && e + 1 < text.size() && text[e + 1] == U'>';
    }
    while (i > 0 && inside(text[i - 1])) --i;
    return i < at && i > 0 && text[i - 1] == U'<';
}

// The characters of one mark token, one at a time.
struct MarkScan {
    UnitContext& c;
    const Token& t;
    std::u32string_view s;
    size_t k = 0;  // the character at hand
    size_t at() const { return t.begin + k; }
};

// 々 cut off from its word repeats the reading of the kanji before it, in
// the same word.
bool repeat_mark_goes_on(MarkScan& m, char32_t ch) {
    UnitContext& c = m.c;
    const size_t at = m.at();
    const std::u32string& text = c.a.text.chars;
    if (!is_repeat_mark(ch) || m.k != 0 || m.t.space_before || c.out.empty() || at == 0 || !is_kanji(text[at - 1]))
        return false;
    Unit& p = c.out.back();
    if (p.pieces.empty() || p.pieces.back().kind != Piece::Kana) return false;
    std::u32string r = p.tok && p.tok->surface.size() == 1 ? p.pieces.back().text : c.lexicon.char_reading(text[at - 1]);
    if (r.empty() || !all_of(r, is_kata)) return false;
    p.pieces.push_back(kana_piece(r, at));
    p.mora += mora_of(r);
    Guess g;
    if (p.tok) append_utf8(g.word, p.tok->surface.back());
    append_utf8(g.word, ch);
    g.reading = utf8(r + r);
    g.offset = c.a.text.src[at - 1];
    c.guesses.push_back(std::move(g));
    return true;
}

// Kanji and kana among marks: read by guess.  Digits and letters: a number
// or a word of letters.
bool word_among_marks(MarkScan& m, char32_t ch) {
    std::u32string_view s = m.s;
    size_t e = m.k;
    if (is_word_char(ch)) {
        while (e < s.size() && is_word_char(s[e])) ++e;
        guess_unit(m.c, m.t, s.substr(m.k, e - m.k), m.at());
    } else if (is_digit(ch) || is_letter(ch)) {
        while (e < s.size() && (is_digit(s[e]) == is_digit(ch)) && (is_digit(s[e]) || is_letter(s[e]))) ++e;
        Unit u;
        u.begin = m.at();
        Piece p;
        p.src = m.at();
        p.text = s.substr(m.k, e - m.k);
        p.kind = is_digit(ch) ? Piece::Number : Piece::Latin;
        u.cls = is_digit(ch) ? NUMBER : LATIN;
        u.mora = 3;
        u.full = true;
        u.pieces.push_back(std::move(p));
        m.c.out.push_back(std::move(u));
    } else {
        return false;
    }
    m.k = e - 1;
    return true;
}

// Greek and Cyrillic letters: the small ones in the cells of international
// Greek and Russian braille, the capitals the same cell with dot 7 added.  A
// run of them is one word, over the analyser's tokens too (αβ, Привет).
uint8_t foreign_letter_cell(char32_t c) {
    static const char* const greek[] = {"1",    "12",  "1245", "145", "15",  "1356", "156",  "1456", "24",
                                        "13",   "123", "134",  "1345", "1346", "135", "1234", "1235", "234",
                                        "234",  "2345", "136", "124",  "12346", "13456", "2456"};
    // а-я, then ё.
    static const char* const cyrillic[] = {"1",    "12",    "2456", "1245",  "145",  "15",   "245",   "1356", "24",
                                           "12346", "13",   "123",  "134",   "1345", "135",  "1234",  "1235", "234",
                                           "2345", "136",   "124",  "125",   "14",   "12345", "156",  "1346", "12356",
                                           "2346", "23456", "246",  "1256",  "1246", "16"};
    constexpr uint8_t kDot7 = 0x40;
    // α-ω (U+03B1-U+03C9), with the final sigma ς (U+03C2) beside σ; Α-Ω
    // (U+0391-U+03A9) in the same order.
    if (c >= 0x03B1 && c <= 0x03C9) return dots(greek[c - 0x03B1]);
    if (c >= 0x0391 && c <= 0x03A9 && c != 0x03A2) return dots(greek[c - 0x0391]) | kDot7;
    if (c >= 0x0430 && c <= 0x044F) return dots(cyrillic[c - 0x0430]);
    if (c >= 0x0410 && c <= 0x042F) return dots(cyrillic[c - 0x0410]) | kDot7;
    if (c == 0x0451) return dots(cyrillic[32]);
    if (c == 0x0401) return dots(cyrillic[32]) | kDot7;
    return 0;
}

bool foreign_letters(MarkScan& m, char32_t ch) {
    if (!foreign_letter_cell(ch)) return false;
    UnitContext& c = m.c;
    const std::u32string& text = c.a.text.chars;
    size_t e = m.k;
    std::vector<uint8_t> cells;
    for (; e < m.s.size() && foreign_letter_cell(m.s[e]); ++e) cells.push_back(foreign_letter_cell(m.s[e]));
    const bool goes_on = m.k == 0 && !m.t.space_before && m.at() > 0 && foreign_letter_cell(text[m.at() - 1]) &&
                         !c.out.empty() && foreign_letter_cell(c.out.back().sym) && !c.out.back().pieces.empty();
    if (goes_on) {
        std::vector<uint8_t>& before = c.out.back().pieces.back().cells;
        before.insert(before.end(), cells.begin(), cells.end());
    } else {
        Unit u;
        u.begin = m.at();
        u.space_before = m.k == 0 ? m.t.space_before : 0;
        u.cls = NOUN;
        u.mora = 3;
        u.full = true;
        u.pieces.push_back(cells_piece(m.at(), std::move(cells)));
        c.out.push_back(std::move(u));
    }
    c.out.back().sym = m.s[e - 1];
    m.k = e - 1;
    return true;
}

// A ・ between two katakana words (inside a token too: ダ・ヴィンチ) is a
// plain blank.
bool dot_between_katakana(MarkScan& m, char32_t ch) {
    if (ch != U'・') return false;
    UnitContext& c = m.c;
    std::u32string_view s = m.s;
    size_t k = m.k;
    bool kata_before = k > 0 ? is_kata(s[k - 1])
                             : !c.out.empty() && c.out.back().tok && !c.out.back().tok->surface.empty() &&
                                   all_of(c.out.back().tok->surface, is_kata);
    const Token* nx = c.at(c.i + 1);
    bool kata_after = k + 1 < s.size() ? is_kata(s[k + 1])
                                       : nx && !nx->surface.empty() && is_kata(nx->surface[0]) && !nx->space_before;
    return kata_before && kata_after;
}

// A period between letters (U.S.A) touches what follows it.
bool abbreviation_period(MarkScan& m, char32_t ch) {
    const UnitContext& c = m.c;
    const size_t at = m.at();
    if (ch != U'.' || c.out.empty() || c.out.back().cls != LATIN) return false;
    const Unit& before = c.out.back();
    return before.begin + 1 + before.pieces[0].text.size() > at && at + 1 < c.a.text.chars.size() &&
           c.a.text.chars[at + 1] != U' ' && m.k + 1 == m.s.size() && c.i + 1 < c.n();
}

// × next to letters or digits multiplies them and touches them (a×b,
// SDGs×), and so does a × after another; elsewhere it is the shape, a word.
bool multiplication_sign(const MarkScan& m, char32_t ch) {
    if (ch != U'×') return false;
    const std::u32string& text = m.c.a.text.chars;
    const size_t at = m.at();
    auto operand = [](char32_t x) { return is_letter(x) || is_digit(x); };
    return (at > 0 && (operand(text[at - 1]) || text[at - 1] == U'×')) || (at + 1 < text.size() && operand(text[at + 1]));
}

// ＃ ＆ ＊ right before a number touch it (＃50).
bool sign_before_number(const MarkScan& m, char32_t ch) {
    const std::u32string& text = m.c.a.text.chars;
    return in_set(U"#&*", ch) && m.at() + 1 < text.size() && is_digit(text[m.at() + 1]);
}

// An opening mark after which the line holds no word (only marks, blanks or
// nothing) opens none, and so begins no word: it touches what is before it
// (but for the blanks after a punctuation mark).
bool opens_nothing(const std::u32string& text, size_t at) {
    for (size_t j = at + 1; j < text.size(); ++j) {
        char32_t x = text[j];
        if (is_word_char(x) || is_letter(x) || is_digit(x) || foreign_letter_cell(x)) return false;
        if (const Mark* mk = mark_of(x); mk && (mk->cls == NOUN || mk->cls == MARK)) return false;
    }
    return true;
}

// The unit of one mark character (after the rules above).
void mark_unit(MarkScan& m, char32_t ch) {
    UnitContext& c = m.c;
    const size_t at = m.at();
    Unit u;
    u.begin = at;
    u.space_before = m.k == 0 ? m.t.space_before : 0;
    u.sym = ch;
    if (dot_between_katakana(m, ch)) {
        u.cls = BLANK;
    } else if (abbreviation_period(m, ch)) {
        u.cls = ATTACH;
        u.pieces.push_back(cells_piece(at, {dots("256")}));
    } else if (const Mark* mk = mark_of(ch)) {
        u.cls = multiplication_sign(m, ch) || sign_before_number(m, ch) ? ATTACH : mk->cls;
        if (u.cls == OPEN && opens_nothing(c.a.text.chars, at) && !c.out.empty() && c.out.back().cls != PUNCT)
            u.cls = ATTACH;
        u.after = mk->after;
        std::vector<uint8_t> cells;
        for (const char* d : mk->cells) cells.push_back(dots(d));
        u.pieces.push_back(cells_piece(at, std::move(cells)));
        if (u.cls == NOUN) {
            u.full = true;
            u.mora = 3;
        }
    } else if (ch == kBad || !droppable_symbol(ch)) {
        // No braille form and no reading: the masked cell.
        Guess g;
        if (ch == kBad) g.word = "(invalid UTF-8)";
        else append_utf8(g.word, ch);
        g.offset = c.a.text.src[at];
        c.guesses.push_back(std::move(g));
        u.cls = NOUN;
        u.mora = 1;
        u.pieces.push_back(cells_piece(at, {kMasked}));
    } else {
        u.cls = GAP;
    }
    c.out.push_back(std::move(u));
}

}  // namespace

// A mark that carries a meaning and has no braille form of its own (〃,
// 仝, the halves of the long iteration mark, 〻 alone) is written by its
// name: a word of kana from the list mark-names.
bool named_mark(UnitContext& c) {
    const Token& t = c.t();
    if (t.surface.size() != 1) return false;
    std::u32string name = word_list("mark-names").field(t.surface, 1);
    if (name.empty()) return false;
    for (char32_t& ch : name)
        if (ch == U'_') ch = U' ';
    Unit u = unit_of(NOUN, t);
    add_reading(u, name, t.begin);
    u.mora = mora_of(name);
    u.full = true;
    c.out.push_back(std::move(u));
    return true;
}

// Marks, one character at a time.
bool marks(UnitContext& c) {
    MarkScan m{c, c.t(), c.t().surface};
    for (m.k = 0; m.k < m.s.size(); ++m.k) {
        char32_t ch = m.s[m.k];
        if (ch == U' ') continue;
        // 〇 away from numerals is the circle.
        if (ch == U'〇') ch = U'○';
        // ASCII quotation marks that no Latin phrase took are the second
        // bracket pair, opening or closing by their place on the line.
        if (ch == U'"' || ch == U'\'') ch = ascii_quotation_mark(c.a.text.chars, m.at());
        if (ch == U'`') ch = U'‘';
        if ((ch == U'<' || ch == U'>') && angle_bracket(c.a.text.chars, m.at())) ch = ch == U'<' ? U'〈' : U'〉';
        if (repeat_mark_goes_on(m, ch) || word_among_marks(m, ch) || foreign_letters(m, ch)) continue;
        // Runs of dots and of dashes are one mark each; a run of signs of
        // comparison is one word of their cells.
        const bool run_goes_on = !c.out.empty() && c.out.back().begin + 1 == m.at();
        if ((ch == U'…' || ch == U'―') && run_goes_on && c.out.back().sym == ch) {
            c.out.back().begin = m.at();
            continue;
        }
        if (in_set(U"<=>", ch) && run_goes_on && in_set(U"<=>", c.out.back().sym) && c.out.back().cls == DASH) {
            Unit& run = c.out.back();
            for (const char* d : mark_of(ch)->cells) run.pieces.back().cells.push_back(dots(d));
            run.begin = m.at();
            run.sym = ch;
            continue;
        }
        mark_unit(m, ch);
    }
    return true;
}

// Question and exclamation marks end a sentence unless a particle follows;
// closing marks after 。？！ end one too.
void mark_sentence_ends(std::vector<Unit>& out) {
    for (size_t k = 0; k < out.size(); ++k) {
        Unit& u = out[k];
        if (u.cls == PUNCT && (u.sym == U'?' || u.sym == U'!')) {
            if (k + 1 < out.size() && (out[k + 1].cls == PARTICLE || out[k + 1].cls == AUX)) u.after = 1;
        }
        if (u.cls == CLOSE && k > 0 && out[k - 1].cls == PUNCT &&
            (out[k - 1].sym == U'。' || out[k - 1].sym == U'?' || out[k - 1].sym == U'!'))
            u.sentence_end = true;
    }
}

}  // namespace translate
