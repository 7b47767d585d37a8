// The input line processor: cells and newlines appended to the work file,
// the position kept, the echo and its modes, commands left for the loop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/input.h"
#include "app/editor.h"
#include "support/test_support.h"

namespace {

struct Typed {
    std::string cells;  // what the work file gained
    std::string echo;   // what the console showed
};

Typed type_line(TestEditor& t, const std::string& typed) {
    size_t before = t.work().size();
    t.take_output();
    t.input(typed);
    process_input_line(t.st);
    return {t.work().substr(before), t.take_output()};
}

// Document lines of n cells of 'A'.
std::vector<std::string> full_lines(int count, int cells) {
    return std::vector<std::string>(static_cast<size_t>(count), std::string(static_cast<size_t>(cells), 'A'));
}

// Puts a display line of n glyphs "あ", as the recount shows a line of 'A'.
void set_display(TestEditor& t, int cells) {
    std::string s;
    for (int i = 0; i < cells; ++i) s += "あ"_cp932;
    copy_text(t.st.session.display_line, DISPLAY_LINE_SIZE, s.c_str());
}

}  // namespace

TEST(InputLine, TypedLines) {
    struct Case {
        const char* typed;
        const char* cells;
        const char* echo;
        int rejected;
        int code;
        const char* left;  // the input line on return
    } cases[] = {
        {"1245", "G", "れ"_cp932, 0, 0, ""},
        {"12/34", "B\r\n/", "い↓\n2や"_cp932, 0, 0, ""},
        {"1++2", "A\r\n1", "あ↓\n2っ"_cp932, 0, 0, ""},
        {"/", "\r\n", "↓\n2"_cp932, 0, 0, ""},
        {"abc", "", "", 1, 0, ""},
        {"a1", "A", "あ"_cp932, 0, 0, ""},
        {"1.a", "A", "あ"_cp932, 1, 0, ""},
        {"jk", "", "", 1, 0, ""},
        {"", "", "", 0, 0, ""},
        {"-", "", "", 1, 0, "-"},
        {"-k", "", "", 1, 0, "-k"},
        {"12*3", "B", "い"_cp932, 0, '*', "*3"},
        {"1.<f.bse", "A", "あ"_cp932, 0, '<', "<f.bse"},
        {">>f.txt", "", "", 0, '>', ">>f.txt"},
        {"1-s", "A", "あ"_cp932, 0, 's', "-s"},
        {"--", "", "", 0, 'h', "--"},
        {"-5", "", "", 0, 'd', "-5"},
        {"-0012", "", "", 0, 'd', "-0012"},
        {"-.3", "", "", 0, 'd', "-.3"},
        {"-/", "", "", 0, 'd', "-/"},
        {"-.+3", "", "", 0, 'd', "-.3"},
        {"-u1010", "", "", 0, 'u', "-u1010"},
        {"12..", "B", "い"_cp932, 0, 'q', "-q"},
        {"..12", "B", "い"_cp932, 0, 0, ""},
        {"1..2..", "A1", "あっ"_cp932, 0, 'q', "-q"},
        {"+++", "", "", 0, 'p', "-px"},
        {"1/+", "A", "あ"_cp932, 0, 'p', "-px"},
        {"-c1245", "", "Copy\n", 1, 0, "-c"},
        {"-v", "", "", 1, 0, ""},  // the clipboard "." is dropped
        {"12--//34", "", "", 0, 0, ""},
        {"3456.1.12.245.13", "#ABJK", "数１２０な"_cp932, 0, 0, ""},
        {"56.1.56.12.0.1", ";A;B A", "外Ａ外Ｂ　あ"_cp932, 0, 0, ""},
    };
    for (const Case& c : cases) {
        TestEditor t;
        t.open(header_line());
        Typed r = type_line(t, c.typed);
        EXPECT_EQ(r.cells, c.cells) << c.typed;
        EXPECT_EQ(r.echo, c.echo) << c.typed;
        EXPECT_EQ(t.st.session.rejected, c.rejected) << c.typed;
        EXPECT_EQ(t.st.session.command_code, c.code) << c.typed;
        EXPECT_STREQ(t.st.session.input_line, c.left) << c.typed;
    }
}

TEST(InputLine, ChainedCommandsWaitInPendingCommands) {
    struct Case {
        const char* typed;
        const char* cells;
        const char* pending;
    } cases[] = {
        {"12//-s", "B", "-s"},
        {"12//", "B", "."},
        {"12--//34", "", "34"},
        {"1--//", "", "."},
    };
    for (const Case& c : cases) {
        TestEditor t;
        t.open(header_line());
        EXPECT_EQ(type_line(t, c.typed).cells, c.cells) << c.typed;
        EXPECT_STREQ(t.st.session.pending_commands, c.pending) << c.typed;
        EXPECT_EQ(t.st.session.command_code, 0) << c.typed;
    }
}

TEST(InputLine, EchoModesCarryOverLines) {
    TestEditor t;
    t.open(header_line());
    // Numeric mode, then -g inside the number: letters win for A to I, J is
    // the digit 0 and ends the foreign mode, the number goes on.
    EXPECT_EQ(type_line(t, "3456").echo, "数"_cp932);
    EXPECT_EQ(type_line(t, "-g").echo, "");
    EXPECT_EQ(t.st.session.rejected, 1);
    EXPECT_EQ(t.st.session.foreign_mode, 1);
    EXPECT_EQ(type_line(t, "1.245.1").echo, "Ａ０１"_cp932);
    EXPECT_EQ(t.st.session.foreign_mode, 0);
    EXPECT_EQ(t.st.session.numeric_mode, 1);
    // A newline ends the number.
    EXPECT_EQ(type_line(t, "/1").echo, "↓\n2あ"_cp932);
    EXPECT_EQ(t.st.session.numeric_mode, 0);
    // The work file holds the cells only.
    EXPECT_EQ(t.work(), header_line() + "#AJA\r\nA");
}

TEST(InputLine, VoicingPrefixEchoesTheSubstitutedGlyph) {
    TestEditor t(false);
    write_file(t.dir.file("celmap.dat"), read_file(build_dir() + "celmap.dat"));
    write_file(t.dir.file("zen2zen.dat"), "五か=＊が\r\n五　=＊Ｘ\r\n"_cp932);
    ASSERT_TRUE(open_tables(t.st));
    t.open(header_line());

    struct Case {
        const char* typed;
        const char* echo;
    } cases[] = {
        {"5.16", "五が"_cp932},    // found: the second glyph of the value
        {"6.16", "六か"_cp932},    // no entry: the cell's own glyph
        {"5.0", "五　"_cp932},     // the space cell is never looked up
        {"5/1", "五↓\n2あ"_cp932},  // a newline ends the prefix
        {"16", "か"_cp932},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(type_line(t, c.typed).echo, c.echo) << c.typed;
        EXPECT_EQ(t.st.session.voicing_pending, 0) << c.typed;
    }
    EXPECT_EQ(t.work(), header_line() + "\"*,*\" \"\r\nA*");
}

TEST(InputLine, AutomaticWrapAndPageAdvance) {
    struct Case {
        int full;      // complete lines before
        int open;      // cells in the open last line
        const char* typed;
        const char* cells;
        const char* echo;
        int page, line, column, wrapped;
    } cases[] = {
        {0, 32, "12", "\r\nB", "↓1>>\nい"_cp932, 0, 1, 1, 1},
        {3, 32, "1", "\r\nA", "↓4>>\nあ"_cp932, 0, 4, 1, 4},
        {0, 31, "3456.1", "#\r\nA", "数↓1>>\nあ"_cp932, 0, 1, 1, 1},  // the wrapped digit shows its own glyph
        {17, 32, "1", "\r\nA", "↓18>>\nあ"_cp932, 1, 0, 1, 18},
        {17, 3, "/", "\r\n", "↓\n1"_cp932, 1, 0, 0, 0},
        {16, 3, "/1", "\r\nA", "↓\n18あ"_cp932, 0, 17, 1, 0},
    };
    for (const Case& c : cases) {
        TestEditor t;
        std::vector<std::string> lines = full_lines(c.full, 32);
        lines.push_back(std::string(static_cast<size_t>(c.open), 'A'));
        t.open(document_bytes(lines, true));
        set_display(t, c.open);
        Typed r = type_line(t, c.typed);
        EXPECT_EQ(r.cells, c.cells) << c.full << " " << c.typed;
        EXPECT_EQ(r.echo, c.echo) << c.full << " " << c.typed;
        EXPECT_EQ(t.st.session.page, c.page) << c.full << " " << c.typed;
        EXPECT_EQ(t.st.session.line, c.line) << c.full << " " << c.typed;
        EXPECT_EQ(t.st.session.column, c.column) << c.full << " " << c.typed;
        EXPECT_EQ(t.st.session.wrapped_line, c.wrapped) << c.full << " " << c.typed;
    }
}

TEST(InputLine, WrapKeepsTheOverflowingCellInTheDisplayLine) {
    TestEditor t;
    t.open(document_bytes({std::string(32, 'A')}, true));
    set_display(t, 32);
    type_line(t, "12");
    EXPECT_STREQ(t.st.session.display_line, "い"_cp932);
    type_line(t, "/");
    EXPECT_STREQ(t.st.session.display_line, "");
}

TEST(InputLine, BrowseModeLeavesTheLineAlone) {
    TestEditor t;
    t.open(header_line());
    t.st.session.browse_on = 1;
    t.st.session.cell_output = 'A';
    Typed r = type_line(t, "12");
    EXPECT_EQ(r.cells, "");
    EXPECT_EQ(r.echo, "");
    EXPECT_STREQ(t.st.session.input_line, "12");
    EXPECT_EQ(t.st.session.cell_output, 0);
}
