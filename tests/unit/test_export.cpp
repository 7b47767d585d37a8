// Export to a braille document or a kana text file: the '>' and ">>"
// commands.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "exchange/exchange.h"
#include "render/recount.h"
#include "state/document.h"
#include "support/editor_fixture.h"

namespace {

// Substitutions are switched off so that the kana text depends on the cell
// table alone.
class Export : public EditorInItsDirectory {
protected:
    void SetUp() override {
        EditorInItsDirectory::SetUp();
        t.st.tables.substitutions.clear();
        t.st.tables.substitutions_loaded = false;
    }

    // The command code passed is '>' for ">>" as well, so appending can be told from replacing
    // only by the input line. The output is taken after each command, so a returned string holds
    // that command's messages alone.
    std::string run(const std::string& command) {
        t.input(command);
        export_file(t.st, parse_command('>', t.st.session.input_line));
        return t.take_output();
    }
    std::string file(const std::string& name) { return read_file(t.dir.file(name)); }
};

// The lines AB and CD as text: A gives あ, B い, C う and D る, two CP932 bytes each.
const char* const KANA = "あい\r\nうる\r\n"_cp932;

TEST_F(Export, FormatFollowsTheExtensionAndTheTSwitch) {
    // The dot in the directory name must not count as the start of an extension: sub.d/t1 and
    // sub.d/b1 have none, so the t switch alone decides their format.
    ASSERT_EQ(mkdir("sub.d", 0755), 0);
    // Two lines fill one page at 18 lines a page, yet the header says 3. The export has to pass
    // this header on as it stands, not compute a new count.
    const std::string braille = document_bytes({"AB", "CD"}, false, 3, 3218);
    struct Case {
        const char* command;
        const char* name;
        bool text;
    };
    // A .txt name in either case gives text and .bse gives braille even with t; for other names t
    // decides. No command has the y switch, so each name must be new, and out.TXT and out.txt must
    // be two files to the file system.
    const Case cases[] = {
        {">out", "out", false},          {">out.TXT", "out.TXT", true},
        {">out.txt;b1", "out.txt", true}, {">out.bse;t", "out.bse", false},
        {">out.Bse", "out.Bse", false},  {">out.doc;t", "out.doc", true},
        {">out.dat", "out.dat", false},  {">sub.d/t1;t", "sub.d/t1", true},
        {">sub.d/b1", "sub.d/b1", false},
    };
    t.open(braille);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        std::string expected = std::string(c.text ? "テキスト形式で、"_cp932 : "点字形式で、"_cp932) + c.name +
                               "へ保存します.\n2行出力しました.\n"_cp932;
        EXPECT_EQ(run(c.command), expected);
        EXPECT_EQ(file(c.name), c.text ? KANA : braille);
    }
    // The work file is not changed and stands at its end.
    EXPECT_EQ(t.work(), braille);
    // Still 2 after nine exports: each one counts from the start again and adds nothing to the
    // position before.
    EXPECT_EQ(t.st.session.line, 2);
    EXPECT_EQ(t.st.session.line_count, 2);
}

TEST_F(Export, ExistingTargetIsReplacedOnlyWithY) {
    t.open(document_bytes({"AB"}));
    EXPECT_EQ(run(">out.bse"), "点字形式で、out.bseへ保存します.\n1行出力しました.\n"_cp932);
    t.open(document_bytes({"CD"}));
    // The refusal is the whole output: the existing file is noticed before the format message is
    // printed.
    EXPECT_EQ(run(">out.bse"), "ファイルは既に存在しています.\n"_cp932);
    EXPECT_EQ(file("out.bse"), document_bytes({"AB"}));
    EXPECT_EQ(run(">out.bse;y"), "点字形式で、out.bseへ保存します.\n1行出力しました.\n"_cp932);
    EXPECT_EQ(file("out.bse"), document_bytes({"CD"}));
}

// Three lines are replaced by one, so a target that was not emptied first would show its old tail
// after the new line end.
TEST_F(Export, ReplacedTargetHoldsTheNewBytesOnly) {
    t.open(document_bytes({"ABABAB", "CD", "EF"}));
    run(">long.txt");
    run(">long.bse");
    t.open(document_bytes({"A"}));
    EXPECT_EQ(run(">long.txt;y"), "テキスト形式で、long.txtへ保存します.\n1行出力しました.\n"_cp932);
    EXPECT_EQ(file("long.txt"), "あ\r\n"_cp932);
    run(">long.bse;y");
    EXPECT_EQ(file("long.bse"), document_bytes({"A"}));
}

// The export reads the whole work file and leaves the state that a recount
// leaves, the message for too many lines included.
TEST_F(Export, LeavesTheStateOfARecount) {
    std::vector<std::string> many(MAX_BODY_LINES + 2, "AB");
    struct Case {
        std::vector<std::string> lines;
        bool last_open;
    };
    const Case cases[] = {
        {{"AB", "CD"}, false},
        {{"AB", "#A;"}, true},
        {{std::string(600, 'A'), "B"}, false},  // a line read in two pieces
        {{std::string(700, 'C')}, true},
        {many, false},
        {many, true},
    };
    for (const Case& c : cases) {
        // From the second round on the targets exist, hence y in each command. With b2 the first
        // page is not written but must still be counted.
        for (const char* command : {">s.txt;y", ">s.bse;y", ">s.txt;yb2"}) {
            SCOPED_TRACE(std::to_string(c.lines.size()) + " lines " + command);
            t.open(document_bytes(c.lines, c.last_open, 600));
            std::string said = run(command);
            // The lambda reads the session through a reference, so the same call gives the state
            // after the export and, later, after the recount.
            auto state = [&] {
                const EditorState& st = t.st;
                return std::to_string(st.session.page) + "/" + std::to_string(st.session.line) + "/" +
                       std::to_string(st.session.column) + "/" + std::to_string(st.session.line_count) + "|" +
                       st.session.input_line + "|" + st.session.display_line + "|" + st.session.render_line + "|" + st.session.cell_kana;
            };
            std::string exported = state();
            recount(t.st);
            std::string recounted = t.take_output();
            // Without this check a shorter export output would make the unsigned difference below
            // wrap round, and substr would throw.
            ASSERT_GE(said.size(), recounted.size());
            EXPECT_EQ(said.substr(said.size() - recounted.size()), recounted);
            EXPECT_EQ(exported, state());
        }
    }
}

TEST_F(Export, AppendingWritesNoHeaderLine) {
    t.open(document_bytes({"AB", "CD"}, true));
    EXPECT_EQ(run(">>more.bse"), "点字形式で、more.bseへ保存します.\n2行出力しました.\n"_cp932);
    EXPECT_EQ(file("more.bse"), "AB\r\nCD");
    // The document has one page, so starting at page 2 appends nothing. The next append therefore
    // continues the open line CD, giving CDAB.
    EXPECT_EQ(run(">>more.bse;b2"), "点字形式で、more.bseへ保存します.\n2ページ目から\n0行出力しました.\n"_cp932);
    t.open(document_bytes({"AB"}));
    run(">>more.bse");
    EXPECT_EQ(file("more.bse"), "AB\r\nCDAB\r\n");
    EXPECT_EQ(run(">>more.txt"), "テキスト形式で、more.txtへ保存します.\n1行出力しました.\n"_cp932);
    // With ">>" the y switch does not turn appending into replacing: the line is there twice
    // afterwards.
    run(">>more.txt;y");
    EXPECT_EQ(file("more.txt"), "あい\r\nあい\r\n"_cp932);
}

TEST_F(Export, StartPageLeavesWholePagesOut) {
    // Layout 3202 has 2 lines a page, so b2 leaves out A and B and writes the 3 lines from C on.
    // The header keeps its count of 3 pages.
    t.open(document_bytes({"A", "B", "C", "D", "E"}, false, 3, 3202));
    EXPECT_EQ(run(">p2;b2"), "点字形式で、p2へ保存します.\n2ページ目から\n3行出力しました.\n"_cp932);
    EXPECT_EQ(file("p2"), header_line(3, 3202) + "C\r\nD\r\nE\r\n");
    EXPECT_EQ(run(">p1;b1"), "点字形式で、p1へ保存します.\n5行出力しました.\n"_cp932);
    EXPECT_EQ(file("p1"), document_bytes({"A", "B", "C", "D", "E"}, false, 3, 3202));
    // A start page past the end is no error: a braille target gets its header line alone, a text
    // target stays empty.
    EXPECT_EQ(run(">p9;b9"), "点字形式で、p9へ保存します.\n9ページ目から\n0行出力しました.\n"_cp932);
    EXPECT_EQ(file("p9"), header_line(3, 3202));
    EXPECT_EQ(run(">p9.txt;b9"), "テキスト形式で、p9.txtへ保存します.\n9ページ目から\n0行出力しました.\n"_cp932);
    EXPECT_EQ(file("p9.txt"), "");
}

TEST_F(Export, EmptyWorkFileGivesAHeaderLineOnly) {
    t.open("");
    EXPECT_EQ(run(">empty"), "点字形式で、emptyへ保存します.\n0行出力しました.\n"_cp932);
    EXPECT_EQ(file("empty"), header_line(1, 3218));
}

TEST_F(Export, TextIsTheTextSequenceOfEachLine) {
    // Numbers give full-width digits, a closing ';' a comma; an
    // unterminated last line stays unterminated.
    t.open(document_bytes({"#AB", "A;", "", "BA"}, true));
    EXPECT_EQ(run(">t.txt"), "テキスト形式で、t.txtへ保存します.\n4行出力しました.\n"_cp932);
    EXPECT_EQ(file("t.txt"), "数１２\r\nあ、\r\n\r\nいあ"_cp932);
    // The column counts the 2 cells of BA, not the 4 bytes of their kana.
    EXPECT_EQ(t.st.session.column, 2);
}

TEST_F(Export, FailuresWriteNothing) {
    t.open(document_bytes({"AB"}));
    // The link shares no part of its name with its target, so comparing names alone would not
    // refuse it.
    ASSERT_EQ(symlink("kiv000.kvw", "alias"), 0);
    // The y switch lifts only the refusal of existing files; the editor's own files stay refused
    // under another spelling or through a link. The kiv001.tmp and kiv003.tmp names are refused
    // although no such file exists yet.
    const std::pair<std::string, const char*> cases[] = {
        {">", "FileName?\n"},
        {">>", "FileName?\n"},
        {">;ty", "FileName?\n"},
        {">nodir/out", "ファイルを作れませんでした.\n"_cp932},
        {">" + std::string(300, 'a') + ";y", "ファイルを作れませんでした.\n"_cp932},
        {">kiv000.kvw;y", "ファイルを作れませんでした.\n"_cp932},
        {">kiv000.kvw", "ファイルは既に存在しています.\n"_cp932},  // refused as any existing file
        {">>./kiv000.kvw", "ファイルを作れませんでした.\n"_cp932},
        {">" + std::string(t.st.files.work_name) + ";y", "ファイルを作れませんでした.\n"_cp932},
        {">alias;yt", "ファイルを作れませんでした.\n"_cp932},
        {">kiv001.tmp;y", "ファイルを作れませんでした.\n"_cp932},
        {">>kiv003.tmp", "ファイルを作れませんでした.\n"_cp932},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        EXPECT_EQ(run(c.first), c.second);
        EXPECT_EQ(t.work(), document_bytes({"AB"}));
    }
    // A name of 300 characters must fail as a whole; cut to 255 it would be a valid file name on
    // common file systems.
    EXPECT_FALSE(file_present(t.dir.file(std::string(255, 'a'))));
    EXPECT_FALSE(file_present(t.dir.file("kiv001.tmp")));
    EXPECT_FALSE(file_present(t.dir.file("kiv003.tmp")));
    // A line that does not begin with '>' is no export.
    EXPECT_EQ(run("x>out"), "");
}

}  // namespace
