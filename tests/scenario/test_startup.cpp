// Start-up, the first prompt, save, quit, reopen and the history file, as a
// user meets them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/test_support.h"

namespace {

// Expected report for a freshly opened document. The name appears as it was typed, and the layout
// joins cells and lines, so 3218 is 32 cells by 18 lines. The tests compare the whole output, so
// an extra or missing line fails them.
std::string opening(const std::string& name, const char* position = "P1-L1-C1",
                    const char* layout = "3218") {
    return "Filename " + name + "\n桁行数 "_cp932 + layout + " " + position +
           " 半角//か、半角1文字を入力してください。\n"_cp932;
}

// Expected farewell. Pass the document's name when it should differ from the work file at the end;
// leave it empty when the last state was saved, or when the notice was already printed before a
// reopen.
std::string closing(const std::string& unsaved_name = "") {
    std::string s;
    if (!unsaved_name.empty()) s += unsaved_name + "は更新されませんでした.\n"_cp932;
    return s + "終了しました.\n"_cp932;
}

// With no argument the report shows the full path, unlike the runs that type a name. Opening alone
// leaves the document at zero bytes: the header goes to the work file only, which is why quitting
// reports it as not saved.
TEST(Startup, DefaultDocumentIsCreatedAndQuittingSaysItWasNotSaved) {
    ProgramDir p;
    std::string doc = p.file("kiv.bse");
    RunResult r = p.run({}, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, opening(doc) + closing(doc));
    EXPECT_EQ(read_file(doc), "");
    EXPECT_EQ(read_file(p.file("kiv000.kvw")), header_line());
    EXPECT_EQ(read_file(p.file("kiv32.log")), doc);
}

TEST(Startup, FirstPrompt) {
    // The first three lines are refused: empty, one full-width character, two characters. A single
    // half-width character is accepted, whichever it is. Input ends after that one line, so the
    // farewell follows directly.
    struct Case {
        const char* typed;
        const char* printed;
    } cases[] = {
        {"\n", "半角１文字を入力してください.\n"_cp932},
        {"あ\n"_cp932, "半角１文字を入力してください.\n"_cp932},
        {"ab\n", "半角１文字を入力してください.\n"_cp932},
        {"a\n", "(--)ハイフン二つでヘルプを表示\n"_cp932},
        {".\n", "(--)ハイフン二つでヘルプを表示\n"_cp932},
    };
    for (const Case& c : cases) {
        // A fresh directory for each case, so no document or work file from the case before is
        // opened.
        ProgramDir p;
        RunResult r = p.run({"d.bse"}, c.typed);
        EXPECT_EQ(r.out, opening("d.bse") + c.printed + closing("d.bse")) << c.typed;
    }
}

TEST(Startup, FirstPromptChainsWhatFollows) {
    ProgramDir p;
    // Text after "//" (or after a leading '.') runs as the next line.
    RunResult r = p.run({"d.bse"}, "a//-s\n");
    // The help hint is missing here: it is printed only when the accepted line chains nothing.
    EXPECT_EQ(r.out, opening("d.bse") + "保存\n"_cp932 + closing());
    r = p.run({"e.bse"}, ".-s\n");
    EXPECT_EQ(r.out, opening("e.bse") + "保存\n"_cp932 + closing());
    // "//" alone chains ".", which is not understood.
    r = p.run({"f.bse"}, "//\n");
    // The chained "." saves nothing, so the new document is still reported as not updated.
    EXPECT_EQ(r.out, opening("f.bse") + "空\n"_cp932 + closing("f.bse"));
    // The prompt repeats until a line is accepted.
    r = p.run({"g.bse"}, "\nx\n-s\n");
    // The empty line is refused, x is accepted with the hint, and only then is -s read as a
    // command.
    EXPECT_EQ(r.out, opening("g.bse") + "半角１文字を入力してください.\n"_cp932 +
                         "(--)ハイフン二つでヘルプを表示\n"_cp932 + "保存\n"_cp932 + closing());
}

// Dot 1 is echoed as あ and stored as the cell A. The line stays open, so the file ends in A with
// no line break, and document and work file are then equal.
TEST(Startup, SaveWritesTheDocumentAndQuitAfterItIsQuiet) {
    ProgramDir p;
    RunResult r = p.run({"d.bse"}, "a\n1\n-s\n-q\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, opening("d.bse") + "(--)ハイフン二つでヘルプを表示\n"_cp932 + "あ\n保存\n"_cp932 + closing());
    EXPECT_EQ(read_file(p.file("d.bse")), header_line() + "A");
    EXPECT_EQ(read_file(p.file("kiv000.kvw")), header_line() + "A");
}

TEST(Startup, OpeningReportShowsLayoutAndPosition) {
    ProgramDir p;
    std::vector<std::string> lines(20, "AB");
    lines.push_back("CDE");
    write_file(p.file("d.bse"), document_bytes(lines, true, 2, 4010));
    RunResult r = p.run({"d.bse"}, "");
    EXPECT_EQ(r.out, opening("d.bse", "P3-L1-C4", "4010") + closing());
}

TEST(Startup, HelpText) {
    ProgramDir p;
    RunResult r = p.run({"d.bse"}, "a\n-h\n--\n");
    // The adjacent literals join into one before the suffix applies, so the single _cp932 at the
    // end converts the whole text. Both -h and -- print it, each time followed by an empty line.
    std::string help =
        "終了:-q(..)　セーブ:-s　ヘルプ:-h\n"
        "点字入力:1～6　空白:0　ます変え:'+' '.'\n"
        "改行:'/'(++)　行表示:'*'　ページ:**[x.y]\n"
        "改ページ:/+　現在位置表示の抑制:*-\n"
        "-文字削除:-nn(文字数)　改行削除:-/\n"
        "入力位置の移動:-0nn　空白位置:-00nn\n"
        "書き戻し:-.nn(+-nnで左右移動)\n"
        "カレントページ行の挿入:-p　空行挿入:-px\n"
        "コピー:-c　ペースト:-v　桁行数:-u3218\n"
        "ファイル再オープン:-f　短縮ワード:-n\n"
        "ワードラップ:-j　桁あふれのチェック:-x\n"
        "複数命令://　閲覧モード:-r[nn]でページ指定\n"
        "ファイルから読み込み:'<'FileName.bse[;bnn]\n"
        "　テキストファイルから読込み(.txt;-z)\n"
        "ファイルへ書き出し:'>'、'>>'で追加　.bse,　.txt\n"
        "スイッチはセミコロン、上書き/y、部分指定はbnn\n"_cp932;
    EXPECT_EQ(r.out, opening("d.bse") + "(--)ハイフン二つでヘルプを表示\n"_cp932 + help + "\n" + help +
                         "\n" + closing("d.bse"));
}

TEST(Startup, HistoryFileNamesTheDocumentForDot) {
    ProgramDir p;
    // Only the text before the line break is the name. The run then rewrites the file with the
    // absolute name alone, so the second line is gone as well.
    write_file(p.file("kiv32.log"), "hist.bse\r\nignored");
    RunResult r = p.run({"."}, "");
    EXPECT_EQ(r.out, opening("hist.bse") + closing("hist.bse"));
    EXPECT_EQ(read_file(p.file("kiv32.log")), p.file("hist.bse"));

    // This needs a second directory, because the run above has left a history file in the first.
    ProgramDir q;
    r = q.run({"."}, "");
    EXPECT_EQ(r.status, 1) << "no history file: no document";
    EXPECT_EQ(r.out, "");
}

TEST(Startup, FailuresEndWithStatusOne) {
    // Start-up stops before the document is touched, so d.bse must not have been created.
    ProgramDir no_table(false);
    RunResult r = no_table.run({"d.bse"}, "");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(file_present(no_table.file("d.bse")));

    ProgramDir p;
    write_file(p.file("bad.bse"), "not a header\r\n");
    r = p.run({"bad.bse"}, "");
    EXPECT_EQ(r.status, 1);
    // 14 is the length of the bad line: twelve characters and CR LF. A whole header line has 514
    // bytes.
    EXPECT_EQ(r.out, "Header=14\n");
}

TEST(Startup, AnExistingDocumentThatCannotBeOpenedIsNeverEmptied) {
    ProgramDir p;
    // A directory stands in for a name that exists but cannot be opened as a document. The editor
    // must end there and not go on as if the document were new.
    ASSERT_EQ(::mkdir(p.file("adir").c_str(), 0755), 0);
    RunResult r = p.run({"adir"}, "");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
}

TEST(Startup, ALongNameIsNeverCutIntoAnother) {
    ProgramDir p;
    // 300 characters are more than the 255 bytes that common file systems allow in a name. Cutting
    // the name to fit would create a different document, so the test looks for exactly that one.
    std::string name(300, 'n');
    RunResult r = p.run({name}, "");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(file_present(p.file(std::string(255, 'n'))));

    // The same name arriving through the history file must be refused in the same way.
    write_file(p.file("kiv32.log"), name);
    r = p.run({"."}, "");
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(file_present(p.file(std::string(255, 'n'))));
}

TEST(Startup, ReopenSameDocumentAfterPause) {
    ProgramDir p;
    // Without a name, -f prints Pause and waits for a line, which the empty line supplies; b then
    // answers the new first prompt. The unsaved cell is dropped, so the position is back at cell
    // 1.
    RunResult r = p.run({"d.bse"}, "a\n1\n-f\n\nb\n");
    EXPECT_EQ(r.out, opening("d.bse") + "(--)ハイフン二つでヘルプを表示\n"_cp932 + "あ\n"_cp932 + "d.bseは更新されませんでした.\n"_cp932 +
                         "Pause\n" + opening("d.bse") + "(--)ハイフン二つでヘルプを表示\n"_cp932 + closing("d.bse"));
}

TEST(Startup, ReopenAnotherDocumentKeepsTheClipboardAndOrder) {
    ProgramDir p;
    // -c1 puts the cell for dot 1 in the clipboard without typing it, so d.bse stays empty. With a
    // name -f does not pause, and -v then pastes the cell into e.bse.
    RunResult r = p.run({"d.bse"}, "a\n-c1\n-fe.bse\nb\n-v\n-s\n");
    EXPECT_EQ(r.out, opening("d.bse") + "(--)ハイフン二つでヘルプを表示\n"_cp932 + "Copy\n空\n"_cp932 + "d.bseは更新されませんでした.\n"_cp932 +
                         opening("e.bse") +
                         "(--)ハイフン二つでヘルプを表示\n"_cp932 + "あ\n"_cp932 + "保存\n"_cp932 + closing());
    EXPECT_EQ(read_file(p.file("e.bse")), header_line() + "A");
    EXPECT_EQ(read_file(p.file("kiv32.log")), p.file("e.bse")) << "the absolute name";
}

// The name behind -f is taken whatever the comparison with the document
// leaves in the line buffers: for a document equal to its work file and for
// one that differs.  A new document takes the layout in force.
TEST(Startup, ReopenByNameFromADocumentWithABody) {
    struct Case {
        const char* typed;
        const char* unsaved;
    } cases[] = {{"a\n-fe.bse\n", ""}, {"a\n1\n-fe.bse\n", "d.bseは更新されませんでした.\n"_cp932}};
    for (const Case& c : cases) {
        ProgramDir p;
        write_file(p.file("d.bse"), document_bytes({"AB"}, false, 1, 4020));
        RunResult r = p.run({"d.bse"}, c.typed);
        // The echo is expected only in the case that types a cell, and that is also the case with
        // a notice.
        std::string typed = c.unsaved[0] ? "あ\n"_cp932 : "";
        EXPECT_EQ(r.status, 0) << c.typed;
        EXPECT_EQ(r.out, opening("d.bse", "P1-L2-C1", "4020") + "(--)ハイフン二つでヘルプを表示\n"_cp932 +
                             typed + c.unsaved + opening("e.bse", "P1-L1-C1", "4020") +
                             closing("e.bse"))
            << c.typed;
    }
}

TEST(Startup, EndOfInputWhileReopenWaitsEndsTheEditor) {
    ProgramDir p;
    // Input ends where the pause expects a line. That counts as a normal end with status 0, and
    // the notice given before the pause is not repeated in the farewell.
    RunResult r = p.run({"d.bse"}, "a\n-f\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
              opening("d.bse") + "(--)ハイフン二つでヘルプを表示\n"_cp932 + "d.bseは更新されませんでした.\nPause\n"_cp932 + closing());
    EXPECT_EQ(read_file(p.file("kiv32.log")), p.file("d.bse"));
}

TEST(Startup, SaveKeepsPermissionsAndSymbolicLinks) {
    ProgramDir p;
    write_file(p.file("real.bse"), document_bytes({"AB"}));
    ASSERT_EQ(::chmod(p.file("real.bse").c_str(), 0640), 0);
    // The link's target is relative, so it resolves inside the program directory.
    ASSERT_EQ(::symlink("real.bse", p.file("link.bse").c_str()), 0);
    RunResult r = p.run({"link.bse"}, "a\n1\n-s\n");
    EXPECT_EQ(r.out, opening("link.bse", "P1-L2-C1") + "(--)ハイフン二つでヘルプを表示\n"_cp932 + "あ\n保存\n"_cp932 + closing());
    struct stat sb;
    // lstat looks at the link itself and stat at the file behind it. A save that put a new file in
    // place of the typed name would leave a regular file here and real.bse unchanged.
    ASSERT_EQ(::lstat(p.file("link.bse").c_str(), &sb), 0);
    EXPECT_TRUE(S_ISLNK(sb.st_mode));
    ASSERT_EQ(::stat(p.file("real.bse").c_str(), &sb), 0);
    // The mask drops the file type bits and keeps the permission bits.
    EXPECT_EQ(sb.st_mode & 07777, 0640u);
    EXPECT_EQ(read_file(p.file("real.bse")), document_bytes({"AB", "A"}, true));
}

}  // namespace
