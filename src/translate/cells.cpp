// Cells: units and the blanks between them in, the line's cells out, with
// the source of each cell and the places where a long word may break.  Kana
// cells come from the cell table and the readings of the two-cell kana
// (data/), the special sounds of loanwords from their prefixes.
#include "translate/cells.h"

#include <algorithm>
#include <unordered_map>

#include "translate/kana.h"
#include "translate/words.h"

namespace translate {

uint8_t dots(const char* s) {
    uint8_t c = 0;
    for (; *s; ++s)
        if (*s >= '1' && *s <= '6') c |= static_cast<uint8_t>(1u << (*s - '1'));
    return c;
}

namespace {

struct Cells {
    uint8_t n = 0;
    uint8_t c[2] = {0, 0};
};

// Each line of a data file that is no comment.
template <class F>
void each_line(std::string_view text, F f) {
    for_each_line(text, [&](std::string_view line) {
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!line.empty() && line[0] != '#') f(line);
    });
}

struct CellTable {
    // One katakana (U+30A0-U+30FF) to its cells, pairs of a kana and a
    // small kana, the glyph of each prefix cell, braille ASCII by pattern.
    Cells single[0x60];
    std::unordered_map<uint64_t, Cells> pairs;
    std::unordered_map<char32_t, uint8_t> glyph_cell;
    char ascii[64] = {};
    uint8_t ascii_cell[128] = {};

    static uint64_t key(char32_t a, char32_t b) { return (static_cast<uint64_t>(a) << 32) | b; }
    void put(std::u32string_view kana, Cells v) {
        if (kana.size() == 1 && kana[0] >= 0x30A0 && kana[0] < 0x3100) single[kana[0] - 0x30A0] = v;
        else if (kana.size() == 2) pairs[key(kana[0], kana[1])] = v;
    }
    const Cells* find(char32_t a) const {
        if (a < 0x30A0 || a >= 0x3100 || single[a - 0x30A0].n == 0) return nullptr;
        return &single[a - 0x30A0];
    }
    const Cells* find(char32_t a, char32_t b) const {
        auto it = pairs.find(key(a, b));
        return it == pairs.end() ? nullptr : &it->second;
    }
    uint8_t cell(char32_t kana) const { return find(kana) ? find(kana)->c[0] : 0; }

    CellTable() {
        // The cell table: six dots, the braille-ASCII character, the glyph
        // (a hiragana for a kana cell).
        each_line(kCellTableText, [&](std::string_view line) {
            uint8_t c = 0;
            for (int d = 0; d < 6; ++d)
                if (line[d] == '1') c |= static_cast<uint8_t>(1u << d);
            ascii[c] = line[6];
            ascii_cell[static_cast<unsigned char>(line[6]) & 127] = c;
            char32_t glyph = u32(line.substr(7))[0];
            glyph_cell[glyph] = c;
            if (is_hira(glyph) || glyph == U'ー') put(std::u32string(1, to_katakana(glyph)), Cells{1, {c, 0}});
        });
        // Small kana standing alone are written full size.
        const std::u32string_view small = U"ァィゥェォャュョヮヵヶ", full = U"アイウエオヤユヨワカケ";
        for (size_t i = 0; i < small.size(); ++i) put(small.substr(i, 1), Cells{1, {cell(full[i]), 0}});
        // The voiced, semi-voiced and contracted kana: a prefix glyph and a
        // kana glyph, '=', and the reading (padded with blanks).
        each_line(kTwoCellKanaText, [&](std::string_view line) {
            std::u32string l = u32(line);
            std::u32string reading = katakana_of(l.substr(l.find_first_not_of(U' ', 3)));
            put(reading, Cells{2, {glyph_cell[l[0]], cell(to_katakana(l[1]))}});
        });
        add_special_sounds();
        // A small ァ ゥ ォ after a kana of the イ row is its contracted
        // sound (ヒァ as ヒャ).
        const std::u32string_view vowel = U"ァゥォ", contracted = U"ャュョ";
        for (char32_t k : std::u32string_view(U"キシチニヒミリギジヂビピ"))
            for (size_t v = 0; v < vowel.size(); ++v)
                if (const Cells* c = find(k, contracted[v]); c && !find(k, vowel[v])) put(std::u32string{k, vowel[v]}, *c);
    }

    // Special sounds of loanwords: a prefix and the cell of a base kana.
    void add_special_sounds() {
        struct Special { const char32_t* kana; const char* prefix; char32_t base; };
        static const Special specials[] = {
            {U"イェ", "4", U'エ'}, {U"キェ", "4", U'ケ'}, {U"シェ", "4", U'セ'},
            {U"チェ", "4", U'テ'}, {U"ニェ", "4", U'ネ'}, {U"ヒェ", "4", U'ヘ'},
            {U"ティ", "4", U'チ'}, {U"スィ", "4", U'ス'},
            {U"ギェ", "45", U'ケ'}, {U"ジェ", "45", U'セ'}, {U"ヂェ", "45", U'セ'}, {U"ビェ", "45", U'ヘ'},
            {U"ディ", "45", U'チ'}, {U"ズィ", "45", U'ス'},
            {U"テュ", "46", U'ツ'}, {U"フュ", "46", U'ユ'}, {U"フョ", "46", U'ヨ'},
            {U"デュ", "456", U'ツ'}, {U"ヴュ", "456", U'ユ'}, {U"ヴョ", "456", U'ヨ'},
            {U"ウィ", "26", U'イ'}, {U"ウェ", "26", U'エ'}, {U"ウォ", "26", U'オ'},
            {U"クァ", "26", U'カ'}, {U"クィ", "26", U'キ'}, {U"クェ", "26", U'ケ'},
            {U"クォ", "26", U'コ'}, {U"クヮ", "26", U'カ'},
            {U"ツァ", "26", U'タ'}, {U"ツィ", "26", U'チ'}, {U"ツェ", "26", U'テ'},
            {U"ツォ", "26", U'ト'}, {U"トゥ", "26", U'ツ'},
            {U"ファ", "26", U'ハ'}, {U"フィ", "26", U'ヒ'}, {U"フェ", "26", U'ヘ'},
            {U"フォ", "26", U'ホ'},
            {U"グァ", "256", U'カ'}, {U"グィ", "256", U'キ'}, {U"グェ", "256", U'ケ'},
            {U"グォ", "256", U'コ'}, {U"グヮ", "256", U'カ'},
            {U"ヅァ", "256", U'タ'}, {U"ヅィ", "256", U'チ'}, {U"ヅェ", "256", U'テ'},
            {U"ヅォ", "256", U'ト'}, {U"ドゥ", "256", U'ツ'},
            {U"ヴァ", "256", U'ハ'}, {U"ヴィ", "256", U'ヒ'}, {U"ヴェ", "256", U'ヘ'},
            {U"ヴォ", "256", U'ホ'},
        };
        for (const Special& s : specials) put(s.kana, Cells{2, {dots(s.prefix), cell(s.base)}});
    }
};

const CellTable& cell_table() {
    static const CellTable t;
    return t;
}

}  // namespace

bool one_sound(char32_t kana, char32_t small) {
    static const CellTable& m = cell_table();
    return m.find(to_katakana(kana), to_katakana(small)) != nullptr;
}

void kana_cells(std::u32string_view kana, std::vector<uint8_t>& out, std::vector<size_t>* idx) {
    static const CellTable& m = cell_table();
    size_t i = 0;
    while (i < kana.size()) {
        char32_t a = to_katakana(kana[i]);
        const Cells* cells = nullptr;
        size_t used = 1;
        if (i + 1 < kana.size() && in_set(kSmallKana, to_katakana(kana[i + 1]))) {
            cells = m.find(a, to_katakana(kana[i + 1]));
            if (cells) used = 2;
        }
        if (!cells) cells = m.find(a);
        if (cells) {
            for (uint8_t k = 0; k < cells->n; ++k) {
                out.push_back(cells->c[k]);
                if (idx) idx->push_back(i);
            }
        } else {
            out.push_back(kMasked);
            if (idx) idx->push_back(i);
        }
        i += used;
    }
}

// Letters are the cells of the capitals of braille ASCII; digits those of
// the letters a to j.
uint8_t letter_cell(char c) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    static const CellTable& m = cell_table();
    return m.ascii_cell[static_cast<unsigned char>(c) & 127];
}

uint8_t digit_cell(char d) { return letter_cell(d == '0' ? 'J' : static_cast<char>('A' + (d - '1'))); }

uint8_t latin_sign_cell(char32_t c) {
    switch (c) {
    case U'.': return dots("256");
    case U',': return dots("2");
    case U'?': return dots("236");
    case U'!': return dots("235");
    case U'\'': return dots("3");
    case U'-': return dots("36");
    default: return kMasked;
    }
}

namespace {

// The kana of the pieces after piece `p` of unit `k` up to the end of the
// word (the next blank or a piece that is not kana).
std::u32string kana_after(const std::vector<Unit>& units, const std::vector<int>& blanks, size_t k, size_t p) {
    std::u32string rest;
    for (size_t j = k; j < units.size(); ++j, p = 0) {
        if (j > k && (blanks[j] != 0 || units[j].cls == PHRASE)) break;
        const std::vector<Piece>& pieces = units[j].pieces;
        for (size_t q = j == k ? p + 1 : 0; q < pieces.size(); ++q) {
            if (pieces[q].kind != Piece::Kana || pieces[q].blanks_before) return rest;
            rest += pieces[q].text;
        }
    }
    return rest;
}

bool needs_connector(std::u32string_view kana) {
    if (kana.empty()) return false;
    if (in_set(U"アイウエオラリルレロ", kana[0])) return true;
    // ワ looks like the thousands separator: a connector only when a vowel
    // kana follows it in the word (5ワ, but 4ワリイリ with the connector).
    return kana[0] == U'ワ' && kana.find_first_of(U"アイウエオ", 1) != std::u32string_view::npos;
}

// The line being written, and what the last piece was.
struct LineWriter {
    LineWriter(const Text& t, size_t size) : text(t), line_size(size) {}
    const Text& text;
    size_t line_size;
    Line line;
    Piece::Kind prev_kind = Piece::Cells;
    bool have_prev = false;
    std::vector<size_t> idx;
    // The kana that follow the piece at hand in the same word.
    std::u32string word_rest;

    size_t src_of(size_t ch) const { return ch < text.src.size() ? text.src[ch] : line_size; }
    // Blanks; at the start of the line only those of the text.
    void blank(int count, size_t ch, int at_start = 0) {
        if (line.cells.empty()) count = std::min(count, at_start);
        if (count <= 0) return;
        for (int i = 0; i < count; ++i) {
            line.cells.push_back(0);
            line.source.push_back(src_of(ch));
        }
        have_prev = false;
    }
    void piece(const Piece& p);
    void sources(const Piece& p, size_t start);
};

void LineWriter::piece(const Piece& p) {
    std::vector<uint8_t>& cells = line.cells;
    switch (p.kind) {
    case Piece::Kana:
        if (have_prev && prev_kind == Piece::Number && needs_connector(p.text + word_rest)) cells.push_back(dots("36"));
        if (have_prev && prev_kind == Piece::Latin) cells.push_back(dots("36"));
        kana_cells(p.text, cells, p.per_char ? &idx : nullptr);
        break;
    case Piece::Number:
        cells.push_back(dots("3456"));
        for (char32_t c : p.text) {
            if (is_digit(c)) cells.push_back(digit_cell(static_cast<char>(c)));
            else if (c == U',') cells.push_back(dots("3"));
            else if (c == U'.') cells.push_back(dots("2"));
            else if (c == U'#') cells.push_back(dots("3456"));
        }
        break;
    case Piece::Latin:
        cells.push_back(dots("56"));
        latin_cells(p.text, cells, false);
        break;
    case Piece::Phrase:
        cells.push_back(dots("236"));
        for (size_t i = 0; i < p.text.size();) {
            size_t j = p.text.find(U' ', i);
            if (j == std::u32string::npos) j = p.text.size();
            latin_cells(std::u32string_view(p.text).substr(i, j - i), cells, true);
            if (j < p.text.size()) cells.push_back(0);
            i = j + 1;
        }
        cells.push_back(dots("356"));
        break;
    case Piece::Cells:
        cells.insert(cells.end(), p.cells.begin(), p.cells.end());
        break;
    }
}

// The source of each cell of a piece: its character, or for kana read as
// written the kana each cell came from.
void LineWriter::sources(const Piece& p, size_t start) {
    for (size_t c = start; c < line.cells.size(); ++c) {
        size_t ch = p.src;
        if (p.per_char && !idx.empty()) {
            size_t off = c - start;
            size_t shift = line.cells.size() - start - idx.size();  // a connector first
            if (off >= shift) ch = p.src + idx[off - shift];
        }
        line.source.push_back(src_of(ch));
    }
}

}  // namespace

Line cells_of(const std::vector<Unit>& units, const std::vector<int>& blanks, const Text& text, size_t line_size) {
    LineWriter w{text, line_size};
    w.line.cells.reserve(text.chars.size() * 2);
    w.line.source.reserve(text.chars.size() * 2);
    for (size_t k = 0; k < units.size(); ++k) {
        const Unit& u = units[k];
        if (u.pieces.empty()) continue;
        w.blank(blanks[k], u.begin, u.space_before);
        if (blanks[k] == 0 && w.have_prev && !w.line.cells.empty() && (nounish(u.cls) || u.cls == COUNTER || u.cls == SUFFIX))
            w.line.soft_breaks.push_back(w.line.cells.size());
        for (size_t pi = 0; pi < u.pieces.size(); ++pi) {
            const Piece& p = u.pieces[pi];
            if (p.blanks_before) w.blank(p.blanks_before, p.src);
            size_t start = w.line.cells.size();
            w.idx.clear();
            w.word_rest.clear();
            if (p.kind == Piece::Kana && w.have_prev && w.prev_kind == Piece::Number && !p.text.empty() && p.text[0] == U'ワ')
                w.word_rest = kana_after(units, blanks, k, pi);
            w.piece(p);
            w.sources(p, start);
            w.have_prev = true;
            w.prev_kind = p.kind;
            if (u.cls == PHRASE) w.have_prev = false;
        }
    }
    return std::move(w.line);
}

std::string to_braille_ascii(const std::vector<uint8_t>& cells) {
    static const CellTable& m = cell_table();
    std::string s;
    s.reserve(cells.size());
    // Braille ASCII has six dots: a cell with dot 7 or 8 (a capital Greek
    // or Cyrillic letter) is written as the masked cell.
    for (uint8_t c : cells) s.push_back(m.ascii[c > 63 ? kMasked : c]);
    return s;
}

std::string to_unicode_braille(const std::vector<uint8_t>& cells) {
    std::string s;
    s.reserve(cells.size() * 3);
    for (uint8_t c : cells) {
        char32_t u = 0x2800 + c;
        s.push_back(static_cast<char>(0xE0 | (u >> 12)));
        s.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
        s.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    }
    return s;
}

void trim_trailing_blanks(Line& line) {
    while (!line.cells.empty() && line.cells.back() == 0) {
        line.cells.pop_back();
        line.source.pop_back();
    }
    while (!line.soft_breaks.empty() && line.soft_breaks.back() >= line.cells.size())
        line.soft_breaks.pop_back();
}

}  // namespace translate
