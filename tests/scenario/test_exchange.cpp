// Pasting, importing, exporting and abbreviations, as a user meets them in
// the running editor.
#include <gtest/gtest.h>

#include <cstdlib>

#include "support/test_support.h"

namespace {

// Types exchange commands into kiv and checks both the messages on the console and the bytes left
// on disk, since either could be right alone. Commands of one session build on each other, so
// their order in the input string matters: a later one meets the files and settings that earlier
// ones left. Most expected files are built from header_line or document_bytes.
bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(ExchangeScenario, PasteThenExportInBothFormats) {
    ProgramDir p;
    write_file(p.file("doc.bse"), document_bytes({"AB"}));
    write_file(p.file("story.bse"), document_bytes({"CD", "EF"}));
    // The first >copy creates the file, >>copy appends the three lines without a second header,
    // and the last >copy is refused because the file exists. Hence copy holds one header and the
    // body twice.
    RunResult r = p.run({"doc.bse"}, "a\n<story;b1\n>copy\n>>copy\n>copy\n>kana.txt\n-s\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(contains(r.out, "story.bseの内容を貼り付けます.\n2行読み込みました.\nP1-L4-C1\n\n"_cp932));
    EXPECT_TRUE(contains(r.out, "点字形式で、copyへ保存します.\n3行出力しました.\n\n"_cp932));
    EXPECT_TRUE(contains(r.out, "ファイルは既に存在しています.\n\n"_cp932));
    EXPECT_TRUE(contains(r.out, "テキスト形式で、kana.txtへ保存します.\n3行出力しました.\n\n"_cp932));
    const std::string body = "AB\r\nCD\r\nEF\r\n";
    EXPECT_EQ(read_file(p.file("copy")), header_line() + body + body);
    EXPECT_EQ(read_file(p.file("kana.txt")), "あい\r\nうる\r\nらえ\r\n"_cp932);
    EXPECT_EQ(read_file(p.file("doc.bse")), header_line() + body);
}

// An export to the file that the console writes to empties it first, as
// for any file written anew: what the console writes afterwards stays
// behind the exported bytes.
TEST(ExchangeScenario, AnExportToTheConsolesOwnFileKeepsWhatTheConsoleWritesAfter) {
    ProgramDir p;
    write_file(p.file("m.bse"), document_bytes({"A"}));
    write_file(p.file("in"), "a\n>/dev/stdout;yt\n");
    // A shell is needed for the redirection, which makes /dev/stdout and m.log the same file.
    std::string command = "cd '" + p.path() + "' && ./kiv m.bse < in > m.log";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::string log = read_file(p.file("m.log"));
    // The exported あ, two bytes in CP932, and CR LF stand at the very start, so the opening text
    // printed earlier is gone. Only the two ends of the log are compared, not what lies between.
    EXPECT_EQ(log.substr(0, 4), "あ\r\n"_cp932);
    const std::string after = "テキスト形式で、/dev/stdoutへ保存します.\n1行出力しました.\n\n終了しました.\n"_cp932;
    // A shorter log would make the subtraction below wrap around and substr throw.
    ASSERT_GE(log.size(), after.size());
    EXPECT_EQ(log.substr(log.size() - after.size()), after);
}

TEST(ExchangeScenario, TextImportThroughTheImportTable) {
    ProgramDir p;
    write_file(p.file("zen2num.dat"), "あ=1\r\nい=12\r\n"_cp932);
    // あ and い become dots 1 and 12, the cells A and B. The 3 has no entry and stays, joining the
    // 12 after it in one cell of dots 1, 2 and 3, which is L.
    write_file(p.file("notes.txt"), "あい\r\n3い"_cp932);
    RunResult r = p.run({"doc.bse"}, "a\n<notes.txt;z\n-s\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(contains(r.out, "ok\n\n"));
    EXPECT_EQ(read_file(p.file("doc.bse")), document_bytes({"AB", "L"}, true));
}

TEST(ExchangeScenario, AbbreviationsRegisteredAndSwitchedOff) {
    ProgramDir p;
    // 4561 is typed three times: before registration it gives _A, then G from 1245, and _A again
    // once switched off, together _AG_A. The registration stays in num2num.dat.
    RunResult r = p.run({"doc.bse"}, "a\n4561\n-n4561 1245\n4561\n-n;\n4561\n-s\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(contains(r.out, "登録:1\n\n"_cp932));
    EXPECT_TRUE(contains(r.out, "オフ\n"_cp932));
    EXPECT_EQ(read_file(p.file("num2num.dat")), "4561 1245\r\n-=\r\n");
    EXPECT_EQ(read_file(p.file("doc.bse")), document_bytes({"_AG_A"}, true));
}

TEST(ExchangeScenario, TheEditorsOwnFilesAreNeverExchanged) {
    ProgramDir p;
    write_file(p.file("doc.bse"), document_bytes({"AB"}));
    // Neither >> nor ;y gets past the refusal, and the work file ends up with just the document's
    // own line.
    RunResult r = p.run({"doc.bse"}, "a\n<kiv000.kvw\n>>kiv000.kvw\n>kiv000.kvw;y\n-s\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(contains(r.out, "読み込めませんでした.\n\n"_cp932));
    EXPECT_TRUE(contains(r.out, "ファイルを作れませんでした.\n\nファイルを作れませんでした.\n\n"_cp932));
    EXPECT_EQ(read_file(p.file("doc.bse")), document_bytes({"AB"}));
    EXPECT_EQ(read_file(p.file("kiv000.kvw")), document_bytes({"AB"}));
}

}  // namespace
