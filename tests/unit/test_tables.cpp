// The tables in memory against a search of the table files from their
// first line, on tables made to be hard: patterns and characters that stand
// on several lines, a character without a line, entries whose value is
// their key, keys that match across two glyphs, lines longer than the read
// limit.  Every lookup must give what the search of the file gives.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "exchange/exchange.h"
#include "input/input.h"
#include "render/render.h"
#include "app/editor.h"
#include "state/tables.h"
#include "support/conversion_references.h"
#include "support/test_support.h"

namespace {

// The lines of a text as a reader with the given limit takes them.
std::vector<std::string> lines_of(const std::string& bytes, int limit) {
    StreamSet streams;
    bool given = false;
    TextStream* f = streams.open_filtered([&](std::string& out) {
        if (given) return 0;
        out = bytes;
        given = true;
        return 1;
    });
    std::vector<std::string> lines;
    std::vector<char> buf(static_cast<size_t>(limit));
    while (f && f->gets(buf.data(), limit)) lines.emplace_back(buf.data());
    return lines;
}

// A text-mode file's bytes: every newline is CR LF.
std::string with_crlf(const std::string& text) {
    std::string bytes;
    for (char c : text) {
        if (c == '\n') bytes += '\r';
        bytes += c;
    }
    return bytes;
}

// An editor whose table files are written by the test; the cell table is
// the shipped one unless given.
struct TableFiles : TestEditor {
    TableFiles(const std::string& cells, const std::string& substitutions,
               const std::string& imports)
        : TestEditor(false) {
        write_file(dir.file("celmap.dat"), cells.empty() ? read_file(build_dir() + "celmap.dat") : cells);
        write_file(dir.file("zen2zen.dat"), substitutions);
        write_file(dir.file("zen2num.dat"), imports);
        if (!open_tables(st)) ADD_FAILURE() << "cell table not opened";
    }
    std::vector<std::string> file(const char* name) {
        return lines_of(read_file(dir.file(name)), TABLE_LINE_SIZE);
    }
};

// A random text made of the given pieces.
struct Pieces {
    std::vector<std::string> pieces;
    std::mt19937 random{20240601};
    std::string text(size_t most) {
        std::string t;
        size_t n = random() % (most + 1);
        for (size_t i = 0; i < n; ++i) t += pieces[random() % pieces.size()];
        return t;
    }
};

const char* const TRICKY_CELLS =
    "# a comment line: its byte 6 is a character too\r\n"
    "100000Aあ\r\n"
    "100000Xア\r\n"  // the pattern again
    "110000Aイ\r\n"  // the character again
    "010000\r\n"     // no character
    "011000B\r\n"    // no glyph
    "10x000Cう\n"    // no pattern; LF alone
    "000000 　\r\n"
    "111111#数\r\n"
    "100100;外\r\n"_cp932;

// Read in two pieces, each judged as a line: the second begins "110011E".
// The table then ends in a line without line end whose glyph is one byte.
std::string tricky_cells() { return TRICKY_CELLS + std::string(255, '0') + "110011Eお\r\n001100Fx"_cp932; }

}  // namespace

TEST(TablesInMemory, CellLookupsGiveTheFirstLineOfTheFile) {
    TableFiles t(tricky_cells(), "", "");
    std::vector<std::string> lines = t.file("celmap.dat");
    ASSERT_GT(lines.size(), 11u);

    for (int p = 0; p < 64; ++p) {
        char pattern[7];
        for (int i = 0; i < 6; ++i) pattern[i] = (p >> (5 - i)) & 1 ? '1' : '0';
        pattern[6] = '\0';
        const std::string* expected = nullptr;
        for (const std::string& line : lines) {
            if (line.size() >= 6 && line.compare(0, 6, pattern) == 0) {
                expected = &line;
                break;
            }
        }
        const char* found = cell_line_by_pattern(t.st.tables.cells, pattern);
        SCOPED_TRACE(pattern);
        ASSERT_EQ(found != nullptr, expected != nullptr);
        if (found) {
            EXPECT_EQ(found, *expected);
        }
    }
    for (int c = 1; c < 256; ++c) {
        const std::string* expected = nullptr;
        for (const std::string& line : lines) {
            if (line.size() > 6 && static_cast<unsigned char>(line[6]) == c) {
                expected = &line;
                break;
            }
        }
        const char* found = cell_line_by_char(t.st, static_cast<unsigned char>(c));
        SCOPED_TRACE(c);
        ASSERT_EQ(found != nullptr, expected != nullptr);
        if (found) {
            EXPECT_EQ(found, *expected);
        }
    }
    // The cases that make the table hard, spelled out.
    EXPECT_STREQ(cell_line_by_pattern(t.st.tables.cells, "100000"), "100000Aあ\n"_cp932);
    EXPECT_STREQ(cell_line_by_char(t.st, 'A'), "100000Aあ\n"_cp932);
    EXPECT_STREQ(cell_line_by_char(t.st, 'm'), lines[0].c_str());
    EXPECT_STREQ(cell_line_by_pattern(t.st.tables.cells, "110011"), "110011Eお\n"_cp932);
    EXPECT_EQ(cell_line_by_char(t.st, 'Z'), nullptr);
}

TEST(TablesInMemory, RenderingEqualsAGlyphSearchPerCharacter) {
    TableFiles t(tricky_cells(), "", "");
    std::vector<std::string> lines = t.file("celmap.dat");
    // Every character is looked up from the first line; the first that the
    // table lacks ends the line.
    auto reference = [&](const std::string& braille, std::string& kana) {
        std::string display;
        kana.clear();
        for (char c : braille) {
            const std::string* entry = nullptr;
            for (const std::string& line : lines) {
                if (line.size() > 6 && line[6] == c) {
                    entry = &line;
                    break;
                }
            }
            if (!entry) break;
            kana = entry->substr(7, 2);  // bytes 7 and 8, as far as the line goes
            display += kana;
        }
        return display;
    };
    Pieces braille{{"A", "B", "C", "D", "E", "X", "Z", " ", "#", ";", "m", "\xff"}};
    for (int i = 0; i < 500; ++i) {
        std::string line = braille.text(40);
        SCOPED_TRACE(line);
        render_line_kana(t.st.tables, t.st.session, line.c_str());
        std::string kana;
        EXPECT_EQ(t.st.session.display_line, reference(line, kana));
        EXPECT_EQ(t.st.session.cell_kana, kana);
    }
    render_line_kana(t.st.tables, t.st.session, "ABZA");
    EXPECT_STREQ(t.st.session.display_line, "あ\n"_cp932) << "'Z' has no line and cuts the line";
    render_line_kana(t.st.tables, t.st.session, "AF");
    EXPECT_STREQ(t.st.session.display_line, "あx"_cp932);
}

namespace {

const char* const TRICKY_SUBSTITUTIONS =
    "五か=  が\r\n"
    "か  =五か\r\n"    // brings back the key of the entries around it
    "五か=  ば\r\n"    // the key again: acts only on what the entry before made
    "xyzw=xyzw\r\n"    // value equals key: no entry
    "bcde=WXYZ\r\n"    // an ASCII key, found at any byte
    "\xa0\x82\xa2\x82=ABCD\r\n"  // straddles あ and い: the second half of one, the first of the other
    "あい=うえ\r\n"
    "うえ=おか\r\n"    // works on the result of the entry before
    "baaa=abaa\r\n"    // pushes a 'b' along, many times
    "too=short\r\n"
    "五か==  が\r\n"   // ten bytes: no entry
    "五か+  が\r\n"    // no '=' as fifth byte
    "ab\rd=wxyz\r\n"_cp932;  // a CR inside a line is a byte like any other

std::string long_substitution_line() {
    // Read in two pieces: the second, "qqqq=rrrr", is an entry of its own.
    return std::string(255, '-') + "qqqq=rrrr\r\n";
}

// The entries, found by reading the file line by line the way the editor
// reads its substitution table.
std::vector<std::pair<std::string, std::string>> entries_of(const std::vector<std::string>& lines) {
    std::vector<std::pair<std::string, std::string>> entries;
    for (std::string line : lines) {
        size_t nl = line.find('\n');
        if (nl != std::string::npos) line.erase(nl);
        if (line.size() != 9 || line[4] != '=') continue;
        if (line.compare(0, 4, line, 5, 4) == 0) continue;
        entries.emplace_back(line.substr(0, 4), line.substr(5, 4));
    }
    return entries;
}

}  // namespace

TEST(TablesInMemory, SubstitutionsEqualTheTableReadInFileOrder) {
    TableFiles t("", TRICKY_SUBSTITUTIONS + long_substitution_line(), "");
    auto entries = entries_of(t.file("zen2zen.dat"));
    ASSERT_EQ(entries.size(), 10u);

    // Replace-all mode: every entry in file order, each occurrence from the
    // start again, on the result of the entries before.
    auto replace_all = [&](std::string target) {
        if (target.size() < 4) return target;
        for (const auto& e : entries) {
            int guard = 0;
            for (size_t at; (at = target.find(e.first)) != std::string::npos;) {
                target.replace(at, 4, e.second);
                if (++guard > 100000) return std::string("(does not end)");
            }
        }
        return target;
    };
    Pieces glyphs{{"五"_cp932, "か"_cp932, "  ", " ", "あ"_cp932, "い"_cp932, "う"_cp932, "え"_cp932, "お"_cp932, "b", "a", "c", "d", "e",
                   "x", "y", "z", "w", "q", "r", "\r", "\xa0", "\x82"}};
    for (int i = 0; i < 3000; ++i) {
        std::string line = glyphs.text(24);
        SCOPED_TRACE(line);
        copy_text(t.st.session.render_line, DISPLAY_LINE_SIZE, line.c_str());
        t.st.session.voicing_pending = 0;
        apply_substitutions(t.st.tables, t.st.session);
        ASSERT_EQ(t.st.session.render_line, replace_all(line));
    }
    // A glyph pushed along a long line: more replacements than a short
    // run takes, and the result of the plain loop still.
    std::string pushed = "b" + std::string(300, 'a');
    copy_text(t.st.session.render_line, DISPLAY_LINE_SIZE, pushed.c_str());
    apply_substitutions(t.st.tables, t.st.session);
    EXPECT_EQ(t.st.session.render_line, replace_all(pushed));

    // Single mode: the first entry whose key is the voicing key.
    auto single = [&](std::string key) {
        for (const auto& e : entries) {
            if (key == e.first) return e.second;
        }
        return key;
    };
    for (const std::string& a : glyphs.pieces) {
        for (const std::string& b : glyphs.pieces) {
            std::string key = a + b;
            if (key.size() != 4) continue;
            SCOPED_TRACE(key);
            std::strcpy(t.st.session.voicing_key, key.c_str());
            t.st.session.voicing_pending = 1;
            apply_substitutions(t.st.tables, t.st.session);
            EXPECT_EQ(t.st.session.voicing_key, single(key));
        }
    }

    // The cases that make the table hard, spelled out.
    struct Case {
        const char* before;
        const char* after;
    } cases[] = {
        {"か  か  "_cp932, "  ば  ば"_cp932},     // brought back, then replaced by the later entry
        {"xyzwxbcde", "xyzwxWXYZ"},  // xyzw has no entry; bcde found at an odd byte
        {"あい"_cp932, "おか"_cp932},
        {"あいい"_cp932, "\x82" "ABCD" "\xa2"},  // the straddling key
        {"bbbaaaaaaaaaaaaa", "aaaaaaabaabaabaa"},
        {"qqqqq", "rrrrq"},
    };
    for (const Case& c : cases) {
        copy_text(t.st.session.render_line, DISPLAY_LINE_SIZE, c.before);
        t.st.session.voicing_pending = 0;
        apply_substitutions(t.st.tables, t.st.session);
        EXPECT_STREQ(t.st.session.render_line, c.after) << c.before;
    }
}

TEST(TablesInMemory, SubstitutionsOfALargeTableEqualTheFileOrder) {
    // Entries made of three letters, many with keys that other entries'
    // values make: a table of more than a hundred entries.
    std::mt19937 random(7);
    std::string table;
    for (int i = 0; i < 150; ++i) {
        std::string line(9, '=');
        for (int k : {0, 1, 2, 3, 5, 6, 7, 8}) line[k] = "abc"[random() % 3];
        table += line + "\r\n";
    }
    TableFiles t("", table, "");
    auto entries = entries_of(t.file("zen2zen.dat"));
    ASSERT_GT(entries.size(), 128u);
    Pieces letters{{"a", "b", "c", "d"}};
    int compared = 0;
    for (int i = 0; i < 2000; ++i) {
        std::string line = letters.text(30), target = line;
        bool ends = true;
        for (const auto& e : entries) {
            int guard = 0;
            for (size_t at; ends && (at = target.find(e.first)) != std::string::npos;) {
                target.replace(at, 4, e.second);
                ends = ++guard < 10000;
            }
        }
        if (!ends) continue;  // such a line has no result of its own
        SCOPED_TRACE(line);
        copy_text(t.st.session.render_line, DISPLAY_LINE_SIZE, line.c_str());
        t.st.session.voicing_pending = 0;
        apply_substitutions(t.st.tables, t.st.session);
        ASSERT_EQ(t.st.session.render_line, target);
        ++compared;
    }
    EXPECT_GT(compared, 1000);
}

namespace {

// Cells with the indicators and the double quote.  A glyph takes bytes 7
// and 8 of its line, newline included: only the last line, which has no
// line end, gives a glyph of one byte, after which glyphs stand at odd
// offsets.
const char* const SEQUENCE_CELLS =
    "100000Aあ\r\n"
    "110000Bい\r\n"
    "100100Cう\r\n"
    "011000Jjk\r\n"
    "011100Dab\r\n"
    "000001;外\r\n"
    "001111#数\r\n"
    "011001\"・\r\n"
    "0110118  \r\n"
    "0010110ー\r\n"
    "0000101ｱｲ\r\n"
    "000000 　\r\n"
    "101000F「\r\n"
    "101100G（\r\n"
    "101110Ha\x81\r\n"  // the brackets' first byte second
    "101111I\x75q\r\n"  // and the second byte of 「 first: H I holds 「
    "111000K s\r\n"     // a space
    "010000,x"_cp932;

// Keys inside a glyph, over glyphs that the context rules write, and over
// bytes that only a replacement brings.
const char* const SEQUENCE_SUBSTITUTIONS =
    "bxab=QQQQ\r\n"
    "\xa2x\x82\xa0=WXYZ\r\n"
    "外Ａ=ab  \r\n"
    "QQab=zz  \r\n"
    "数１=Ｂ外\r\n"
    "ー  =  ー\r\n"
    "うう=「「\r\n"_cp932;   // brackets that only a replacement brings

// A value that brings the second byte of 「 behind the first byte of 　,
// which alone begins no bracket.
const char SECOND_BYTE_SUBSTITUTION[] = "\x40\x82\xa0\x82=uxyz\r\n";

// The same with a key that begins like a full-width digit.
std::string full_width_keys() { return "１２=ＺＺ\r\n"_cp932 + std::string(SEQUENCE_SUBSTITUTIONS); }

}  // namespace

// The display and text sequences on tables made to be hard: a key inside a
// glyph, keys over glyphs that the context rules write and keys that only a
// replacement brings, brackets and spaces that values bring, full-width
// digits written over glyphs of other lengths, end marks after a cut.
TEST(TablesInMemory, SequencesOnHardTables) {
    struct Case {
        const char* braille;
        const char* text;   // the text sequence
        const char* shown;  // the display sequence
    };
    struct Tables {
        std::string cells, substitutions;
        std::vector<Case> cases;
    };
    const Tables tables[] = {
        {"", read_file(build_dir() + "zen2zen.dat"),
            {
                {"B,A", "い六あ"_cp932, "い六あ"_cp932},
                {"D,DD", "る六るる"_cp932, "る六るる"_cp932},
                {",#ABA", "六数１２１"_cp932, "六数１２１"_cp932},
                {"A\"\x01Z\"", "あ五"_cp932, "あ五"_cp932},
                {"A;\x01;", "あ外"_cp932, "あ外"_cp932},
                {"\"", "・"_cp932, "中"_cp932},
                {";", "、"_cp932, "点"_cp932},
                {"FHIFHI", "えりおえりお"_cp932, "えりおえりお"_cp932},
                {"CCACC", "ううあうう"_cp932, "ううあうう"_cp932},
                {"K8K", "な引Ｋ"_cp932, "な引Ｋ"_cp932},
                {" AA AA", "　ああ　ああ"_cp932, "　ああ　ああ"_cp932},
                {" AA AA AA", "　ああ　ああ　ああ"_cp932, "　ああ　ああ　ああ"_cp932},
                {"8AB0A", "引ＡＢんあ"_cp932, "引ＡＢんあ"_cp932},
                {"\"*", "が"_cp932, "  が"_cp932},
                {";A,B", "外Ａ六Ｂ"_cp932, "外Ａ六Ｂ"_cp932},
                {"HIHHI", "りおりりお"_cp932, "りおりりお"_cp932},
            }},
        {SEQUENCE_CELLS, SEQUENCE_SUBSTITUTIONS,
            {
                {"B,A", "８XYZ"_cp932, "８XYZ"_cp932},
                {"D,DD", "aQQzz", "aQQzz  "},
                {",#ABA", "x\x90\x94\x82\x82P\x82Q\xa0", "x\x90\x94\x82\x82P\x82Q\xa0"},
                {"A\"\x01Z\"", "あ・"_cp932, "あ・"_cp932},
                {"A;\x01;", "あ外"_cp932, "あ外"_cp932},
                {"\"", "・"_cp932, "中"_cp932},
                {";", "、"_cp932, "点"_cp932},
                {"FHIFHI", "「a」q「a」q"_cp932, "「a」q「a」q"_cp932},
                {"CCACC", "「」あ「」"_cp932, "「」あ「」"_cp932},
                {"K8K", " sＫ"_cp932, " s  Ｋ"_cp932},
                {" AA AA", "　ああ　ああ"_cp932, "　ああ　ああ"_cp932},
                {" AA AA AA", "　ああ　ああ　ああ"_cp932, "　ああ　ああ　ああ"_cp932},
                {"8AB0A", "ＡＢーあ"_cp932, "  ＡＢーあ"_cp932},
                {"\"*", "・"_cp932, "・"_cp932},
                {";A,B", "abxい"_cp932, "ab  xい"_cp932},
                {"HIHHI", "a「qa∥」q"_cp932, "a「qa∥」q"_cp932},
            }},
        // Full-width digits that begin a key: the rest is as with the table
        // above.
        {SEQUENCE_CELLS, full_width_keys(),
            {
                {",#ABA", "x\x90\x94\x82\x82y\x82y\xa0", "x\x90\x94\x82\x82y\x82y\xa0"},
            }},
        // A single entry, whose value brings the second byte of 「 behind the
        // first byte of 　: the lines it changes.
        {SEQUENCE_CELLS, SECOND_BYTE_SUBSTITUTION,
            {
                {"B,A", "いxあ"_cp932, "いxあ"_cp932},
                {"D,DD", "abxabab", "abxabab"},
                {"CCACC", "ううあうう"_cp932, "ううあうう"_cp932},
                {" AA AA", "\x81uxyz\xa0\x81vxyz\xa0", "\x81uxyz\xa0\x81vxyz\xa0"},
                {" AA AA AA", "\x81uxyz\xa0\x81vxyz\xa0\x81uxyz\xa0", "\x81uxyz\xa0\x81vxyz\xa0\x81uxyz\xa0"},
                {";A,B", "外Ａxい"_cp932, "外Ａxい"_cp932},
            }},
    };
    for (const Tables& tb : tables) {
        TableFiles t(tb.cells, tb.substitutions, "");
        for (const Case& c : tb.cases) {
            SCOPED_TRACE(c.braille);
            size_t length = text_sequence(t.st.tables, t.st.session, c.braille);
            EXPECT_EQ(std::string(t.st.session.render_line), c.text);
            EXPECT_EQ(length, std::strlen(t.st.session.render_line));
            display_sequence(t.st.tables, t.st.session, c.braille);
            EXPECT_EQ(std::string(t.st.session.render_line), c.shown);
        }
    }
}

namespace {

const char* const TRICKY_IMPORTS =
    "# comment\r\n"
    "あいう=5\r\n"      // a key of three characters
    "あい=4\r\n"        // the longer key first
    "あ=1\r\n"
    "あ=2\r\n"          // the key again: never used
    "あう=6\r\n"        // behind the key of its first character: never used
    "いう=14/\r\n"
    "い=12\r\n"
    "うう=\r\n"         // an empty value
    "う==5\r\n"         // the value begins with '='
    "え\r\n"            // no '='
    "=1\r\n"            // no key
    "お\x82=36\r\n"     // '=' at an odd offset: no key end there
    "ab=3\r\n"          // a key of printable ASCII
    "\x81\x40=0\r\n"    // the full-width space
    "か" "\r\n"
    "かき=1+.2\r\n"
    "か=.+3\r\n"_cp932;

}  // namespace

TEST(TablesInMemory, ImportIndexFindsTheFirstMatchingLine) {
    TableFiles t("", "", TRICKY_IMPORTS);
    std::vector<std::string> lines = t.file("zen2num.dat");
    for (std::string& line : lines) {
        if (!line.empty() && line.back() == '\n') line.pop_back();
    }
    ASSERT_EQ(t.st.tables.import_lines, lines);

    const ImportIndex index(t.st.tables.import_lines);
    Pieces text{{"あ"_cp932, "い"_cp932, "う"_cp932, "え"_cp932, "お"_cp932, "か"_cp932, "き"_cp932, "\x82", "a", "b", "=", "\x81\x40", "\x81"}};
    for (int i = 0; i < 3000; ++i) {
        std::string s = text.text(5);
        if (s.empty()) continue;
        SCOPED_TRACE(s);
        int expected = -1, length = 0;
        for (size_t k = 0; k < lines.size(); ++k) {
            length = match_import_key(s.c_str(), lines[k].c_str());
            if (length > 0) {
                expected = static_cast<int>(k);
                break;
            }
        }
        size_t found_length = 0;
        int found = index.find(s.c_str(), found_length);
        ASSERT_EQ(found, expected);
        if (found >= 0) {
            EXPECT_EQ(found_length, static_cast<size_t>(length));
        }
    }
}

TEST(TablesInMemory, ImportEqualsBothPassesDoneByHand) {
    TableFiles t("", "", TRICKY_IMPORTS);
    // The first pass on one text: printable ASCII as it stands, everything
    // else through the first matching line of the table, or dropped (a
    // double-byte character whole).
    auto first_pass = [&](const std::string& text) {
        std::string scratch;
        for (std::string line : lines_of(text, INPUT_LINE_SIZE)) {
            if (line.back() == '\n') line.back() = '/';
            const char* p = line.c_str();
            while (*p) {
                unsigned char c = static_cast<unsigned char>(*p);
                if (c >= 0x21 && c <= 0x7F) {
                    scratch += *p++;
                    continue;
                }
                int length = 0;
                for (const std::string& entry : t.st.tables.import_lines) {
                    length = match_import_key(p, entry.c_str());
                    if (length > 0) {
                        scratch += entry.substr(static_cast<size_t>(length) + 1) + "\n";
                        break;
                    }
                }
                if (length > 0) {
                    p += length;
                } else {
                    unsigned char next = static_cast<unsigned char>(p[1]);
                    bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
                    bool trail = (next >= 0x40 && next <= 0x7E) || (next >= 0x80 && next <= 0xFC);
                    p += lead && trail ? 2 : 1;
                }
            }
        }
        return scratch;
    };
    // The second pass, consuming the input line from its front.
    auto second_pass = [&](const std::string& scratch) {
        std::string cells;
        for (const std::string& line : lines_of(scratch, INPUT_LINE_SIZE)) {
            std::string l = line;
            if (l.back() == '\n') l.pop_back();
            t.input(l);
            while (t.st.session.input_line[0] != '\0') {
                char c = t.st.session.input_line[0];
                if (c >= '0' && c <= '9') {
                    decode_import_cell(t.st);
                    if (t.st.session.cell_output != 0) cells += t.st.session.cell_output;
                } else {
                    if (c == '/') cells += '\n';
                    std::memmove(t.st.session.input_line, t.st.session.input_line + 1, std::strlen(t.st.session.input_line));
                }
            }
        }
        return cells;
    };

    Pieces text{{"あ"_cp932, "い"_cp932, "う"_cp932, "え"_cp932, "お"_cp932, "か"_cp932, "き"_cp932, "ん"_cp932, "\x81\x40", " ", "\t", "ｱ"_cp932, "\x82",
                 "1", "2", "3", "0", "7", ".", "+", "/", "//", "a", "\r\n", "\n"}};
    std::vector<std::string> texts;
    for (int i = 0; i < 60; ++i) texts.push_back(text.text(120));
    texts.push_back(std::string(600, '1') + "あ\r\n"_cp932);  // a line read in two pieces
    texts.push_back(std::string(300, 'a') + std::string(300, '\x82') + "\r\n");
    t.open(document_bytes({"Z"}, true));
    for (const std::string& s : texts) {
        SCOPED_TRACE(s);
        t.open(document_bytes({"Z"}, true));
        write_file(t.dir.file("notes.txt"), s);
        copy_text(t.st.files.exchange_name, FILE_NAME_SIZE, t.dir.file("notes.txt").c_str());
        import_text(t.st);
        EXPECT_EQ(t.take_output(), "ok\n");
        std::string scratch = first_pass(s);
        ASSERT_EQ(read_file(t.dir.file("kiv001.tmp")), with_crlf(scratch));
        std::string body = second_pass(scratch);
        ASSERT_EQ(t.work(), document_bytes({"Z"}, true) + with_crlf(body));
    }
}
