// Typing whole sessions: cells, automatic wrap, page advance, chained
// commands, copy and paste, save and quit, as a user meets them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_support.h"

namespace {

std::string opening(const std::string& name, const char* position = "P1-L1-C1",
                    const char* layout = "3218") {
    return "Filename " + name + "\n桁行数 "_cp932 + layout + " " + position +
           " 半角//か、半角1文字を入力してください。\n"_cp932;
}

const char* const FIRST_PROMPT_TAKEN = "(--)ハイフン二つでヘルプを表示\n"_cp932;

std::string repeat(const std::string& s, int n) {
    std::string r;
    for (int i = 0; i < n; ++i) r += s;
    return r;
}

}  // namespace

TEST(Typing, WrapAtTheDefaultLayout) {
    ProgramDir p;
    std::string typed = "a\n" + std::string(32, '1') + "\n-s\n1\n-s\n12..\n";
    RunResult r = p.run({"d.bse"}, typed);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, opening("d.bse") + FIRST_PROMPT_TAKEN +
                         repeat("あ"_cp932, 32) + "\n"  // a line of cells never gets the full-line mark
                         + "保存淵\n"_cp932             // a command on a full line does
                         + "↓1>>\nあ\n"_cp932 + "保存\n"_cp932 + "い"_cp932 +
                         "d.bseは更新されませんでした.\n終了しました.\n"_cp932);
    EXPECT_EQ(read_file(p.file("d.bse")), document_bytes({std::string(32, 'A'), "A"}, true));
}

TEST(Typing, PageAdvanceAtTheDefaultLayout) {
    ProgramDir p;
    RunResult r = p.run({"d.bse"}, "a\n" + repeat("/\n", 18) + "1\n-s\n-q\n");
    std::string echo;
    for (int line = 2; line <= 18; ++line) echo += "↓\n"_cp932 + std::to_string(line) + "\n";
    echo += "↓\n1\nあ\n"_cp932;
    EXPECT_EQ(r.out, opening("d.bse") + FIRST_PROMPT_TAKEN + echo + "保存\n終了しました.\n"_cp932);
    std::vector<std::string> lines(18, "");
    lines.push_back("A");
    EXPECT_EQ(read_file(p.file("d.bse")), document_bytes(lines, true, 2));
}

TEST(Typing, WrapAndPageAdvanceAtASmallLayout) {
    ProgramDir p;
    std::vector<std::string> lines(9, std::string(10, 'A'));
    lines.push_back(std::string(10, 'A'));
    write_file(p.file("d.bse"), document_bytes(lines, true, 1, 1010));
    // The last line of the page is full: the next cell wraps onto page 2,
    // whose first line then wraps as line 1.
    RunResult r = p.run({"d.bse"}, "a\n12\n" + std::string(10, '1') + "\n-s\n-q\n");
    EXPECT_EQ(r.out, opening("d.bse", "P1-L10-C11", "1010") + FIRST_PROMPT_TAKEN +
                         "↓10>>\nい\n"_cp932 + repeat("あ"_cp932, 9) + "↓1>>\nあ\n"_cp932 + "保存\n終了しました.\n"_cp932);
    lines.push_back("B" + std::string(9, 'A'));
    lines.push_back("A");
    EXPECT_EQ(read_file(p.file("d.bse")), document_bytes(lines, true, 2, 1010));
}

TEST(Typing, ChainedCommandsCopyAndPaste) {
    ProgramDir p;
    RunResult r = p.run({"d.bse"}, "a\n12//-s\n-c1245\n-v\n-g\n12//\n7-s\n");
    EXPECT_EQ(r.out, opening("d.bse") + FIRST_PROMPT_TAKEN + "い\n保存\n"_cp932 +
                         "Copy\n空\n"_cp932 + "れ\n"_cp932 +
                         "空\n"_cp932 +          // -g: foreign letters on, not a command
                         "Ｂ\n空\n"_cp932 +      // 12 as a letter; "//" runs ".", not understood
                         "\n" +            // 7-s saves nothing
                         "d.bseは更新されませんでした.\n終了しました.\n"_cp932);
    EXPECT_EQ(read_file(p.file("d.bse")), document_bytes({"B"}, true));
}
