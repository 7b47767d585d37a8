// Command words and aliases: the rewrites, "//" chaining, copy and paste,
// and the command letters with their side effects.
#include <gtest/gtest.h>

#include <string>

#include "input/input.h"
#include "support/test_support.h"

TEST(CommandWords, Rewrites) {
    struct Case {
        const char* typed;
        const char* line;
        const char* pending;
        int code;
    } cases[] = {
        {"-.+5", "-.5", "", 0},
        {"1++2", "1/2", "", 0},
        {"12..", "12-q", "", 0},
        {"..12", "..12", "", 0},
        {"1..2..", "1..2..", "", 0},  // only a first ".." that ends the line quits
        {"..", "-q", "", 'q'},
        {"12//", "12", ".", 0},
        {"12//-s", "12", "-s", 0},
        {"1//2//3", "1", "2//3", 0},
        {"12--//34", "", "34", 0},
        {"--//", "", ".", 0},
        {"+++", "-px", "", 'p'},
        {"12/+34", "12-px", "", 0},
        {"12-+abc", "12-v", "", 0},
        {"-+", ".", "", 0},  // pastes the clipboard "."
    };
    for (const Case& c : cases) {
        TestEditor t;
        t.input(c.typed);
        preprocess_commands(t.st);
        EXPECT_STREQ(t.st.session.input_line, c.line) << c.typed;
        EXPECT_STREQ(t.st.session.pending_commands, c.pending) << c.typed;
        EXPECT_EQ(t.st.session.command_code, c.code) << c.typed;
    }
}

TEST(CommandWords, CommandLetters) {
    struct Case {
        const char* typed;
        int code;
    } cases[] = {
        {"--", 'h'}, {"-h", 'h'}, {"-q", 'q'}, {"-j", 'j'}, {"-fnew.bse", 'f'}, {"-n456 1", 'n'},
        {"-p", 'p'}, {"-px", 'p'}, {"-s", 's'}, {"-u1010", 'u'}, {"-x", 'x'}, {"-g", 0},
        {"-c", 0},   {"-5", 0},    {"-k", 0},   {"12-s", 0},
    };
    for (const Case& c : cases) {
        TestEditor t;
        t.input(c.typed);
        preprocess_commands(t.st);
        EXPECT_EQ(t.st.session.command_code, c.code) << c.typed;
    }
}

TEST(CommandWords, SideEffectsOfLetters) {
    TestEditor t;
    t.st.session.page = 2;
    t.input("-p");
    preprocess_commands(t.st);
    EXPECT_EQ(t.st.session.page_label, 3);

    t.input("-g");
    preprocess_commands(t.st);
    EXPECT_EQ(t.st.session.foreign_mode, 1);

    // -j asks for a wrap only when a wrapped line is recorded.
    t.input("-j");
    preprocess_commands(t.st);
    EXPECT_EQ(t.st.session.wrap_request, 0);
    t.st.session.wrapped_line = 5;
    t.input("-j");
    preprocess_commands(t.st);
    EXPECT_EQ(t.st.session.wrap_request, 1);
}

TEST(CommandWords, BrowseEntry) {
    TestEditor t;
    t.st.session.browse_line = 7;
    t.st.session.browse_extra = 4;
    t.input("-r");
    preprocess_commands(t.st);
    EXPECT_EQ(t.st.session.command_code, 'r');
    EXPECT_EQ(t.st.session.browse_on, 1);
    EXPECT_EQ(t.st.session.browse_line, 7);
    EXPECT_EQ(t.st.session.browse_extra, 0);

    t.st.session.browse_extra = 4;
    t.input("-r3");
    preprocess_commands(t.st);
    EXPECT_EQ(t.st.session.browse_line, 37);
    EXPECT_EQ(t.st.session.browse_extra, 0);

    t.st.session.lines_per_page = 10;
    t.input("-r2");
    preprocess_commands(t.st);
    EXPECT_EQ(t.st.session.browse_line, 11);

    // A page number too large for any document must not overflow.
    t.input("-r99999999999");
    preprocess_commands(t.st);
    EXPECT_GT(t.st.session.browse_line, 0);
}

TEST(CommandWords, CopyAndPaste) {
    TestEditor t;
    EXPECT_STREQ(t.st.session.clipboard, ".");
    t.input("-v");
    preprocess_commands(t.st);
    EXPECT_STREQ(t.st.session.input_line, ".");

    t.input("-c1245");
    preprocess_commands(t.st);
    EXPECT_STREQ(t.st.session.input_line, "-c");
    EXPECT_STREQ(t.st.session.clipboard, "1245");
    EXPECT_EQ(t.take_output(), "Copy\n");

    t.input("-v");
    preprocess_commands(t.st);
    EXPECT_STREQ(t.st.session.input_line, "1245");

    // The copy stops at a paste command.
    t.input("-c1-v");
    preprocess_commands(t.st);
    EXPECT_STREQ(t.st.session.clipboard, "1");

    // A pasted command is decoded at once.
    t.input("-c-s");
    preprocess_commands(t.st);
    t.input("-v");
    preprocess_commands(t.st);
    EXPECT_STREQ(t.st.session.input_line, "-s");
    EXPECT_EQ(t.st.session.command_code, 's');

    // -c alone puts "." back, silently.
    t.take_output();
    t.input("-c");
    preprocess_commands(t.st);
    EXPECT_STREQ(t.st.session.clipboard, ".");
    EXPECT_EQ(t.take_output(), "");
}

TEST(CommandWords, FullLinesNeverOverflow) {
    TestEditor t;
    // A full line ending in "//" chains "." all the same.
    std::string chained = std::string(509, '0') + "//";
    t.input(chained);
    preprocess_commands(t.st);
    EXPECT_EQ(std::string(t.st.session.input_line), std::string(509, '0'));
    EXPECT_STREQ(t.st.session.pending_commands, ".");

    std::string dropped = std::string(507, '0') + "--//";
    t.input(dropped);
    preprocess_commands(t.st);
    EXPECT_STREQ(t.st.session.input_line, "");
    EXPECT_STREQ(t.st.session.pending_commands, ".");

    // A page break at the very end of a full line waits until the front of
    // the line has been consumed.
    std::string page_break = std::string(509, '0') + "/+";
    t.input(page_break);
    preprocess_commands(t.st);
    EXPECT_EQ(std::string(t.st.session.input_line), page_break);
    t.input(page_break.substr(1));
    preprocess_commands(t.st);
    EXPECT_EQ(std::string(t.st.session.input_line), std::string(508, '0') + "-px");
}

TEST(CommandWords, PastedLongLineGivesEveryCell) {
    TestEditor t;
    t.open(header_line());
    t.st.session.columns = 999;  // no automatic wrap in the way
    // The longest clipboard, every cell needing a separator after paste.
    std::string cells = "2";
    for (int i = 0; i < 254; ++i) cells += "12";
    ASSERT_EQ(cells.size(), 509u);
    t.input("-c" + cells);
    process_input_line(t.st);
    EXPECT_EQ(std::string(t.st.session.clipboard), cells);
    size_t before = t.work().size();
    t.input("-v");
    process_input_line(t.st);
    EXPECT_EQ(t.work().substr(before), "1" + std::string(254, 'B'));
    EXPECT_EQ(t.st.session.rejected, 0);
}

TEST(CommandWords, APasteThatComesRoundAgainIsGivenUp) {
    TestEditor t;
    t.open(header_line());
    // The copy leaves "1-.+" in the clipboard.  Pasted, the cell decoding
    // joins "-.+" to "-+", which pastes again: the line would never end.
    t.input("-c1-.++");
    process_input_line(t.st);
    ASSERT_STREQ(t.st.session.clipboard, "1-.+");
    size_t before = t.work().size();
    t.input("-v");
    process_input_line(t.st);
    EXPECT_EQ(t.work().substr(before), "A");
    EXPECT_EQ(t.st.session.rejected, 1);
    EXPECT_EQ(t.st.session.command_code, 0);
}
