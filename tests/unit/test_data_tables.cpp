// The data tables as the build writes them beside kiv: their format, and
// that they hold the readings of standard Japanese kana braille.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "render/render.h"
#include "support/test_support.h"

namespace {

// The lines of a table file; every line must end in CR LF.
std::vector<std::string> table_lines(const std::string& name) {
    std::string bytes = read_file(build_dir() + name);
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find("\r\n", start);
        // What remains has no line end, so the loop records a failure and drops the tail.
        // ADD_FAILURE does not stop the test, and the caller still gets the complete lines read so
        // far.
        if (end == std::string::npos) {
            ADD_FAILURE() << name << ": last line without CR LF";
            break;
        }
        std::string line = bytes.substr(start, end - start);
        // The search above stops at the first CR LF pair, so a CR or LF left inside the line
        // stands alone.
        if (line.find('\n') != std::string::npos || line.find('\r') != std::string::npos)
            ADD_FAILURE() << name << ": stray line end in " << line;
        lines.push_back(line);
        start = end + 2;
    }
    EXPECT_FALSE(lines.empty()) << name;
    return lines;
}

// These are the CP932 lead-byte ranges; the gap from 0xA0 to 0xDF holds the single-byte half-width
// katakana. The parameter is unsigned because a plain char may be negative for such bytes and
// would then fail every comparison, hence the casts at the callers.
bool lead_byte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
bool trail_byte(unsigned char c) { return c >= 0x40 && c <= 0xFC && c != 0x7F; }

// True when s is a whole number of double-byte characters.
bool double_byte_text(const std::string& s) {
    // Empty text counts as a failure, so an empty key or value half is reported and not passed
    // over.
    if (s.empty() || s.size() % 2 != 0) return false;
    for (size_t i = 0; i < s.size(); i += 2) {
        if (!lead_byte(static_cast<unsigned char>(s[i])) ||
            !trail_byte(static_cast<unsigned char>(s[i + 1])))
            return false;
    }
    return true;
}

// Cuts the text into pairs of bytes without looking at them, so it must hold double-byte
// characters only: one single-byte character would shift every later pair. An odd last byte is
// dropped.
std::vector<std::string> glyphs_of(const char* text) {
    std::vector<std::string> out;
    for (size_t i = 0; text[i] && text[i + 1]; i += 2) out.emplace_back(text + i, 2);
    return out;
}

// Dots ("1245", "0" for the blank cell) to the six-character pattern.
std::string pattern_of(const std::string& dots) {
    std::string p = "000000";
    // The blank must leave here, since '0' - '1' is negative and would become a huge index below.
    if (dots == "0") return p;
    // Dot d sets position d - 1, so "1245" gives "110110". Only the digits 1 to 6 fit; braille_of
    // checks its cells before calling, and the other callers pass literals.
    for (char d : dots) p[static_cast<size_t>(d - '1')] = '1';
    return p;
}

// One line of the cell table without its pattern: the braille character is a single byte, the
// glyph two bytes.
struct Cell {
    char braille;
    std::string glyph;
};

// The cell table by dot pattern.
std::map<std::string, Cell> read_cells() {
    std::map<std::string, Cell> cells;
    for (const std::string& line : table_lines("celmap.dat")) {
        EXPECT_EQ(line.size(), 9u) << line;
        // A line is six pattern digits, one braille character and a two-byte glyph, 9 bytes in
        // all. Any other length is skipped because the fixed offsets below would be wrong or out
        // of range.
        if (line.size() != 9) continue;
        // A repeated pattern overwrites the earlier cell silently; CellTableHoldsEveryCellOnce is
        // the test that notices it.
        cells[line.substr(0, 6)] = Cell{line[6], line.substr(7, 2)};
    }
    return cells;
}

// The key is CP932 text and the value its dot numbers, as in key "０" with value "3456.245".
struct ImportLine {
    std::string key;
    std::string value;
};

// The import table's lines, split at the first '=' that stands at an even
// offset of 2 or more.
std::vector<ImportLine> read_import() {
    std::vector<ImportLine> out;
    for (const std::string& line : table_lines("zen2num.dat")) {
        size_t eq = std::string::npos;
        // Steps by whole double-byte characters and starts at 2, so that the key has at least one.
        // An '=' at offset 0 or at an odd offset does not split the line.
        for (size_t i = 2; i < line.size(); i += 2) {
            if (line[i] == '=') {
                eq = i;
                break;
            }
        }
        EXPECT_NE(eq, std::string::npos) << "no key: " << line;
        if (eq == std::string::npos) continue;
        out.push_back({line.substr(0, eq), line.substr(eq + 1)});
    }
    return out;
}

// The braille characters of a dot-number value whose cells are separated
// by '.', each written with its dots rising or as 0; "" for a value of any
// other form.
std::string braille_of(const std::map<std::string, Cell>& cells, const std::string& value) {
    // For "3456.245" the cells are "3456" and "245", their patterns "001111" and "010110", and the
    // result "#J". A valid value has at least one cell, so "" can only mean failure.
    std::string braille;
    size_t start = 0;
    for (;;) {
        size_t dot = value.find('.', start);
        std::string cell = value.substr(start, dot == std::string::npos ? dot : dot - start);
        bool rising = !cell.empty();
        for (size_t i = 0; i < cell.size(); ++i) {
            // Each digit must be greater than the one before, which refuses "21" as well as "11"
            // and leaves every cell a single spelling. An empty cell, as in "1..2" or after a
            // final '.', is refused too.
            if (cell[i] < '1' || cell[i] > '6' || (i > 0 && cell[i] <= cell[i - 1])) rising = false;
        }
        if (!rising && cell != "0") return "";
        auto found = cells.find(pattern_of(cell));
        if (found == cells.end()) return "";
        braille += found->second.braille;
        if (dot == std::string::npos) return braille;
        start = dot + 1;
    }
}

// HIRAGANA and KATAKANA run in parallel: the same index must name the same sound in both, since
// ImportedKanaReadBackAsTheirText compares them by position. A kana added to one needs its partner
// at the same place in the other. The _cp932 suffix applies to the joined literal, not just to its
// last piece.
const char* const HIRAGANA =
    "ぁあぃいぅうぇえぉおかがきぎくぐけげこごさざしじすずせぜそぞただちぢっつづてでとどなにぬねの"
    "はばぱひびぴふぶぷへべぺほぼぽまみむめもゃやゅゆょよらりるれろゎわゐゑをん"_cp932;
const char* const KATAKANA =
    "ァアィイゥウェエォオカガキギクグケゲコゴサザシジスズセゼソゾタダチヂッツヅテデトドナニヌネノ"
    "ハバパヒビピフブプヘベペホボポマミムメモャヤュユョヨラリルレロヮワヰヱヲン"_cp932;
// Small kana that are read as their full-size kana.
const char* const SMALL_KANA = "ぁぃぅぇぉゃゅょゎ"_cp932;

bool is_small(const std::string& glyph) {
    for (const std::string& g : glyphs_of(SMALL_KANA))
        if (g == glyph) return true;
    return false;
}

}  // namespace

TEST(DataTables, CellTableHoldsEveryCellOnce) {
    std::vector<std::string> lines = table_lines("celmap.dat");
    // With 64 lines, a set of 64 values further down proves that nothing repeats. Six digits of 0
    // or 1 allow just 64 patterns, and 0x20 to 0x5F is 64 characters, so each possible one occurs
    // exactly once.
    EXPECT_EQ(lines.size(), 64u);
    std::set<std::string> patterns, glyphs;
    std::set<char> characters;
    for (const std::string& line : lines) {
        ASSERT_EQ(line.size(), 9u) << line;
        std::string pattern = line.substr(0, 6);
        EXPECT_EQ(pattern.find_first_not_of("01"), std::string::npos) << line;
        EXPECT_GE(line[6], 0x20) << line;
        EXPECT_LE(line[6], 0x5F) << line;
        EXPECT_TRUE(double_byte_text(line.substr(7))) << line;
        patterns.insert(pattern);
        characters.insert(line[6]);
        glyphs.insert(line.substr(7));
    }
    EXPECT_EQ(patterns.size(), 64u);
    EXPECT_EQ(characters.size(), 64u);
    EXPECT_EQ(glyphs.size(), 64u);
}

TEST(DataTables, CellTableFollowsBrailleAsciiAndKana) {
    std::map<std::string, Cell> cells = read_cells();
    // Braille ASCII, from space to '_'.
    const char* ascii_dots[64] = {
        "0",    "2346",  "5",     "3456",  "1246",  "146",  "12346", "3",    "12356", "23456",
        "16",   "346",   "6",     "36",    "46",    "34",   "356",   "2",    "23",    "25",
        "256",  "26",    "235",   "2356",  "236",   "35",   "156",   "56",   "126",   "123456",
        "345",  "1456",  "4",     "1",     "12",    "14",   "145",   "15",   "124",   "1245",
        "125",  "24",    "245",   "13",    "123",   "134",  "1345",  "135",  "1234",  "12345",
        "1235", "234",   "2345",  "136",   "1236",  "2456", "1346",  "13456", "1356", "246",
        "1256", "12456", "45",    "456"};
    for (int i = 0; i < 64; ++i) {
        // The index in ascii_dots is the distance from the space: entry 33 is "1", which must
        // belong to 0x41, 'A'.
        char expected = static_cast<char>(0x20 + i);
        // Indexing the map with an absent pattern adds an empty Cell, whose braille is 0 and whose
        // glyph is "", so a missing line shows up as a failed comparison.
        EXPECT_EQ(cells[pattern_of(ascii_dots[i])].braille, expected) << ascii_dots[i];
    }

    // Every kana cell shows its kana.
    const struct {
        const char* kana;
        const char* dots;
    } kana[] = {
        {"あ"_cp932, "1"},     {"い"_cp932, "12"},    {"う"_cp932, "14"},    {"え"_cp932, "124"},    {"お"_cp932, "24"},
        {"か"_cp932, "16"},    {"き"_cp932, "126"},   {"く"_cp932, "146"},   {"け"_cp932, "1246"},   {"こ"_cp932, "246"},
        {"さ"_cp932, "156"},   {"し"_cp932, "1256"},  {"す"_cp932, "1456"},  {"せ"_cp932, "12456"},  {"そ"_cp932, "2456"},
        {"た"_cp932, "135"},   {"ち"_cp932, "1235"},  {"つ"_cp932, "1345"},  {"て"_cp932, "12345"},  {"と"_cp932, "2345"},
        {"な"_cp932, "13"},    {"に"_cp932, "123"},   {"ぬ"_cp932, "134"},   {"ね"_cp932, "1234"},   {"の"_cp932, "234"},
        {"は"_cp932, "136"},   {"ひ"_cp932, "1236"},  {"ふ"_cp932, "1346"},  {"へ"_cp932, "12346"},  {"ほ"_cp932, "2346"},
        {"ま"_cp932, "1356"},  {"み"_cp932, "12356"}, {"む"_cp932, "13456"}, {"め"_cp932, "123456"}, {"も"_cp932, "23456"},
        {"や"_cp932, "34"},    {"ゆ"_cp932, "346"},   {"よ"_cp932, "345"},   {"ら"_cp932, "15"},     {"り"_cp932, "125"},
        {"る"_cp932, "145"},   {"れ"_cp932, "1245"},  {"ろ"_cp932, "245"},   {"わ"_cp932, "3"},      {"ゐ"_cp932, "23"},
        {"ゑ"_cp932, "235"},   {"を"_cp932, "35"},    {"ん"_cp932, "356"},   {"っ"_cp932, "2"},      {"ー"_cp932, "25"},
        // Prefixes, indicators and signs.
        {"　"_cp932, "0"},     {"五"_cp932, "5"},     {"六"_cp932, "6"},     {"四"_cp932, "4"},      {"濁"_cp932, "45"},
        {"半"_cp932, "46"},    {"数"_cp932, "3456"},  {"外"_cp932, "56"},    {"引"_cp932, "236"},    {"「"_cp932, "36"},
        {"（"_cp932, "2356"},  {"。"_cp932, "256"},   {"？"_cp932, "26"},
    };
    for (const auto& k : kana) EXPECT_EQ(cells[pattern_of(k.dots)].glyph, k.kana) << k.dots;
}

TEST(DataTables, SubstitutionLinesAreTwoCellReadings) {
    std::map<std::string, Cell> cells = read_cells();
    std::set<std::string> cell_glyphs;
    for (const auto& c : cells) cell_glyphs.insert(c.second.glyph);
    // The glyphs of the cells that may open a two-cell reading; each key must begin with one of
    // them.
    const std::set<std::string> prefixes = {"五"_cp932, "六"_cp932, "四"_cp932, "濁"_cp932, "半"_cp932};

    std::vector<std::string> lines = table_lines("zen2zen.dat");
    EXPECT_EQ(lines.size(), 62u);  // 21 voiced, 5 semi-voiced, 21 + 12 + 3 contracted
    std::set<std::string> keys;
    // Every two bytes that can stand at an even offset of a rendered line.
    std::set<std::string> units(cell_glyphs);
    for (const std::string& g : glyphs_of(FULL_WIDTH_TABLE)) units.insert(g);
    for (const std::string& line : lines) {
        // A line is a four-byte key, '=' and a four-byte value. ASSERT is used because the fixed
        // offsets below depend on this.
        ASSERT_EQ(line.size(), 9u) << line;
        ASSERT_EQ(line[4], '=') << line;
        std::string key = line.substr(0, 4), value = line.substr(5);
        EXPECT_TRUE(keys.insert(key).second) << "key twice: " << line;
        EXPECT_NE(key, value);
        EXPECT_EQ(prefixes.count(key.substr(0, 2)), 1u) << line;
        EXPECT_EQ(cell_glyphs.count(key.substr(2)), 1u) << line;
        // A reading of one glyph is padded in front with two ASCII spaces, which keeps the value
        // as long as its key. Only the second half is checked here, because a space is no lead
        // byte.
        if (value.compare(0, 2, "  ") == 0) {
            EXPECT_TRUE(double_byte_text(value.substr(2))) << line;
        } else {
            EXPECT_TRUE(double_byte_text(value)) << line;
        }
        // No entry acts on what another one wrote.
        EXPECT_EQ(prefixes.count(value.substr(0, 2)), 0u) << line;
        EXPECT_EQ(prefixes.count(value.substr(2)), 0u) << line;
        // Values are units too, the pair of spaces included, because a replaced reading stands in
        // the line beside glyphs not yet examined.
        units.insert(value.substr(0, 2));
        units.insert(value.substr(2));
    }
    // No key can be found straddling the glyphs of a rendered line.
    std::set<unsigned char> leads, trails;
    for (const std::string& u : units) {
        leads.insert(static_cast<unsigned char>(u[0]));
        trails.insert(static_cast<unsigned char>(u[1]));
    }
    for (const std::string& key : keys) {
        // At an odd offset the four key bytes would cover the second byte of one unit, a whole
        // unit and the first byte of a third. The key is at risk only if all three parts can
        // occur.
        bool straddles = trails.count(static_cast<unsigned char>(key[0])) &&
                         units.count(key.substr(1, 2)) &&
                         leads.count(static_cast<unsigned char>(key[3]));
        EXPECT_FALSE(straddles) << key;
    }
}

TEST(DataTables, ImportKeysAreWholeCharactersInUsableOrder) {
    std::vector<ImportLine> lines = read_import();
    std::map<std::string, Cell> cells = read_cells();
    for (size_t i = 0; i < lines.size(); ++i) {
        const ImportLine& l = lines[i];
        EXPECT_TRUE(double_byte_text(l.key)) << l.key;
        EXPECT_FALSE(braille_of(cells, l.value).empty()) << l.key << "=" << l.value;
        // A key that begins with an earlier key would never be reached.
        for (size_t j = 0; j < i; ++j) {
            // Zero means that the later key starts with the earlier one or equals it, so
            // duplicates fail as well. A longer key must therefore come first: "きゃ" before "き".
            EXPECT_NE(l.key.compare(0, lines[j].key.size(), lines[j].key), 0)
                << lines[j].key << " hides " << l.key;
        }
    }
}

TEST(DataTables, ImportedKanaReadBackAsTheirText) {
    std::vector<ImportLine> lines = read_import();
    std::map<std::string, Cell> cells = read_cells();
    std::map<std::string, std::string> value_of;
    // emplace keeps the first value of a repeated key.
    for (const ImportLine& l : lines) value_of.emplace(l.key, l.value);

    TestEditor t;
    // Takes a key through the import value to braille characters and has text_sequence render
    // them; the text is then read from render_line. A missing key would be added to value_of with
    // an empty value, so the kana loop asserts that the key exists before it reads back.
    auto read_back = [&](const std::string& key) {
        std::string braille = braille_of(cells, value_of[key]);
        text_sequence(t.st.tables, t.st.session, braille.c_str());
        return std::string(t.st.session.render_line);
    };

    std::vector<std::string> hiragana = glyphs_of(HIRAGANA), katakana = glyphs_of(KATAKANA);
    ASSERT_EQ(hiragana.size(), katakana.size());
    for (size_t i = 0; i < hiragana.size(); ++i) {
        const std::string& h = hiragana[i];
        ASSERT_EQ(value_of.count(h), 1u) << h;
        ASSERT_EQ(value_of.count(katakana[i]), 1u) << katakana[i];
        EXPECT_EQ(value_of[katakana[i]], value_of[h]) << katakana[i];
        // Small kana share the cells of their full-size kana and so cannot come back as
        // themselves. "っ" is not in SMALL_KANA, as it has its own cell, dot 2. Katakana are
        // compared by value only, because the cells render as hiragana.
        if (!is_small(h)) {
            EXPECT_EQ(read_back(h), h);
        }
    }
    EXPECT_EQ(read_back("ヴ"_cp932), "ヴ"_cp932);
    for (const char* k : {"ヵ"_cp932, "ヶ"_cp932, "ー"_cp932}) EXPECT_EQ(value_of.count(k), 1u) << k;

    // Contracted sounds, hiragana and katakana alike.
    int contracted = 0;
    for (const ImportLine& l : lines) {
        // Four bytes are two characters, which is how the contracted sounds are told from the
        // single ones.
        if (l.key.size() != 4) continue;
        ++contracted;
        // In CP932 hiragana have the lead byte 0x82 and katakana 0x83. Only the hiragana keys can
        // read back as their own text; the katakana ones are just counted.
        if (static_cast<unsigned char>(l.key[0]) == 0x82) {
            EXPECT_EQ(read_back(l.key), l.key);
        }
    }
    EXPECT_EQ(contracted, 72);  // 36 hiragana, 36 katakana

    // Punctuation with its spacing, the space, digits and letters.
    const struct {
        const char* key;
        const char* value;
    } signs[] = {
        {"。"_cp932, "256.0.0"}, {"、"_cp932, "56.0"},  {"？"_cp932, "26.0"}, {"！"_cp932, "235.0"},
        {"・"_cp932, "5"},       {"「"_cp932, "36"},    {"」"_cp932, "36"},   {"『"_cp932, "56.36"},
        {"』"_cp932, "36.23"},   {"（"_cp932, "2356"},  {"）"_cp932, "2356"}, {"　"_cp932, "0"},
        {"１"_cp932, "3456.1"},  {"０"_cp932, "3456.245"}, {"ａ"_cp932, "56.1"}, {"Ａ"_cp932, "56.6.1"},
    };
    for (const auto& s : signs) EXPECT_EQ(value_of[s.key], s.value) << s.key;
    std::vector<std::string> full_width = glyphs_of(FULL_WIDTH_TABLE);
    // FULL_WIDTH_TABLE starts with the ten digits and goes on with the letters from index 10. The
    // indicator cells keep their own glyphs in the rendering, so "１", stored as 3456.1, reads back
    // as "数１".
    for (int i = 0; i < 10; ++i) EXPECT_EQ(read_back(full_width[i]), "数"_cp932 + full_width[i]);
    const char* const lower = "ａｂｃｄｅｆｇｈｉｊｋｌｍｎｏｐｑｒｓｔｕｖｗｘｙｚ"_cp932;
    std::vector<std::string> small_letters = glyphs_of(lower);
    for (int i = 0; i < 26; ++i) {
        // Both cases render with the same letter glyph and differ only in the prefix: "ａ" is 56.1
        // and gives "外Ａ", while "Ａ" is 56.6.1 and gives "外六Ａ".
        EXPECT_EQ(read_back(small_letters[static_cast<size_t>(i)]), "外"_cp932 + full_width[10 + i]);
        EXPECT_EQ(read_back(full_width[10 + i]), "外六"_cp932 + full_width[10 + i]);
    }
}
