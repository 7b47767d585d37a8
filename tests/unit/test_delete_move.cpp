// Deletion, moves of the entry column and the write-back of a cut line.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>

#include "edit/edit.h"
#include "render/recount.h"
#include "state/document.h"
#include "support/test_support.h"

namespace {

// Runs one command of the family as the command loop does.
void run(TestEditor& t, const std::string& command) {
    t.input(command);
    delete_or_move(t.st, parse_command('d', t.st.session.input_line));
    recount(t.st);
}

// Appends cells at the end of the work file as typing does.
void type(TestEditor& t, const std::string& cells) {
    t.st.files.work->puts(cells.c_str());
    t.st.session.column += static_cast<int>(cells.size());
}

TEST(DeleteMove, DeletionStaysInsideTheCurrentLine) {
    struct Case {
        const char* command;
        const char* left;
    } cases[] = {{"-3", "PQ"}, {"-1", "PQRS"}, {"-5", ""}, {"-9", ""}, {"-99999999999", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        TestEditor t;
        t.open(document_bytes({"AB", "PQRST"}, true));
        run(t, c.command);
        EXPECT_EQ(t.work(), document_bytes({"AB", c.left}, true));
        EXPECT_EQ(t.st.session.column, static_cast<int>(std::strlen(c.left)));
    }
}

TEST(DeleteMove, DeletingTheWholeLineCanBeWrittenBack) {
    TestEditor t;
    t.open(document_bytes({"PQRST"}, true));
    std::strcpy(t.st.session.cut_text, "OLD");
    run(t, "-3");
    EXPECT_STREQ(t.st.session.cut_text, "OLD");  // part of the line: cut_text kept
    run(t, "-9");
    EXPECT_STREQ(t.st.session.cut_text, "PQ");
    EXPECT_EQ(t.st.session.column, 0);
    run(t, "-.");
    EXPECT_EQ(t.work(), document_bytes({"PQ"}, true));
    EXPECT_EQ(t.st.session.column, 2);

    // On an empty current line nothing is deleted.
    TestEditor u;
    u.open(document_bytes({"AB"}));
    run(u, "-4");
    EXPECT_EQ(u.work(), document_bytes({"AB"}));
}

TEST(DeleteMove, LineEndDeletion) {
    // The cell of the new line and the line end go.
    TestEditor t;
    t.open(document_bytes({"ABCDEFGHIJKL", "M"}, true));
    run(t, "-/");
    EXPECT_EQ(t.work(), document_bytes({"ABCDEFGHIJKL"}, true));
    EXPECT_EQ(t.st.session.column, 12);

    // Right after a line end only the line end goes.
    TestEditor u;
    u.open(document_bytes({"ABC"}));
    run(u, "-/");
    EXPECT_EQ(u.work(), document_bytes({"ABC"}, true));

    // After an empty line, cut_text is emptied.
    TestEditor v;
    v.open(document_bytes({"ABC", ""}));
    std::strcpy(v.st.session.cut_text, "OLD");
    run(v, "-/");
    EXPECT_EQ(v.work(), document_bytes({"ABC"}));
    EXPECT_STREQ(v.st.session.cut_text, "");

    // With no complete line in the body nothing changes.
    for (bool open_line : {false, true}) {
        TestEditor w;
        w.open(open_line ? document_bytes({"AB"}, true) : document_bytes({}));
        std::string before = w.work();
        run(w, "-/");
        EXPECT_EQ(w.work(), before);
    }
}

TEST(DeleteMove, MoveThenInsertReplaceOrRemove) {
    // Insert: move to column 5, type XY, write back shifted by 2.
    TestEditor t;
    t.open(document_bytes({"AB", "PQRSTUV"}, true));
    run(t, "-05");
    EXPECT_EQ(t.work(), document_bytes({"AB", "PQRS"}, true));
    EXPECT_EQ(t.st.session.column, 4);
    EXPECT_EQ(t.st.session.start_column, 4);
    EXPECT_STREQ(t.st.session.cut_text, "PQRSTUV");
    type(t, "XY");
    run(t, "-.2");
    EXPECT_EQ(t.work(), document_bytes({"AB", "PQRSXYTUV"}, true));
    EXPECT_EQ(t.st.session.column, 9);
    EXPECT_STREQ(t.st.session.cut_text, "PQPQRSTUV");  // the shift lasts

    // Replace: nothing typed, plain write-back gives the line back.
    TestEditor u;
    u.open(document_bytes({"PQRSTUV"}, true));
    run(u, "-05");
    run(u, "-.");
    EXPECT_EQ(u.work(), document_bytes({"PQRSTUV"}, true));

    // Remove: delete two cells before the target, write back shifted left.
    TestEditor v;
    v.open(document_bytes({"PQRSTUV"}, true));
    run(v, "-05");
    run(v, "-2");
    run(v, "-.-2");
    EXPECT_EQ(v.work(), document_bytes({"PQTUV"}, true));
    EXPECT_STREQ(v.st.session.cut_text, "RSTUV");
}

TEST(DeleteMove, MoveToASpace) {
    struct Case {
        const char* line;
        const char* command;
        int kept;
    } cases[] = {
        {"ABC DEF GHI", "-001", 3}, {"ABC DEF GHI", "-002", 7}, {"ABC DEF GHI", "-009", 7},
        {"ABC DEF GHI", "-00", 7},  {"ABCDEF", "-003", 6},      {"ABCDEF", "-00", 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.line) + " " + c.command);
        TestEditor t;
        t.open(document_bytes({c.line}, true));
        run(t, c.command);
        EXPECT_EQ(t.work(), document_bytes({std::string(c.line, static_cast<size_t>(c.kept))}, true));
        EXPECT_EQ(t.st.session.column, c.kept);
        EXPECT_STREQ(t.st.session.cut_text, c.line);
    }
}

TEST(DeleteMove, MoveKeepingTheWholeLineOrOnAnEmptyLine) {
    // -0 leaves the line as it was and copies it into cut_text.
    TestEditor t;
    t.open(document_bytes({"AB", "PQRST"}, true));
    run(t, "-0");
    EXPECT_EQ(t.work(), document_bytes({"AB", "PQRST"}, true));
    EXPECT_STREQ(t.st.session.cut_text, "PQRST");

    // On an empty line the moves take the line cut before.
    TestEditor u;
    u.open(document_bytes({"AB"}));
    std::strcpy(u.st.session.cut_text, "WXYZ");
    run(u, "-03");
    EXPECT_EQ(u.work(), document_bytes({"AB", "WX"}, true));
}

TEST(DeleteMove, MoveTargetBeyondTheCutLineStopsAtItsEnd) {
    TestEditor t;
    t.open(document_bytes({"ABC"}, true));
    run(t, "-09");
    EXPECT_EQ(t.work(), document_bytes({"ABC"}, true));
    EXPECT_EQ(t.st.session.column, 3);
    EXPECT_EQ(t.st.session.start_column, 3);

    TestEditor u;
    u.open(document_bytes({"AB"}));
    std::strcpy(u.st.session.cut_text, "WX");
    run(u, "-099999999999");
    EXPECT_EQ(u.work(), document_bytes({"AB", "WX"}, true));
}

TEST(DeleteMove, MoveAppendsNothingWhenTheLineCouldNotBeCut) {
    TestEditor t;
    t.open(document_bytes({"ABC"}, true));
    std::strcpy(t.st.session.cut_text, "WXYZ");
    ASSERT_EQ(::mkdir(t.st.files.scratch_name, 0755), 0);  // the scratch file cannot be made
    run(t, "-05");
    EXPECT_EQ(t.work(), document_bytes({"ABC"}, true));
    EXPECT_STREQ(t.st.session.cut_text, "WXYZ");
}

TEST(DeleteMove, WriteBackShifts) {
    struct Case {
        const char* cut;
        int column;
        const char* command;
        const char* shifted;
    } cases[] = {
        {"ABC", 0, "-.5", "ABC"},          // longer than the text: no shift
        {"ABC", 0, "-.3", "ABCABC"},       {"ABCDE", 0, "-.-2", "CDE"},
        {"ABC", 0, "-.-9", ""},            {"ABC", 0, "-.-2147483648", ""},
        {"ABC", 4, "-.", "ABC"},           // not longer than the column: nothing appended
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        TestEditor t;
        t.open(document_bytes({"ZZZZ"}, true));
        if (c.column == 0) run(t, "-9");
        std::strcpy(t.st.session.cut_text, c.cut);
        run(t, c.command);
        EXPECT_STREQ(t.st.session.cut_text, c.shifted);
        std::string shifted = c.shifted;
        std::string line = c.column == 0 ? shifted : "ZZZZ";
        EXPECT_EQ(t.work(), document_bytes({line}, true));
    }
}

TEST(DeleteMove, RightShiftNeverOverrunsTheCutLine) {
    std::string line;
    for (int i = 0; i < 300; ++i) line += static_cast<char>('A' + i % 26);
    TestEditor t;
    t.open(document_bytes({line}, true));
    run(t, "-0");
    run(t, "-.300");
    // The shifted text is bounded to what one line read holds with its
    // line end, and the line written back is that long.
    EXPECT_EQ(std::strlen(t.st.session.cut_text), 510u);
    EXPECT_EQ(t.work(), document_bytes({line + line.substr(0, 210)}, true));
    EXPECT_EQ(t.st.session.column, 510);

    // A full-length cut line shifted by its own length.
    TestEditor u;
    u.open(document_bytes({"A"}));
    std::memset(u.st.session.cut_text, 'B', 511);
    u.st.session.cut_text[511] = '\0';
    run(u, "-.511");
    EXPECT_EQ(std::strlen(u.st.session.cut_text), 510u);
}

TEST(DeleteMove, OnlyCommandsBeginningWithAMinus) {
    TestEditor t;
    t.open(document_bytes({"PQRST"}, true));
    run(t, "3");
    EXPECT_EQ(t.work(), document_bytes({"PQRST"}, true));
}

}  // namespace
