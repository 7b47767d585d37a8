// Word wrap of the last broken line, the overflow check and the layout
// settings.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>

#include "edit/edit.h"
#include "render/recount.h"
#include "state/document.h"
#include "support/test_support.h"

namespace {

// -j as the command loop runs it when a wrapped line is recorded; returns
// the column shown afterwards.
int wrap(TestEditor& t, int wrapped_line) {
    t.st.session.wrapped_line = wrapped_line;
    t.st.session.wrap_request = 1;
    wrap_word(t.st);
    recount(t.st);
    return t.st.session.column + 1;
}

const std::string BROKEN = std::string(28, 'A') + " BCD";  // 32 cells, 29th a space

TEST(WordWrap, MovesTheWordToTheNextLine) {
    TestEditor t;
    t.open(document_bytes({"XY", BROKEN, "E"}, true));
    EXPECT_EQ(wrap(t, 2), 5);
    EXPECT_EQ(t.work(), document_bytes({"XY", std::string(28, 'A') + " ", "BCDE"}, true));
    EXPECT_EQ(t.st.session.wrapped_line, 0);
    EXPECT_EQ(t.st.session.wrap_request, 0);
    EXPECT_EQ(t.take_output(), "");

    // The lines after the next one are copied unchanged, and the next one
    // may now run past the margin.
    TestEditor u;
    u.open(document_bytes({BROKEN, std::string(32, 'F'), "GH"}));
    wrap(u, 1);
    EXPECT_EQ(u.work(), document_bytes({std::string(28, 'A') + " ", "BCD" + std::string(32, 'F'), "GH"}));

    // The broken line as the last complete line: the moved word becomes the
    // line being typed.
    TestEditor v;
    v.open(document_bytes({BROKEN}));
    EXPECT_EQ(wrap(v, 1), 4);
    EXPECT_EQ(v.work(), document_bytes({std::string(28, 'A') + " ", "BCD"}, true));
}

TEST(WordWrap, ChangesNothingWithoutAWordToMove) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        bool last_open;
        int wrapped_line;
    } cases[] = {
        {"no space", {std::string(32, 'A'), "B"}, true, 1},
        {"the recorded line is the line being typed", {"AB", "C D"}, true, 2},
        {"fewer lines than recorded", {BROKEN, "B"}, false, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestEditor t;
        t.open(document_bytes(c.lines, c.last_open));
        std::string before = t.work();
        wrap(t, c.wrapped_line);
        EXPECT_EQ(t.work(), before);
        EXPECT_EQ(t.st.session.wrapped_line, 0);
        EXPECT_EQ(t.take_output(), "");
    }
}

TEST(WordWrap, NothingIsLostWhenAFileCannotBeMade) {
    // No scratch file: nothing changes, nothing is said.
    TestEditor t;
    t.open(document_bytes({BROKEN, "E"}, true));
    std::string before = t.work();
    ASSERT_EQ(::mkdir(t.st.files.scratch_name, 0755), 0);
    wrap(t, 1);
    EXPECT_EQ(t.work(), before);
    EXPECT_EQ(t.take_output(), "");

    // The work file cannot be created again: it is kept as it was and the
    // editor goes on with it.
    TestEditor u;
    u.open(document_bytes({BROKEN, "E"}, true));
    std::string kept = std::string(u.st.files.work_name) + ".kept";
    ASSERT_EQ(std::rename(u.st.files.work_name, kept.c_str()), 0);
    ASSERT_EQ(::mkdir(u.st.files.work_name, 0755), 0);
    EXPECT_EQ(wrap(u, 1), 2);
    EXPECT_EQ(u.take_output(), "ワードラップできませんでした.\n"_cp932);
    ASSERT_NE(u.st.files.work, nullptr);
    u.st.files.work->puts("F");
    flush_all(u.st);
    EXPECT_EQ(read_file(kept), document_bytes({BROKEN, "EF"}, true));
}

TEST(OverflowCheck, ReportsEveryLinePastTheMargin) {
    const std::string full(32, 'A');
    std::vector<std::string> lines(23, "AB");
    lines[0] = full;                        // exactly the width: no
    lines[1] = full + "        ";           // blanks only past the margin: no
    lines[2] = full + "  B";                // line 3: yes
    lines[3] = full + "\x82\xa0";           // a byte above 0x7F: no
    lines[17] = full + "C";                 // last line of page 1: shown as 2.0
    lines[18] = full + "~";                 // 2.1
    lines[22] = full + "D";                 // the line being typed: 2.5
    TestEditor t;
    t.open(document_bytes(lines, true));
    check_overflow(t.st);
    EXPECT_EQ(t.take_output(), "1.3\n2.0\n2.1\n2.5\n桁溢れは4個.\n"_cp932);
    EXPECT_EQ(t.st.session.display_line[0], '\0');
    // The work file stands at its end again.
    t.st.files.work->puts("E");
    lines.back() += "E";
    EXPECT_EQ(t.work(), document_bytes(lines, true));
}

TEST(OverflowCheck, FollowsTheLayoutAndCountsZero) {
    TestEditor t;
    t.open(document_bytes({std::string(40, 'A'), std::string(41, 'B')}, false, 1, 4020));
    check_overflow(t.st);
    EXPECT_EQ(t.take_output(), "1.2\n桁溢れは1個.\n"_cp932);

    TestEditor u;
    u.open("");
    check_overflow(u.st);
    EXPECT_EQ(u.take_output(), "桁溢れは0個.\n"_cp932);
}

TEST(Layout, SwitchesMessagesAndRefusals) {
    struct Case {
        const char* command;
        const char* output;
        int layout_code, columns, lines_per_page, entry_order, rejected;
    } cases[] = {
        {"-u", "3218\n", 3218, 32, 18, 1, 0},
        {"-uk4020", "桁行数4020\n"_cp932, 4020, 40, 20, 1, 0},
        {"-uk9999", "桁行数9999\n"_cp932, 9999, 99, 99, 1, 0},
        {"-uk 1010", "桁行数1010\n"_cp932, 1010, 10, 10, 1, 0},
        {"-uk999", "1010以上の値を指定します.\n"_cp932, 3218, 32, 18, 1, 0},
        {"-uk1009", "1010以上の値を指定します.\n"_cp932, 3218, 32, 18, 1, 0},
        {"-uk0", "", 3218, 32, 18, 1, 0},
        {"-uk-3218", "", 3218, 32, 18, 1, 0},
        {"-u3218", "", 3218, 32, 18, 1, 0},
        // Beyond the header's four digits (and beyond any line buffer).
        {"-uk10010", "1010以上9999以下の値を指定します.\n"_cp932, 3218, 32, 18, 1, 0},
        {"-uk51010", "1010以上9999以下の値を指定します.\n"_cp932, 3218, 32, 18, 1, 0},
        {"-ub0", "OK\n", 3218, 32, 18, 0, 0},
        {"-ub", "OK\n", 3218, 32, 18, 0, 0},
        {"-ub-1", "OK\n", 3218, 32, 18, -1, 0},
        {"-ub2", "", 3218, 32, 18, 1, 1},
        {"-uk3216b-1", "桁行数3216\nOK\n"_cp932, 3216, 32, 16, -1, 0},
        {"-ub0k4020", "桁行数4020\nOK\n"_cp932, 4020, 40, 20, 0, 0},
        {"-uk4020k3010", "桁行数4020\n"_cp932, 4020, 40, 20, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        TestEditor t;
        t.open("");
        t.input(c.command);
        set_layout(t.st, parse_command('u', t.st.session.input_line));
        EXPECT_EQ(t.take_output(), c.output);
        EXPECT_EQ(t.st.session.layout_code, c.layout_code);
        EXPECT_EQ(t.st.session.columns, c.columns);
        EXPECT_EQ(t.st.session.lines_per_page, c.lines_per_page);
        EXPECT_EQ(t.st.session.entry_order, c.entry_order);
        EXPECT_EQ(t.st.session.rejected, c.rejected);
    }
}

TEST(Layout, NewLayoutCountsPagesAtOnce) {
    TestEditor t;
    t.open(document_bytes(std::vector<std::string>(12, "AB")));
    t.input("-uk4010");
    set_layout(t.st, parse_command('u', t.st.session.input_line));
    recount(t.st);
    EXPECT_EQ(t.st.session.page, 1);
    EXPECT_EQ(t.st.session.line, 2);
}

}  // namespace
