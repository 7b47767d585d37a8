// One editor per work file.
#include <gtest/gtest.h>

#include "support/test_support.h"

namespace {

TEST(Reliability, ASecondEditorOnTheSameProgramDirectoryIsRefused) {
    ProgramDir p;
    write_file(p.file("first.bse"), document_bytes({"AB"}));
    LiveEditor first(p, {"first.bse"});
    // Wait for the opening report: the first editor then holds the work file.
    ASSERT_TRUE(first.wait_for("Filename first.bse\n"));
    ASSERT_TRUE(first.wait_for("入力してください。\n"_cp932));
    std::string work_before = read_file(p.file("kiv000.kvw"));

    RunResult second = p.run({"second.bse"}, "a\n1\n-s\n");
    EXPECT_EQ(second.status, 1);
    EXPECT_EQ(second.out, "");
    // It is told who has the home, with what, and how to run a second one.
    std::string home = p.path().substr(0, p.path().size() - 1);
    EXPECT_EQ(second.err.rfind("kiv: " + home + ": 他のkiv (プロセス "_cp932 + std::to_string(first.pid()) + ")", 0), 0u)
        << second.err;
    EXPECT_NE(second.err.find(")が "_cp932 + p.file("first.bse") + " を編集中です\n"
                              "kiv: 同時にもう一つ使うには, 別のディレクトリをホームにします: KIV_HOME=ディレクトリ kiv 文書名\n"_cp932),
              std::string::npos)
        << second.err;
    EXPECT_FALSE(file_present(p.file("second.bse"))) << "no file touched";
    EXPECT_EQ(read_file(p.file("kiv000.kvw")), work_before);

    first.type("a\n-s\n");
    EXPECT_EQ(first.finish(), 0);
    EXPECT_EQ(read_file(p.file("first.bse")), document_bytes({"AB"}));

    // Once the first editor has ended, the next one starts.
    RunResult third = p.run({"second.bse"}, "");
    EXPECT_EQ(third.status, 0);
}

}  // namespace

namespace {

// Writes that do not fit a file-size limit are reported, and nothing half
// written stays behind.
TEST(Reliability, TypingPastAFileSizeLimitIsTakenBackAndReported) {
    ProgramDir p;
    std::string cells;
    for (int i = 0; i < 100; ++i) cells += "1.";
    RunResult r = p.run({"d.bse"}, "a\n" + cells + "\n*\n-s\n1\n", 600);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("あ\n作業ファイルに書き込めませんでした.\nP1-L1-C1\n(End Of File)\n保存\nあ\n"_cp932),
              std::string::npos);
    EXPECT_EQ(read_file(p.file("d.bse")), header_line());
    EXPECT_EQ(read_file(p.file("kiv000.kvw")), header_line() + "A");
}

TEST(Reliability, AnExportPastAFileSizeLimitLeavesNoHalfFile) {
    ProgramDir p;
    std::vector<std::string> lines(17, std::string(32, 'A'));
    write_file(p.file("d.bse"), document_bytes(lines));  // 1092 bytes
    write_file(p.file("old.bse"), std::string(1050, 'x'));
    RunResult r = p.run({"d.bse"}, "a\n>t.txt\n>>old.bse\n>b.bse\n", 1100);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("テキスト形式で、t.txtへ保存します.\nファイルに書き込めませんでした.\n"_cp932),
              std::string::npos);
    EXPECT_NE(r.out.find("点字形式で、old.bseへ保存します.\nファイルに書き込めませんでした.\n"_cp932),
              std::string::npos);
    EXPECT_NE(r.out.find("点字形式で、b.bseへ保存します.\n17行出力しました.\n"_cp932), std::string::npos);
    EXPECT_FALSE(file_present(p.file("t.txt")));
    EXPECT_EQ(read_file(p.file("old.bse")), std::string(1050, 'x'));
    EXPECT_EQ(read_file(p.file("b.bse")), document_bytes(lines));
}

TEST(Reliability, RewritesWorkAtAFileSizeLimit) {
    ProgramDir p;
    // The work file is 598 bytes: two lines and sixteen cells.
    std::vector<std::string> lines = {std::string(32, 'B'), std::string(32, 'B'), "ABCDEFGHIJKLMNOP"};
    write_file(p.file("d.bse"), document_bytes(lines, true));
    RunResult r = p.run({"d.bse"}, "a\n1.1.1.\n-3\n-s\n", 600);
    EXPECT_NE(r.out.find("作業ファイルに書き込めませんでした.\n\nC14\n保存\n"_cp932), std::string::npos)
        << r.out;
    EXPECT_EQ(read_file(p.file("d.bse")),
              document_bytes({std::string(32, 'B'), std::string(32, 'B'), "ABCDEFGHIJKLM"}, true));

    // A word wrap of a line at the limit.
    ProgramDir q;
    write_file(q.file("d.bse"), document_bytes({"ABC DEFGHIJKLMNOPQRSTUVWXYZABCD"}, true));
    r = q.run({"d.bse"}, "a\n1.1.\n-j\n-s\n", 549);
    EXPECT_NE(r.out.find("c30\n保存\n"_cp932), std::string::npos) << r.out;
    EXPECT_EQ(read_file(q.file("d.bse")),
              document_bytes({"ABC ", "DEFGHIJKLMNOPQRSTUVWXYZABCDAA"}, true));
}

TEST(Reliability, AnImportWhoseScratchFileOutgrowsAFileSizeLimitLeavesTheWorkFile) {
    ProgramDir p;
    // About 440 KB of dot-number text and 100 KB of cells: cells have gone
    // to the work file by the time the scratch file reaches the limit.
    std::string line;
    for (int i = 0; i < 10; ++i) line += "あいうえお"_cp932;
    std::string text;
    for (int i = 0; i < 2000; ++i) text += line + "\n";
    write_file(p.file("t.txt"), text);
    RunResult r = p.run({"d.bse"}, "a\n<t.txt;z\n-s\n", 300000);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("ファイルを作れませんでした.\n"_cp932), std::string::npos) << r.out;
    EXPECT_EQ(read_file(p.file("kiv000.kvw")), header_line());
    EXPECT_EQ(read_file(p.file("d.bse")), header_line());
}

}  // namespace
