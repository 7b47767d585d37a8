// Kana rendering: cell glyphs, context rules, substitutions, mark fix-ups
// and the display and text sequences.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "render/render.h"
#include "app/editor.h"
#include "support/test_support.h"

namespace {

// An editor whose tables are written by the test.  No substitution table
// is opened when `substitutions` is null.
struct TableEditor : TestEditor {
    explicit TableEditor(const std::string& cells, const char* substitutions = nullptr)
        : TestEditor(false) {
        write_file(dir.file("celmap.dat"), cells);
        if (substitutions) write_file(dir.file("zen2zen.dat"), substitutions);
        if (!open_tables(st)) ADD_FAILURE() << "cell table not opened";
    }
};

const char* const SMALL_CELLS =
    "100000Aあ\r\n"
    "110000Bい\r\n"
    "100000Aア\r\n"  // a second line for 'A': never used
    "100100Cう\r\n"
    "011100S  \r\n"_cp932;  // a glyph of two ASCII spaces

std::string raw(EditorState& st, const std::string& line) {
    apply_context_rules(st.session, line.c_str(), render_line_kana(st.tables, st.session, line.c_str()));
    return st.session.display_line;
}

std::string shown(EditorState& st, const std::string& line) {
    display_sequence(st.tables, st.session, line.c_str());
    return st.session.render_line;
}

std::string exported(EditorState& st, const std::string& line) {
    text_sequence(st.tables, st.session, line.c_str());
    return st.session.render_line;
}

}  // namespace

TEST(KanaRender, ContextRulesOnTheShippedTable) {
    TestEditor t;
    struct Case {
        const char* line;
        const char* glyphs;
    } cases[] = {
        {";AB,C", "外ＡＢ六Ｃ"_cp932},
        {";A B", "外Ａ　い"_cp932},          // the space ends the foreign run
        {"8AB C0D", "引ＡＢ　Ｃんる"_cp932},  // '0' closes the quotation
        {"8AB", "引ＡＢ"_cp932},              // an unclosed quotation runs to the end
        {"#AB1C", "数１２っ３"_cp932},        // '1' passes inside a number
        {"#JA", "数０１"_cp932},
        {"#K", "数な"_cp932},
        {"8#A0", "引数１ん"_cp932},  // the number pass runs last
        {"#A;B", "数１外Ｂ"_cp932},
        {";A;B", "外Ａ外Ｂ"_cp932},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(raw(t.st, c.line), c.glyphs) << c.line;
}

TEST(KanaRender, FirstLineWinsAndMissingCharacterCutsTheLine) {
    TableEditor t(SMALL_CELLS);
    std::strcpy(t.st.session.voicing_key, "五か"_cp932);
    EXPECT_EQ(raw(t.st, "ABC"), "あいう"_cp932);
    EXPECT_STREQ(t.st.session.cell_kana, "う"_cp932);
    EXPECT_STREQ(t.st.session.voicing_key, "");

    // 'D' has no line: nothing from it on is rendered, and the context
    // rules leave the missing cells alone.
    render_line_kana(t.st.tables, t.st.session, "ABDC");
    EXPECT_STREQ(t.st.session.display_line, "あい"_cp932);
    EXPECT_STREQ(t.st.session.cell_kana, "い"_cp932);
    render_line_kana(t.st.tables, t.st.session, "D");
    EXPECT_STREQ(t.st.session.display_line, "");
    EXPECT_STREQ(t.st.session.cell_kana, "");
}

TEST(KanaRender, ContextRulesStopAtTheEndOfACutLine) {
    TestEditor t;
    // 'a' is not a braille-ASCII character: the letters behind it are not
    // rendered, and the number run writes nothing past the display line.
    EXPECT_EQ(raw(t.st, "#AaBC"), "数１"_cp932);
    EXPECT_EQ(raw(t.st, ";Ab"), "外Ａ"_cp932);
}

TEST(KanaRender, LongestLineFillsTheDisplayLine) {
    TestEditor t;
    std::string line(INPUT_LINE_SIZE - 1, 'A');
    line[0] = ';';
    std::string expected = "外"_cp932;
    for (size_t i = 1; i < line.size(); ++i) expected += "Ａ"_cp932;
    EXPECT_EQ(raw(t.st, line), expected);
}

TEST(FindText, ByteSearch) {
    struct Case {
        const char* text;
        const char* pattern;
        int at;
    } cases[] = {
        {"abcabc", "ca", 2}, {"", "a", -1},  {"abc", "", 0},     {"ab", "abc", -1},
        {"", "", -1},        {"abc", "c", 2}, {"abc", "bd", -1},
        {"あい"_cp932, "\xA0\x82", 1},  // a match straddling two glyphs
    };
    for (const Case& c : cases) EXPECT_EQ(find_text(c.text, c.pattern), c.at) << c.text;
}

TEST(Substitution, ShippedReadingsOfTwoCellKana) {
    TestEditor t;
    struct Case {
        const char* line;
        const char* screen;
        const char* text;
    } cases[] = {
        {"\"*", "  が"_cp932, "が"_cp932},
        {"\"*A\"*", "  があ  が"_cp932, "があが"_cp932},  // one entry acts at every place
        {",U", "  ぱ"_cp932, "ぱ"_cp932},
        {"\"C", "  ヴ"_cp932, "ヴ"_cp932},
        {"@*", "きゃ"_cp932, "きゃ"_cp932},
        {"^:", "じゃ"_cp932, "じゃ"_cp932},
        {".!", "ぴょ"_cp932, "ぴょ"_cp932},
        {"\"A", "五あ"_cp932, "五あ"_cp932},  // no voiced あ
        {",;A", "六外Ａ"_cp932, "六外Ａ"_cp932},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shown(t.st, c.line), c.screen) << c.line;
        EXPECT_EQ(exported(t.st, c.line), c.text) << c.line;
    }
    // The display line keeps the raw glyphs.
    shown(t.st, "\"*");
    EXPECT_STREQ(t.st.session.display_line, "五か"_cp932);
}

TEST(Substitution, EntriesActInFileOrderOnEarlierResults) {
    const char* const forward = "あい=うえ\r\nうえ=おか\r\n"_cp932;
    const char* const backward = "うえ=おか\r\nあい=うえ\r\n"_cp932;
    const char* const cells = "100000Aあ\r\n110000Bい\r\n"_cp932;
    TableEditor f(cells, forward);
    EXPECT_EQ(shown(f.st, "AB"), "おか"_cp932);
    TableEditor b(cells, backward);
    EXPECT_EQ(shown(b.st, "AB"), "うえ"_cp932);
}

TEST(Substitution, ReplaceAllOnBytes) {
    TableEditor t(SMALL_CELLS,
                  "bcde=WXYZ\r\n"        // matches at an odd byte
                  "YZfg=1234\r\n"        // only after the entry before, across its value
                  "baaa=abaa\r\n"        // pushes a 'b' along, many times
                  "mnop=nopz\r\n"        // brings its key back one byte earlier
                  "abcd=dxyz\r\n"        // brings its key back three bytes earlier
                  "xyzw=xyzw\r\n"        // value equals key: no effect
                  "too=short\r\n"        // not an entry
                  "qqqq=rrrr\r\n");
    struct Case {
        const char* before;
        const char* after;
    } cases[] = {
        {"abcdef", "aWXYZf"},
        {"abcdefg", "aWX1234"},
        {"mmnop", "nopzz"},
        {"abcabcd", "dxyzxyz"},
        {"bbbaaaaaaaaaaaaa", "aaaaaaabaabaabaa"},  // 27 replacements
        {"xyzw", "xyzw"},
        {"qqq", "qqq"},                            // shorter than 4 bytes
        {"qqqqqqqq", "rrrrrrrr"},
    };
    for (const Case& c : cases) {
        std::strcpy(t.st.session.render_line, c.before);
        t.st.session.voicing_pending = 0;
        apply_substitutions(t.st.tables, t.st.session);
        EXPECT_STREQ(t.st.session.render_line, c.after) << c.before;
    }
}

TEST(Substitution, SingleModeForTheEcho) {
    TableEditor t(SMALL_CELLS, "五か=  が\r\n五か=  ば\r\n五か=xxxx\r\n"_cp932);
    std::strcpy(t.st.session.voicing_key, "五か"_cp932);
    t.st.session.voicing_pending = 1;
    apply_substitutions(t.st.tables, t.st.session);
    EXPECT_STREQ(t.st.session.voicing_key, "  が"_cp932);  // only the first entry acts
    EXPECT_EQ(t.st.session.voicing_pending, 1);

    std::strcpy(t.st.session.voicing_key, "五き"_cp932);
    apply_substitutions(t.st.tables, t.st.session);
    EXPECT_STREQ(t.st.session.voicing_key, "五き"_cp932);
    EXPECT_EQ(t.st.session.voicing_pending, 1);

    // A key cut short clears the flag; the render line is not touched.
    std::strcpy(t.st.session.voicing_key, "五"_cp932);
    std::strcpy(t.st.session.render_line, "五か"_cp932);
    apply_substitutions(t.st.tables, t.st.session);
    EXPECT_EQ(t.st.session.voicing_pending, 0);
    EXPECT_STREQ(t.st.session.render_line, "五か"_cp932);
}

TEST(Substitution, WithoutTableNothingChanges) {
    TableEditor t(SMALL_CELLS);
    std::strcpy(t.st.session.voicing_key, "五"_cp932);
    t.st.session.voicing_pending = 1;
    apply_substitutions(t.st.tables, t.st.session);
    EXPECT_EQ(t.st.session.voicing_pending, 1);
    EXPECT_EQ(shown(t.st, "AB"), "あい"_cp932);
}

TEST(MarkFixup, BracketsPairWithinEachLine) {
    TestEditor t;
    EXPECT_EQ(shown(t.st, "-A-A-A-A77"), "「あ」あ「あ」あ（）"_cp932);
    EXPECT_EQ(shown(t.st, "-A"), "「あ"_cp932);  // unpaired; the next line starts afresh
    EXPECT_EQ(shown(t.st, "-"), "「"_cp932);
    EXPECT_EQ(exported(t.st, "7-7-"), "（「）」"_cp932);
}

TEST(MarkFixup, EndMarks) {
    TestEditor t;
    struct Case {
        const char* line;
        const char* screen;
        const char* text;
    } cases[] = {
        {"A\"", "あ中"_cp932, "あ・"_cp932},
        {"A;", "あ点"_cp932, "あ、"_cp932},
        {"\"", "中"_cp932, "・"_cp932},
        {"\"A\"B", "五あ五い"_cp932, "五あ五い"_cp932},  // double quotes inside the line
        {";A;", "外Ａ点"_cp932, "外Ａ、"_cp932},
        {"\";", "五点"_cp932, "五、"_cp932},  // only the last cell gets its mark
        {"a;", "", ""},          // empty render line: no fix-up at all
        {"Aa;", "あ"_cp932, "あ"_cp932},      // the ';' was not rendered
        // The byte after the mark is below 32 as a signed byte: a control
        // byte or a byte of 0x80 and up (the rendering stops there).
        {"A\"\x82", "あ中"_cp932, "あ・"_cp932},
        {"A;\x01", "あ点"_cp932, "あ、"_cp932},
        {"A;a", "あ外"_cp932, "あ外"_cp932},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shown(t.st, c.line), c.screen) << c.line;
        EXPECT_EQ(exported(t.st, c.line), c.text) << c.line;
    }
}

TEST(MarkFixup, TextRemovesPairsOfSpaces) {
    TableEditor t(SMALL_CELLS);
    EXPECT_EQ(exported(t.st, "ASSB"), "あい"_cp932);  // four spaces vanish
    EXPECT_EQ(shown(t.st, "ASSB"), "あ    い"_cp932);
    std::strcpy(t.st.session.render_line, "a   b c  ");
    fix_text_marks(t.st.session, "A", std::strlen(t.st.session.render_line));
    EXPECT_STREQ(t.st.session.render_line, "a b c");  // three become one
    std::strcpy(t.st.session.render_line, "    x     y");
    fix_text_marks(t.st.session, "A", std::strlen(t.st.session.render_line));
    EXPECT_STREQ(t.st.session.render_line, "x y");  // four become none, five one
}

TEST(RenderSequence, ClearsVoicingPendingFirst) {
    TestEditor t;
    t.st.session.voicing_pending = 1;
    std::strcpy(t.st.session.voicing_key, "五"_cp932);
    EXPECT_EQ(shown(t.st, "\"*"), "  が"_cp932);
    EXPECT_EQ(t.st.session.voicing_pending, 0);
}
