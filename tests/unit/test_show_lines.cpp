// The '*' command: the line being typed, whole pages, and their options.
#include <gtest/gtest.h>

#include "app/editor.h"
#include "support/test_support.h"
#include "view/view.h"

namespace {

// Runs one '*' command and returns what it printed.
std::string show(TestEditor& t, const std::string& command) {
    t.input(command);
    show_lines(t.st, parse_command('*', t.st.session.input_line));
    return t.take_output();
}

// The work file is unchanged and stands at its end, where the next cell goes.
void expect_work_untouched(TestEditor& t, const std::string& document) {
    EXPECT_EQ(t.work(), document);
    EXPECT_EQ(t.st.files.work->tell(), static_cast<long>(document.size()));
}

TEST(ShowLines, LineBeingTyped) {
    TestEditor t;
    std::string doc = document_bytes({"AB", "CDEFG"}, true);
    t.open(doc);
    EXPECT_EQ(show(t, "*"), "P1-L2-C6\nうるらえれ"_cp932);
    expect_work_untouched(t, doc);
    EXPECT_EQ(show(t, "*-"), "うるらえれ"_cp932);
    // The line runs through the display sequence: a closing double quote
    // cell reads as its punctuation mark.
    t.open(document_bytes({"AB\""}, true));
    EXPECT_EQ(show(t, "*"), "P1-L1-C4\nあい中"_cp932);
}

TEST(ShowLines, LineBeingTypedOnALaterPage) {
    TestEditor t;
    std::string doc = document_bytes({"A", "B", "C", "D", "EF"}, true, 2, 3203);
    t.open(doc);
    EXPECT_EQ(show(t, "*"), "P2-L2-C3\nらえ"_cp932);
    expect_work_untouched(t, doc);
}

TEST(ShowLines, EndOfFileWhenTheLastLineIsEnded) {
    TestEditor t;
    std::string doc = document_bytes({"AB", "CD"});
    t.open(doc);
    EXPECT_EQ(show(t, "*"), "P1-L3-C1\n(End Of File)");
    EXPECT_EQ(show(t, "*-"), "(End Of File)");
    expect_work_untouched(t, doc);
    t.open(header_line());
    EXPECT_EQ(show(t, "*"), "P1-L1-C1\n(End Of File)");
}

TEST(ShowLines, FromAColumn) {
    TestEditor t;
    t.open(document_bytes({"ABCD\""}, true));
    struct Case {
        const char* command;
        const char* shown;
    } cases[] = {
        // Raw glyphs from the cell on: no punctuation fix-up at the end.
        {"*03", "うる五"_cp932},
        {"*05", "五"_cp932},
        {"*02", "いうる五"_cp932},
        {"*06", ""},  // the cell after the last one
        // Out of range: the whole line through the display sequence.
        {"*01", "あいうる中"_cp932},
        {"*00", "あいうる中"_cp932},
        {"*0", "あいうる中"_cp932},
        {"*07", "あいうる中"_cp932},
        {"*09", "あいうる中"_cp932},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(show(t, c.command), std::string("P1-L1-C6\n") + c.shown) << c.command;
        EXPECT_EQ(t.st.session.start_column, 0) << c.command;
    }
}

TEST(ShowLines, FromAColumnBeyondACutShortRendering) {
    TestEditor t;
    // 'a' is not in the cell table: rendering stops after two glyphs.
    t.open(document_bytes({"ABaCD"}, true));
    EXPECT_EQ(show(t, "*-"), "あい"_cp932);
    EXPECT_EQ(show(t, "*04"), "P1-L1-C6\n");
    EXPECT_EQ(show(t, "*03"), "P1-L1-C6\n");
}

TEST(ShowLines, Pages) {
    TestEditor t;
    // Three lines a page; ten complete lines, the end on the fourth page.
    std::string doc =
        document_bytes({"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"}, false, 4, 3203);
    t.open(doc);
    struct Case {
        const char* command;
        const char* shown;
    } cases[] = {
        {"**", "P4-L2-C1\nろ\n(End Of File)"_cp932},
        {"**0", "P4-L2-C1\nろ\n(End Of File)"_cp932},
        {"**1", "P4-L2-C1\nあ\nい\nう\n(End Of File)"_cp932},
        {"**2.3", "P4-L2-C1\nる\nら\nえ\nれ\nり\nお\n(End Of File)"_cp932},
        {"**3.9", "P4-L2-C1\nれ\nり\nお\nろ\n(End Of File)"_cp932},
        {"**3.2", "P4-L2-C1\n(End Of File)"},
        {"**9", "P4-L2-C1\n(End Of File)"},
        {"**-2", "(End Of File)"},
        {"*-**1", "あ\nい\nう\n(End Of File)"_cp932},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(show(t, c.command), c.shown) << c.command;
        expect_work_untouched(t, doc);
    }
}

TEST(ShowLines, PagesEndingInTheLineBeingTyped) {
    TestEditor t;
    t.open(document_bytes({"A", "B", "C", "D", "E"}, true, 2, 3203));
    EXPECT_EQ(show(t, "**"), "P2-L2-C2\nる\nら"_cp932);
    // No first page: the current one, and the pages after it.
    EXPECT_EQ(show(t, "**.2"), "P2-L2-C2\nる\nら"_cp932);
    EXPECT_EQ(show(t, "**1.2"), "P2-L2-C2\nあ\nい\nう\nる\nら"_cp932);
}

TEST(ShowLines, CompactRemovesPairsOfSpaces) {
    // A cell table whose blank cell reads as two ASCII spaces.
    TestEditor t(false);
    write_file(t.dir.file("celmap.dat"), "000000   \r\n100000Aあ\r\n110000Bい\r\n"_cp932);
    ASSERT_TRUE(open_tables(t.st));
    t.open(document_bytes({"A B", "B  A"}, true));
    EXPECT_EQ(show(t, "*-"), "い    あ"_cp932);
    EXPECT_EQ(show(t, "*-x"), "いあ"_cp932);
    EXPECT_EQ(show(t, "**x"), "P1-L2-C5\nあい\nいあ"_cp932);
    EXPECT_EQ(show(t, "**"), "P1-L2-C5\nあ  い\nい    あ"_cp932);
}

}  // namespace
