// The document store: header check, recount, cut of the tail, header line
// on save, comparison.
#include <gtest/gtest.h>

#include <cstring>

#include "render/recount.h"
#include "state/document.h"
#include "support/test_support.h"

namespace {

TEST(Document, NewDocumentGetsAHeaderLine) {
    TestEditor t;
    t.open("");
    EXPECT_EQ(t.work(), header_line(1, 3218));
    EXPECT_EQ(t.st.session.line_count, 0);
    EXPECT_EQ(t.st.session.page, 0);
    EXPECT_EQ(t.st.session.line, 0);
    EXPECT_EQ(t.st.session.column, 0);

    // The page count of a new header line is the page the editor stands on
    // (left from the document before); only the save writes a computed one.
    TestEditor u;
    u.st.session.page = 2;
    u.open("");
    EXPECT_EQ(u.work(), header_line(3, 3218));
    EXPECT_EQ(u.st.session.page, 0);
}

TEST(Document, HeaderLayoutIsTakenAndBadHeadersRefused) {
    TestEditor t;
    t.open(document_bytes({"AB"}, false, 1, 4020));
    EXPECT_EQ(t.st.session.columns, 40);
    EXPECT_EQ(t.st.session.lines_per_page, 20);
    EXPECT_EQ(t.st.session.layout_code, 4020);

    // A layout without a cell per line or a line per page keeps the
    // editor's layout.
    TestEditor u;
    u.open(std::string(508, ' ') + "    \r\nAB\r\n");
    EXPECT_EQ(u.st.session.layout_code, 3218);
    EXPECT_EQ(u.st.session.lines_per_page, 18);

    // LF line ends pass: the work file gets CR LF.
    TestEditor v;
    v.open(std::string(504, ' ') + "00013218\nAB\n");
    EXPECT_EQ(v.work(), document_bytes({"AB"}));
    EXPECT_EQ(document_differs(v.st, v.st.files.document, v.st.files.work), 0);

    TestEditor w;
    EXPECT_THROW(w.open("short header\r\n"), std::runtime_error);
    EXPECT_EQ(w.take_output(), "Header=14\n");
}

struct RecountCase {
    int complete_lines;
    bool partial;
    int page, line, column, line_count;
};

TEST(Document, RecountPositions) {
    const RecountCase cases[] = {
        {0, false, 0, 0, 0, 0},   {3, false, 0, 3, 0, 3},  {17, true, 0, 17, 5, 18},
        {18, false, 1, 0, 0, 18}, {18, true, 1, 0, 5, 19}, {19, false, 1, 1, 0, 19},
    };
    for (const RecountCase& c : cases) {
        std::vector<std::string> lines(static_cast<size_t>(c.complete_lines), "AB");
        if (c.partial) lines.push_back("CDEFG");
        TestEditor t;
        t.open(document_bytes(lines, c.partial));
        SCOPED_TRACE(c.complete_lines);
        EXPECT_EQ(t.st.session.page, c.page);
        EXPECT_EQ(t.st.session.line, c.line);
        EXPECT_EQ(t.st.session.column, c.column);
        EXPECT_EQ(t.st.session.line_count, c.line_count);
    }
}

TEST(Document, RecountOfABodyWithoutCompleteLineIsOnTheFirstPage) {
    TestEditor t;
    t.st.session.page = 4;  // left from a document before
    t.open(document_bytes({"AB"}, true));
    EXPECT_EQ(t.st.session.page, 0);
    EXPECT_EQ(t.st.session.column, 2);
}

// A line longer than a read is taken in pieces; a body that ends with a line
// end still ends at column 0, with an empty display line.
TEST(Document, RecountOfALineLongerThanARead) {
    const std::string long_line(600, 'A');
    TestEditor t;
    t.open(document_bytes({long_line, "BC"}));
    EXPECT_EQ(t.st.session.column, 0);
    EXPECT_STREQ(t.st.session.display_line, "");
    EXPECT_EQ(t.st.session.line_count, 3);

    TestEditor u;
    u.open(document_bytes({long_line, "BC"}, true));
    EXPECT_EQ(u.st.session.column, 2);
}

TEST(Document, RecountStopsAtTheLimitAndLeavesTheWorkFileAtItsEnd) {
    std::vector<std::string> lines(10002, "A");
    TestEditor t;
    t.open(document_bytes(lines));
    recount(t.st);
    EXPECT_EQ(t.take_output(), "行数が10000を超えました.\n"_cp932);
    t.st.files.work->putc('Z');
    std::string w = t.work();
    EXPECT_EQ(w.substr(w.size() - 4), "A\r\nZ");
}

TEST(Document, WriteHeaderCountsPagesOfAllLines) {
    const std::pair<int, int> cases[] = {{0, 1}, {18, 1}, {19, 2}, {36, 2}, {37, 3}};
    for (auto [lines, pages] : cases) {
        TestEditor t;
        t.open(document_bytes(std::vector<std::string>(static_cast<size_t>(lines), "A")));
        TextStream* doc = t.st.files.streams.open(t.dir.file("saved").c_str(), "w+");
        write_header(t.st, doc);
        t.st.files.streams.close(doc);
        EXPECT_EQ(read_file(t.dir.file("saved")), header_line(pages)) << lines;
    }
}

// The page count field holds four digits: a longer count would make a
// header line that no opening accepts.
TEST(Document, WriteHeaderPageCountStaysInItsField) {
    TestEditor t;
    t.open(document_bytes(std::vector<std::string>(10000, "A"), false, 1, 3201));
    TextStream* doc = t.st.files.streams.open(t.dir.file("saved").c_str(), "w+");
    write_header(t.st, doc);
    t.st.files.streams.close(doc);
    EXPECT_EQ(read_file(t.dir.file("saved")), header_line(9999, 3201));
}

struct CutCase {
    const char* name;
    std::vector<std::string> lines;
    bool last_open;
    int n;
    std::vector<std::string> left;
    bool left_open;
    const char* cut_text;  // nullptr: unchanged
};

TEST(Document, CutTail) {
    const CutCase cases[] = {
        {"part of the last line", {"AB", "PQRST"}, true, 3, {"AB", "PQ"}, true, nullptr},
        {"the whole last line", {"AB", "PQRST"}, true, 5, {"AB"}, false, "PQRST"},
        {"the only line", {"PQRST"}, true, 5, {}, false, "PQRST"},
        {"line and the line end before it", {"AB", "PQRST"}, true, 7, {"AB"}, true, nullptr},
        {"line end after an empty line", {"AB", "", "PQ"}, true, 4, {"AB"}, false, ""},
        {"more than the body", {"AB", "CD"}, false, 100, {}, false, "AB"},
        {"a line end is never split", {"AB", "CD"}, false, 1, {"AB", "CD"}, false, nullptr},
    };
    for (const CutCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestEditor t;
        t.open(document_bytes(c.lines, c.last_open));
        std::strcpy(t.st.session.cut_text, "old");
        cut_tail(t.st, c.n);
        EXPECT_EQ(t.work(), document_bytes(c.left, c.left_open));
        EXPECT_STREQ(t.st.session.cut_text, c.cut_text ? c.cut_text : "old");
        // The work file stands at its end.
        t.st.files.work->putc('Z');
        EXPECT_EQ(t.work(), document_bytes(c.left, c.left_open) + "Z");
    }
}

TEST(Document, CutTailOfAnEmptyBodyChangesNothing) {
    TestEditor t;
    t.open("");
    std::strcpy(t.st.session.cut_text, "old");
    cut_tail(t.st, 5);
    EXPECT_EQ(t.work(), header_line());
    EXPECT_STREQ(t.st.session.cut_text, "old");
}

TEST(Document, DocumentDiffers) {
    TestEditor t;
    t.open(document_bytes({"AB", "CD"}, true));
    EXPECT_EQ(document_differs(t.st, t.st.files.document, t.st.files.work), 0);
    t.st.files.work->putc('E');
    EXPECT_EQ(document_differs(t.st, t.st.files.document, t.st.files.work), 1);
    EXPECT_EQ(file_exists(t.st, t.st.files.document_name), 1);
    EXPECT_EQ(file_exists(t.st, t.dir.file("nothing").c_str()), 0);
}

// Comparing and copying read the files through buffers of their own: the
// line being typed, the cut text and the display line stay as they were.
TEST(Document, CopyingLeavesTheSessionsLinesAlone) {
    TestEditor t;
    t.open(document_bytes({"AB", "CD"}, true));
    t.input("-s");
    copy_text(t.st.session.cut_text, INPUT_LINE_SIZE, "XY");
    copy_text(t.st.session.display_line, DISPLAY_LINE_SIZE, "ZZ");
    TextStream* copy = t.st.files.streams.open(t.dir.file("copy").c_str(), "w+");
    write_header(t.st, copy);
    t.st.files.work->rewind();
    read_header_line(t.st.files.work);
    EXPECT_TRUE(copy_stream(t.st, t.st.files.work, copy));
    t.st.files.streams.close(copy);
    EXPECT_EQ(read_file(t.dir.file("copy")), document_bytes({"AB", "CD"}, true));
    EXPECT_STREQ(t.st.session.input_line, "-s");
    EXPECT_STREQ(t.st.session.cut_text, "XY");
    EXPECT_STREQ(t.st.session.display_line, "ZZ");
}

// The comparison at the end leaves the lines it read last in the input line
// and the cut text: a write-back after the next document was opened finds
// the work file's last line there.
TEST(Document, ComparingLeavesTheLastLinesReadBehind) {
    TestEditor t;
    t.open(document_bytes({"AB", "CD"}, true));
    copy_text(t.st.session.cut_text, INPUT_LINE_SIZE, "XY");
    t.input("-f other");
    EXPECT_EQ(document_differs(t.st, t.st.files.document, t.st.files.work), 0);
    EXPECT_STREQ(t.st.session.cut_text, "CD");
    t.st.files.work->seek_end();
    t.st.files.work->puts("E", 1);
    EXPECT_EQ(document_differs(t.st, t.st.files.document, t.st.files.work), 1);
    EXPECT_STREQ(t.st.session.cut_text, "CDE");
    // The typed line is the user's: no reader of a file writes into it.
    EXPECT_STREQ(t.st.session.input_line, "-f other");
}

}  // namespace
