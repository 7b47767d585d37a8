// Braille for the world outside: Unicode braille patterns both ways, and
// Braille Ready Files for embossers.
#include <gtest/gtest.h>

#include "support/test_support.h"

namespace {

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Every cell once, in braille ASCII.
const std::string ALL_CELLS = " A1B'K2L@CIF/MSP\"E3H9O6R^DJG>NTQ,*5<-U8V.%[$+X!&;:4\\0Z7(_?W]#Y)=";

TEST(BrailleExchange, UnicodeBrailleRoundTripIsTheIdentity) {
    ProgramDir p;
    std::vector<std::string> body = {ALL_CELLS.substr(0, 32), ALL_CELLS.substr(32), "", "AB CD"};
    write_file(p.file("d.bse"), document_bytes(body, true));
    RunResult r = p.run({"d.bse"}, "a\n>cells.txt;u\n-q\n");
    EXPECT_TRUE(has(r.out, "Unicode点字形式で、cells.txtへ保存します.\n4行出力しました.\n"_cp932)) << r.out;
    std::string text = read_file(p.file("cells.txt"));
    // ⠁⠃⠀⠉⠙ for "AB CD": U+2800 + the dots, LF line ends, no header.
    EXPECT_EQ(text.substr(text.size() - 15), "\xe2\xa0\x81\xe2\xa0\x83\xe2\xa0\x80\xe2\xa0\x89\xe2\xa0\x99");
    EXPECT_EQ(text.substr(0, 3), "\xe2\xa0\x80") << "the blank cell";
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);

    r = p.run({"e.bse"}, "a\n<cells.txt;u\n-s\n-q\n");
    EXPECT_TRUE(has(r.out, "cells.txtの内容を貼り付けます.\n4行読み込みました.\n"_cp932)) << r.out;
    EXPECT_EQ(read_file(p.file("e.bse")), document_bytes(body, true));
}

TEST(BrailleExchange, UnicodePasteTakesSpacesAndCrLfAndReportsOtherCharacters) {
    ProgramDir p;
    // ⠁ space ⠃, CR LF, then a letter that is no cell, then ⠉.
    write_file(p.file("in.txt"), "\xef\xbb\xbf\xe2\xa0\x81 \xe2\xa0\x83\r\nx\xe2\xa0\x89\n");
    RunResult r = p.run({"d.bse"}, "a\n<in.txt;u\n-s\n");
    EXPECT_EQ(read_file(p.file("d.bse")), document_bytes({"A B", "C"}));
    EXPECT_EQ(r.err, "kiv: in.txt: 点字でない文字1字を除きました (最初は2行目)\n"_cp932);
    r = p.run({"d.bse"}, "a\n<missing.txt;u\n");
    EXPECT_TRUE(has(r.out, "読み込めませんでした.\n"_cp932));
}

TEST(BrailleExchange, BrfHasNoHeaderCrLfAndAFormFeedBetweenPages) {
    ProgramDir p;
    // Four lines a page (layout 3204): a form feed after lines 4 and 8,
    // none at the end.
    std::vector<std::string> body;
    for (int i = 0; i < 8; ++i) body.push_back(std::string(1, static_cast<char>('A' + i)));
    write_file(p.file("d.bse"), document_bytes(body, false, 2, 3204));
    RunResult r = p.run({"d.bse"}, "a\n>out.brf\n-q\n");
    EXPECT_TRUE(has(r.out, "BRF形式で、out.brfへ保存します.\n8行出力しました.\n"_cp932)) << r.out;
    EXPECT_EQ(read_file(p.file("out.brf")), "A\r\nB\r\nC\r\nD\r\n\fE\r\nF\r\nG\r\nH\r\n");
}

}  // namespace
