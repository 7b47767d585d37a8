// Corrections, page numbers, word wrap, overflow check and layout as a user
// meets them at the keyboard.
#include <gtest/gtest.h>

#include "support/test_support.h"

namespace {

std::string opening(const std::string& name, const char* layout = "3218") {
    return "Filename " + name + "\n桁行数 "_cp932 + layout +
           " P1-L1-C1 半角//か、半角1文字を入力してください。\n"
           "(--)ハイフン二つでヘルプを表示\n"_cp932;
}

// Dot digits for n cells of dot 1 ('A', echoed "あ"), one cell a step.
std::string dots_a(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "1.";
    return s;
}

std::string repeat(const std::string& s, int n) {
    std::string r;
    for (int i = 0; i < n; ++i) r += s;
    return r;
}

const char* const CLOSING = "終了しました.\n"_cp932;

TEST(EditScenario, MoveInsertAndWriteBack) {
    ProgramDir p;
    // A to G, move to column 5, type two cells, write back shifted by two.
    RunResult r = p.run({"d.bse"}, "a\n1.12.14.145.15.124.1245\n-05\n12.12\n-.+2\n-9\n-.\n-s\n-q\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, opening("d.bse") + "あいうるらえれ\n"_cp932 + "\nC5\n" + "いい\n"_cp932 + "\nC10\n" +
                         "\nC1\n" + "\nC10\n" + "保存\n"_cp932 + CLOSING);
    EXPECT_EQ(read_file(p.file("d.bse")), header_line() + "ABCDBBEFG");
}

TEST(EditScenario, LineEndDeletionAndMovesToASpace) {
    ProgramDir p;
    RunResult r = p.run({"d.bse"}, "a\n-/\n1.1/12.0.12.0.12\n-002\n-00\n-/\n-s\n");
    // -/ on the first line changes nothing; -002 keeps the cells before the
    // second space, -00 those before the last one; -/ takes the line end.
    EXPECT_EQ(r.out, opening("d.bse") + "\nC1\n" + "ああ↓\n2い　い　い\n"_cp932 + "\nC4\n" + "\nC2\n" +
                         "\nC3\n" + "保存\n"_cp932 + CLOSING);
    EXPECT_EQ(read_file(p.file("d.bse")), header_line() + "AA");
}

TEST(EditScenario, PageNumbersAndPageBreaks) {
    ProgramDir p;
    RunResult r = p.run({"d.bse"}, "a\n12/+\n-p\n+++\n-p.12x-px\n-s\n");
    std::string expected_doc =
        header_line(4) + "B" + std::string(27, ' ') + "#A\r\n" + repeat("  \r\n", 17) +  // page 1
        std::string(28, ' ') + "#B\r\n" + repeat("  \r\n", 17) +                         // page 2
        std::string(28, ' ') + "#AB\r\n" + repeat("  \r\n", 17) +                        // page 3
        std::string(28, ' ') + "#D\r\n" + repeat("  \r\n", 17);                          // page 4
    EXPECT_EQ(r.out, opening("d.bse") + "いP2-L1-C1\n"_cp932 + "P2-L2-C1\n" + "P3-L1-C1\n" + "P5-L1-C1\n" +
                         "保存\n"_cp932 + CLOSING);
    EXPECT_EQ(read_file(p.file("d.bse")), expected_doc);
}

TEST(EditScenario, WordWrapOfTheLastBrokenLine) {
    ProgramDir p;
    // 28 cells, a space, three cells: the 33rd cell breaks the line.
    std::string typed = "a\n" + dots_a(28) + "0.12.14.145\n15\n-j\n-j\n-s\n";
    RunResult r = p.run({"d.bse"}, typed);
    EXPECT_EQ(r.out, opening("d.bse") + repeat("あ"_cp932, 28) + "　いうる\n"_cp932 + "↓1>>\nら\n"_cp932 + "c5\n" +
                         "空\n"_cp932 + "保存\n"_cp932 + CLOSING);
    EXPECT_EQ(read_file(p.file("d.bse")), header_line() + std::string(28, 'A') + " \r\nBCDE");
}

TEST(EditScenario, OverflowCheck) {
    ProgramDir p;
    std::vector<std::string> lines(19, "AB");
    lines[17] = std::string(33, 'C');
    lines[18] = std::string(32, 'D') + "   ";
    write_file(p.file("d.bse"), document_bytes(lines));
    RunResult r = p.run({"d.bse"}, "a\n-x\n-q\n");
    EXPECT_EQ(r.out,
              "Filename d.bse\n桁行数 3218 P2-L2-C1 半角//か、半角1文字を入力してください。\n"
              "(--)ハイフン二つでヘルプを表示\n" "2.0\n桁溢れは1個.\n\n"_cp932 + std::string(CLOSING));
}

TEST(EditScenario, LayoutSettings) {
    ProgramDir p;
    RunResult r = p.run({"d.bse"}, "a\n-u\n-uk999\n-uk10010\n-ub2\n-uk4020b0\n-u\n-s\n");
    EXPECT_EQ(r.out, opening("d.bse") + "3218\n\n" + "1010以上の値を指定します.\n\n"_cp932 +
                         "1010以上9999以下の値を指定します.\n\n"_cp932 + "空\n"_cp932 + "桁行数4020\nOK\n\n"_cp932 +
                         "4020\n\n" + "保存\n"_cp932 + CLOSING);
    // The saved header carries the new layout, and the document opens with it.
    EXPECT_EQ(read_file(p.file("d.bse")), header_line(1, 4020));
    r = p.run({"d.bse"}, "a\n-q\n");
    EXPECT_EQ(r.out, opening("d.bse", "4020") + CLOSING);
}

}  // namespace
