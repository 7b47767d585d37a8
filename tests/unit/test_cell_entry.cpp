// Six-key cell entry: cutting dot digits into cells, decoding one cell,
// home keys, and the cell table's first-line-wins lookup.
#include <gtest/gtest.h>

#include <cstring>

#include "input/input.h"
#include "app/editor.h"
#include "support/test_support.h"

namespace {

// Types one line into the open document; returns the bytes the work file
// gained.
std::string type_cells(TestEditor& t, const std::string& typed) {
    size_t before = t.work().size();
    t.input(typed);
    process_input_line(t.st);
    return t.work().substr(before);
}

}  // namespace

TEST(CellEntry, DigitsAreCutIntoCellsByEntryOrder) {
    struct Case {
        int order;
        const char* typed;
        const char* cells;
    } cases[] = {
        {1, "125124", "HF"},  // dots 1-2-5, 1-2-4
        {1, "4521", "^1A"},   // 4-5, 2, 1
        {-1, "4521", "@H"},   // 4, 1-2-5
        {-1, "12", "A1"},     // 1, 2
        {1, "3.21", "'1A"},   // a cut right behind a separator
        {-1, "3.12", "'A1"},
        {0, "4521", "G"},     // 1-2-4-5
        {1, "11", "AA"},
        {0, "11", "AA"},
        {-1, "11", "AA"},
        {1, "10", "A "},
        {0, "10", "A "},
        {-1, "10", "A "},
        {1, "0", " "},
        {1, "00", "  "},
        {0, "12.3", "B'"},
        {1, "1jk", "D"},   // home keys inside a cell: 1-4-5
        {1, "1f", "AA"},   // f becomes 1 and repeats dot 1
        {1, "2f", "B"},    // separation does not see letters
        {1, "17", "A"},    // 7 is ignored
        {1, "12<a", "B"},  // signs inside a cell are dropped
        {1, "1.+2", "A1"},
        {0, "1+.2", "A1"},
        {1, "jk", ""},  // home keys never begin a cell
    };
    for (const Case& c : cases) {
        TestEditor t;
        t.open(header_line());
        t.st.session.entry_order = c.order;
        EXPECT_EQ(type_cells(t, c.typed), c.cells) << c.typed << " order " << c.order;
    }
}

TEST(CellEntry, DoubledSeparatorLeavesNothingBehind) {
    TestEditor t;
    t.open(header_line());
    EXPECT_EQ(type_cells(t, "1.+"), "A");
    EXPECT_EQ(t.st.session.rejected, 0);
}

TEST(CellEntry, SignBeforeAnyDotSelectsCommand) {
    struct Case {
        const char* typed;
        const char* cells;
        int code;
        const char* left;
    } cases[] = {
        {"7*", "", '*', "*"},
        {"7-s", "", '-', "-s"},      // no command is bound to '-': nothing is saved
        {"12-43", "B", 'd', "-43"},  // separation stops at '-': 43 stays the argument
    };
    for (const Case& c : cases) {
        TestEditor t;
        t.open(header_line());
        EXPECT_EQ(type_cells(t, c.typed), c.cells) << c.typed;
        EXPECT_EQ(t.st.session.command_code, c.code) << c.typed;
        EXPECT_STREQ(t.st.session.input_line, c.left) << c.typed;
    }
}

TEST(CellEntry, FirstTableLineWinsAndMissingPatternsGiveNothing) {
    TestEditor t(false);
    // No line for the empty cell or for dot 2; dot 1 twice; dots 1-2 without
    // a glyph; all six dots without a character.
    write_file(t.dir.file("celmap.dat"),
               "100000Aあ\r\n100000Zま\r\n110000B\r\n111111\r\n"_cp932);
    ASSERT_TRUE(open_tables(t.st));
    t.open(header_line());

    struct Case {
        const char* typed;
        const char* cells;
        const char* echo;
        int column;
    } cases[] = {
        {"1", "A", "あ"_cp932, 1},
        {"12", "B", "", 1},
        {"2", "", "", 0},
        {"0", "", "", 0},
        {"123456", "", "", 0},
    };
    for (const Case& c : cases) {
        t.st.session.column = 0;
        t.st.session.display_line[0] = '\0';
        t.take_output();
        EXPECT_EQ(type_cells(t, c.typed), c.cells) << c.typed;
        EXPECT_EQ(t.take_output(), c.echo) << c.typed;
        EXPECT_EQ(t.st.session.column, c.column) << c.typed;
        EXPECT_STREQ(t.st.session.display_line, c.echo) << c.typed;
    }
}

TEST(CellEntry, GlyphOverwritesDisplayLineLeftOfStartColumn) {
    TestEditor t;
    t.open(header_line());
    copy_text(t.st.session.display_line, DISPLAY_LINE_SIZE, "あいうるら"_cp932);
    t.st.session.column = 2;
    t.st.session.start_column = 5;
    t.input("12");
    enter_cell(t.st);
    EXPECT_EQ(t.st.session.cell_output, 'B');
    EXPECT_STREQ(t.st.session.display_line, "あいい"_cp932);
    EXPECT_EQ(t.st.session.column, 3);

    // At or past the start column the glyph is appended.
    t.st.session.start_column = 3;
    t.input("1");
    enter_cell(t.st);
    EXPECT_STREQ(t.st.session.display_line, "あいいあ"_cp932);
    EXPECT_EQ(t.st.session.column, 4);
}

TEST(CellEntry, GlyphsNeverRunPastTheDisplayLine) {
    TestEditor t;
    t.open(header_line());
    std::string full(DISPLAY_LINE_SIZE - 2, 'x');
    copy_text(t.st.session.display_line, DISPLAY_LINE_SIZE, full.c_str());
    t.input("1");
    enter_cell(t.st);
    EXPECT_EQ(t.st.session.cell_output, 'A');
    EXPECT_EQ(std::string(t.st.session.display_line), full);

    t.st.session.start_column = 1000;
    t.st.session.column = 600;
    t.input("1");
    enter_cell(t.st);
    EXPECT_EQ(t.st.session.cell_output, 'A');
    EXPECT_EQ(std::string(t.st.session.display_line), full);
}

TEST(CellEntry, SeparatorsNeverOverflowTheInputLine) {
    TestEditor t;
    // Every "21" needs a separator.  A full line takes none...
    std::string full = "2";
    for (int i = 0; i < 255; ++i) full += "12";
    ASSERT_EQ(full.size(), 511u);
    t.input(full);
    insert_cell_separators(t.st);
    EXPECT_EQ(std::string(t.st.session.input_line), full);

    // ...and a line with room takes as many as fit, from the front.
    std::string line = full.substr(0, 509);
    t.input(line);
    insert_cell_separators(t.st);
    EXPECT_EQ(std::string(t.st.session.input_line), "2.12.12" + line.substr(5));
}

TEST(CellEntry, SeparatorsThatDidNotFitAreMadeAtLaterSteps) {
    TestEditor t;
    t.open(header_line());
    t.st.session.columns = 999;  // no automatic wrap in the way
    // The longest line that a typed line with its newline leaves: 510
    // characters, 2 then 254 times 12 then 1.
    std::string typed = "2";
    for (int i = 0; i < 254; ++i) typed += "12";
    typed += "1";
    ASSERT_EQ(typed.size(), 510u);
    EXPECT_EQ(type_cells(t, typed), "1" + std::string(254, 'B') + "A");
}

TEST(CellEntry, SetDotReportsWhetherTheDotWasSet) {
    TestEditor t;
    EXPECT_EQ(set_dot(t.st, '3'), '0');
    EXPECT_EQ(set_dot(t.st, '3'), '1');
    EXPECT_EQ(set_dot(t.st, '6'), '0');
    EXPECT_STREQ(t.st.session.dot_pattern, "001001");
}
