// Kana, digits and letters to cells; cells to braille ASCII and Unicode.
#include "translate/internal.h"

#include <unordered_map>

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

struct KanaTable {
    // One katakana (U+30A0-U+30FF) to its cells, and pairs of a kana and a
    // small kana.
    Cells single[0x60];
    std::unordered_map<uint64_t, Cells> pairs;

    static uint64_t key(char32_t a, char32_t b) { return (static_cast<uint64_t>(a) << 32) | b; }
    void put(const char32_t* kana, std::initializer_list<const char*> cells) {
        Cells v;
        for (const char* c : cells) v.c[v.n++] = dots(c);
        if (kana[1] == 0) single[kana[0] - 0x30A0] = v;
        else pairs[key(kana[0], kana[1])] = v;
    }
    const Cells* find(char32_t a) const {
        if (a < 0x30A0 || a >= 0x3100 || single[a - 0x30A0].n == 0) return nullptr;
        return &single[a - 0x30A0];
    }
    const Cells* find(char32_t a, char32_t b) const {
        auto it = pairs.find(key(a, b));
        return it == pairs.end() ? nullptr : &it->second;
    }

    KanaTable() {
        struct Row { const char32_t* kana; const char* cells[5]; };
        // The plain kana; rows of five, the missing ones as "".
        static const Row rows[] = {
            {U"アイウエオ", {"1", "12", "14", "124", "24"}},
            {U"カキクケコ", {"16", "126", "146", "1246", "246"}},
            {U"サシスセソ", {"156", "1256", "1456", "12456", "2456"}},
            {U"タチツテト", {"135", "1235", "1345", "12345", "2345"}},
            {U"ナニヌネノ", {"13", "123", "134", "1234", "234"}},
            {U"ハヒフヘホ", {"136", "1236", "1346", "12346", "2346"}},
            {U"マミムメモ", {"1356", "12356", "13456", "123456", "23456"}},
            {U"ラリルレロ", {"15", "125", "145", "1245", "245"}},
        };
        std::unordered_map<char32_t, const char*> base;
        for (const Row& r : rows)
            for (int i = 0; i < 5; ++i) base[r.kana[i]] = r.cells[i];
        base[U'ヤ'] = "34"; base[U'ユ'] = "346"; base[U'ヨ'] = "345";
        base[U'ワ'] = "3"; base[U'ヰ'] = "23"; base[U'ヱ'] = "235"; base[U'ヲ'] = "35";
        base[U'ン'] = "356"; base[U'ッ'] = "2"; base[U'ー'] = "25";
        for (auto& [k, c] : base) put(std::u32string(1, k).c_str(), {c});
        // Small kana standing alone are written full size.
        const char32_t* small = U"ァィゥェォャュョヮヵヶ";
        const char32_t* full = U"アイウエオヤユヨワカケ";
        for (int i = 0; small[i]; ++i) put(std::u32string(1, small[i]).c_str(), {base[full[i]]});

        // Voiced and semi-voiced kana: the prefix, then the plain kana.
        const char32_t* voiced = U"ガギグゲゴザジズゼゾダヂヅデドバビブベボ";
        const char32_t* plain = U"カキクケコサシスセソタチツテトハヒフヘホ";
        for (int i = 0; voiced[i]; ++i) put(std::u32string(1, voiced[i]).c_str(), {"5", base[plain[i]]});
        const char32_t* semi = U"パピプペポ";
        for (int i = 0; semi[i]; ++i) put(std::u32string(1, semi[i]).c_str(), {"6", base[plain[15 + i]]});
        put(U"ヴ", {"5", "14"});

        // Contracted sounds: the a, u, o column after the prefix.
        auto contracted = [&](const char32_t* i_kana, const char* prefix, const char32_t* row) {
            const char32_t* smalls = U"ャュョ";
            for (int k = 0; k < 3; ++k) {
                std::u32string key{*i_kana, smalls[k]};
                char32_t b = row[k == 0 ? 0 : (k == 1 ? 2 : 4)];
                put(key.c_str(), {prefix, base[b]});
            }
        };
        contracted(U"キ", "4", U"カキクケコ");
        contracted(U"シ", "4", U"サシスセソ");
        contracted(U"チ", "4", U"タチツテト");
        contracted(U"ニ", "4", U"ナニヌネノ");
        contracted(U"ヒ", "4", U"ハヒフヘホ");
        contracted(U"ミ", "4", U"マミムメモ");
        contracted(U"リ", "4", U"ラリルレロ");
        contracted(U"ギ", "45", U"カキクケコ");
        contracted(U"ジ", "45", U"サシスセソ");
        contracted(U"ヂ", "45", U"タチツテト");
        contracted(U"ビ", "45", U"ハヒフヘホ");
        contracted(U"ピ", "46", U"ハヒフヘホ");

        // Special sounds of loanwords: prefix and base kana.
        struct Special { const char32_t* kana; const char* prefix; char32_t base; };
        static const Special specials[] = {
            {U"イェ", "4", U'エ'}, {U"キェ", "4", U'ケ'}, {U"シェ", "4", U'セ'},
            {U"チェ", "4", U'テ'}, {U"ニェ", "4", U'ネ'}, {U"ヒェ", "4", U'ヘ'},
            {U"ティ", "4", U'チ'}, {U"スィ", "4", U'ス'},
            {U"ギェ", "45", U'ケ'}, {U"ジェ", "45", U'セ'}, {U"ビェ", "45", U'ヘ'},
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
        for (const Special& s : specials) put(s.kana, {s.prefix, base[s.base]});
    }
};

const KanaTable& kana_table() {
    static const KanaTable t;
    return t;
}

}  // namespace

char32_t to_katakana(char32_t c) {
    if (c >= U'ぁ' && c <= U'ゖ') return c + 0x60;
    if (c == U'ゝ') return U'ヽ';
    if (c == U'ゞ') return U'ヾ';
    return c;
}

void kana_cells(std::u32string_view kana, std::vector<uint8_t>& out, std::vector<size_t>* idx) {
    const KanaTable& m = kana_table();
    static const std::u32string_view smalls = U"ァィゥェォャュョヮ";
    size_t i = 0;
    while (i < kana.size()) {
        char32_t a = to_katakana(kana[i]);
        if (i + 1 < kana.size() && smalls.find(to_katakana(kana[i + 1])) != std::u32string_view::npos) {
            if (const Cells* two = m.find(a, to_katakana(kana[i + 1]))) {
                for (uint8_t k = 0; k < two->n; ++k) {
                    out.push_back(two->c[k]);
                    if (idx) idx->push_back(i);
                }
                i += 2;
                continue;
            }
        }
        if (const Cells* one = m.find(a)) {
            for (uint8_t k = 0; k < one->n; ++k) {
                out.push_back(one->c[k]);
                if (idx) idx->push_back(i);
            }
        } else {
            out.push_back(kMasked);
            if (idx) idx->push_back(i);
        }
        ++i;
    }
}

uint8_t digit_cell(char d) {
    static const char* const cells[10] = {"245", "1", "12", "14", "145", "15", "124", "1245", "125", "24"};
    return dots(cells[d - '0']);
}

uint8_t letter_cell(char c) {
    static const char* const cells[26] = {
        "1", "12", "14", "145", "15", "124", "1245", "125", "24", "245", "13", "123", "134",
        "1345", "135", "1234", "12345", "1235", "234", "2345", "136", "1236", "2456", "1346",
        "13456", "1356"};
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return dots(cells[c - 'a']);
}

std::string to_braille_ascii(const std::vector<uint8_t>& cells) {
    // Braille ASCII, indexed by the dot pattern.
    static const char* const pairs[64][2] = {
        {"", " "}, {"1", "A"}, {"12", "B"}, {"14", "C"}, {"145", "D"}, {"15", "E"},
        {"124", "F"}, {"1245", "G"}, {"125", "H"}, {"24", "I"}, {"245", "J"}, {"13", "K"},
        {"123", "L"}, {"134", "M"}, {"1345", "N"}, {"135", "O"}, {"1234", "P"},
        {"12345", "Q"}, {"1235", "R"}, {"234", "S"}, {"2345", "T"}, {"136", "U"},
        {"1236", "V"}, {"2456", "W"}, {"1346", "X"}, {"13456", "Y"}, {"1356", "Z"},
        {"2346", "!"}, {"5", "\""}, {"3456", "#"}, {"1246", "$"}, {"146", "%"},
        {"12346", "&"}, {"3", "'"}, {"12356", "("}, {"23456", ")"}, {"16", "*"},
        {"346", "+"}, {"6", ","}, {"36", "-"}, {"46", "."}, {"34", "/"}, {"356", "0"},
        {"2", "1"}, {"23", "2"}, {"25", "3"}, {"256", "4"}, {"26", "5"}, {"235", "6"},
        {"2356", "7"}, {"236", "8"}, {"35", "9"}, {"156", ":"}, {"56", ";"}, {"126", "<"},
        {"123456", "="}, {"345", ">"}, {"1456", "?"}, {"4", "@"}, {"246", "["},
        {"1256", "\\"}, {"12456", "]"}, {"45", "^"}, {"456", "_"}};
    static const std::string table = [] {
        std::string t(64, ' ');
        for (auto& p : pairs) t[dots(p[0])] = p[1][0];
        return t;
    }();
    std::string s;
    s.reserve(cells.size());
    for (uint8_t c : cells) s.push_back(table[c & 63]);
    return s;
}

std::string to_unicode_braille(const std::vector<uint8_t>& cells) {
    std::string s;
    s.reserve(cells.size() * 3);
    for (uint8_t c : cells) {
        char32_t u = 0x2800 + (c & 63);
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
