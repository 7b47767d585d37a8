// Pasting a braille file: the '<' command.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "exchange/exchange.h"
#include "support/editor_fixture.h"

namespace {

// Commands and the link and mkdir calls use relative names, while write_file gets paths from
// t.dir; the tests rely on both reaching the same directory.
class Paste : public EditorInItsDirectory {
protected:
    // Runs one paste command and returns its output.
    std::string paste(const std::string& command) {
        t.input(command);
        paste_file(t.st, parse_command('<', t.st.session.input_line));
        return t.take_output();
    }
};

TEST_F(Paste, AppendsTheBodyAddingBseToANameWithoutDot) {
    t.open(document_bytes({"AB"}));
    // The page count 7 and layout 4020 belong to the pasted header. The expected work file below
    // has the default header, so only body lines may come across.
    write_file(t.dir.file("story.bse"), document_bytes({"CD", "EF"}, false, 7, 4020));
    EXPECT_EQ(paste("<story"), "story.bseの内容を貼り付けます.\n2行読み込みました.\nP1-L4-C1\n"_cp932);
    EXPECT_EQ(t.work(), document_bytes({"AB", "CD", "EF"}));
    EXPECT_EQ(t.st.session.line_count, 3);
    EXPECT_EQ(t.st.session.display_line[0], '\0');

    // A name with a '.' anywhere is opened as written.
    write_file(t.dir.file("back.up\\story"), document_bytes({"GH"}));
    // A backslash is an ordinary character in a POSIX file name, so this is one file in the
    // directory. Its only dot stands before the backslash, and it still keeps ".bse" from being
    // added.
    EXPECT_EQ(paste("<back.up\\story"),
              "back.up\\storyの内容を貼り付けます.\n1行読み込みました.\nP1-L5-C1\n"_cp932);
    EXPECT_EQ(t.work(), document_bytes({"AB", "CD", "EF", "GH"}));
}

TEST_F(Paste, StartPageSkipsWholePagesOfTheEditorsLayout) {
    struct Case {
        const char* switches;
        std::vector<std::string> appended;
        const char* count_line;
    };
    // Layout 3202 has 2 lines a page, so ;b3 skips (3 - 1) * 2 = 4 lines and leaves E, and ;b 2
    // skips 2. Numbers below 1 act as 1. ;b4 would skip 6 of the 5 lines: nothing is appended and
    // the count message is left out.
    const Case cases[] = {
        {";b3", {"E"}, "1行読み込みました.\n"_cp932},
        {";xb 2", {"C", "D", "E"}, "3行読み込みました.\n"_cp932},
        {";b1", {"A", "B", "C", "D", "E"}, "5行読み込みました.\n"_cp932},
        {";b0", {"A", "B", "C", "D", "E"}, "5行読み込みました.\n"_cp932},
        {";b-2", {"A", "B", "C", "D", "E"}, "5行読み込みました.\n"_cp932},
        {";b4", {}, ""},
    };
    // The pasted file's own layout (4 lines a page) is not looked at.
    write_file(t.dir.file("story.bse"), document_bytes({"A", "B", "C", "D", "E"}, false, 1, 3204));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.switches);
        // Opening afresh for each case keeps earlier pastes from adding to the line total.
        t.open(document_bytes({"Z"}, false, 1, 3202));
        std::vector<std::string> lines = {"Z"};
        lines.insert(lines.end(), c.appended.begin(), c.appended.end());
        char position[32];
        int total = static_cast<int>(lines.size());
        // The cursor stands on the line after the last complete one. For ;b3 the lines are Z and
        // E, total 2, which gives P2-L1; for ;b4 only Z remains, which gives P1-L2.
        std::snprintf(position, sizeof position, "P%d-L%d-C1\n", total / 2 + 1, total % 2 + 1);
        EXPECT_EQ(paste(std::string("<story") + c.switches),
                  std::string("story.bseの内容を貼り付けます.\n"_cp932) + c.count_line + position);
        // The header still says one page even when the paste has filled three: pasting does not
        // update the page count.
        EXPECT_EQ(t.work(), document_bytes(lines, false, 1, 3202));
    }
}

TEST_F(Paste, FileOfOnlyAHeaderLineAppendsNothing) {
    t.open(document_bytes({"AB"}));
    write_file(t.dir.file("empty.bse"), header_line());
    EXPECT_EQ(paste("<empty.bse"), "empty.bseの内容を貼り付けます.\nP1-L2-C1\n"_cp932);
    EXPECT_EQ(t.work(), document_bytes({"AB"}));
}

TEST_F(Paste, FirstLineJoinsAnUnterminatedLastLine) {
    t.open(document_bytes({"AB", "CDE"}, true));
    write_file(t.dir.file("story.bse"), document_bytes({"FG", "HI"}));
    // The count is of lines read from the pasted file, not of lines gained: FG completes CDE, so
    // two lines read add only one to the document.
    EXPECT_EQ(paste("<story"), "story.bseの内容を貼り付けます.\n2行読み込みました.\nP1-L4-C1\n"_cp932);
    EXPECT_EQ(t.work(), document_bytes({"AB", "CDEFG", "HI"}));

    // A pasted last line without a line end is left open for typing.
    write_file(t.dir.file("tail.bse"), document_bytes({"JK", "LM"}, true));
    EXPECT_EQ(paste("<tail"), "tail.bseの内容を貼り付けます.\n2行読み込みました.\nP1-L5-C3\n"_cp932);
    EXPECT_EQ(t.work(), document_bytes({"AB", "CDEFG", "HI", "JK", "LM"}, true));
    // The session column counts from 0, so 2 is the C3 shown above, the cell after LM.
    EXPECT_EQ(t.st.session.column, 2);
}

TEST_F(Paste, RefusalsLeaveTheWorkFileUnchanged) {
    t.open(document_bytes({"AB"}, true));
    write_file(t.dir.file("lf.bse"), std::string(512, ' ') + "\nCD\n");
    write_file(t.dir.file("story.txt"), "plain text\r\n");
    ASSERT_EQ(mkdir("folder", 0755), 0);
    const std::pair<const char*, const char*> cases[] = {
        {"<", "FileName?\n"},
        {"<;b2", "FileName?\n"},
        {"<missing", "読み込めませんでした.\n"_cp932},
        {"<lf.bse", "読み込めませんでした.\n"_cp932},
        {"<story.txt", "読み込めませんでした.\n"_cp932},
        {"<folder", "読み込めませんでした.\n"_cp932},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        // A refusal prints its message alone, without the line announcing the paste, so the file
        // has to be checked before anything is announced.
        EXPECT_EQ(paste(c.first), c.second);
        EXPECT_EQ(t.work(), document_bytes({"AB"}, true));
    }
    // A line that does not begin with '<' is no paste.
    EXPECT_EQ(paste("x<story"), "");
}

TEST_F(Paste, NameTooLongIsRefusedNotCut) {
    t.open(document_bytes({"AB"}));
    // Files a cut name would reach.
    std::string stem(251, 'a');
    // This name has 251 + 4 = 255 characters, the usual Linux limit for one name. Cutting the
    // 260-character name to 255 would open this file, and cutting the other after ".bse" is added
    // would open the next one.
    write_file(t.dir.file(stem + ".bse"), document_bytes({"CD"}));
    write_file(t.dir.file(std::string(255, 'a')), document_bytes({"CD"}));
    // 255 characters leave no room for ".bse"; 260 do not fit at all.
    for (const std::string& name : {std::string(255, 'a'), stem + ".bsexxxxx"}) {
        EXPECT_EQ(paste("<" + name + ";b1"), "読み込めませんでした.\n"_cp932);
        EXPECT_EQ(t.work(), document_bytes({"AB"}));
    }
}

TEST_F(Paste, TheEditorsOwnFilesAreRefused) {
    t.open(document_bytes({"AB"}));
    // Scratch files that hold a valid header line, so that only their
    // identity refuses them.
    write_file(t.dir.file("kiv001.tmp"), document_bytes({"CD"}));
    write_file(t.dir.file("kiv003.tmp"), document_bytes({"CD"}));
    ASSERT_EQ(symlink("kiv000.kvw", "alias.bse"), 0);
    // The hard link needs kiv001.tmp to exist already. Neither link shares its target's name, so
    // comparing names would let both through; the file behind the name has to be compared.
    ASSERT_EQ(link("kiv001.tmp", "hard.bse"), 0);
    const std::string names[] = {"kiv000.kvw", "./kiv000.kvw", t.st.files.work_name, "alias",
                                 "kiv001.tmp", "hard",         "kiv003.tmp"};
    // The list also spells one file in different ways, with "./" and with the stored work name.
    // "alias" and "hard" have no dot, so they reach the links through the added ".bse".
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(paste("<" + name), "読み込めませんでした.\n"_cp932);
        EXPECT_EQ(t.work(), document_bytes({"AB"}));
    }
    // Another document is pasted as usual.
    write_file(t.dir.file("other.bse"), document_bytes({"CD"}));
    EXPECT_EQ(paste("<other"), "other.bseの内容を貼り付けます.\n1行読み込みました.\nP1-L3-C1\n"_cp932);
}

}  // namespace
