// A Japanese text imported through the shipped tables and exported again
// as kana text.
#include <gtest/gtest.h>

#include "support/test_support.h"

TEST(DataRoundTrip, ImportedTextExportsAsTheSameKana) {
    ProgramDir p;
    write_file(p.file("notes.txt"),
               "きょうは　がっこうへ　いきました。\r\n"
               "Ａｂ１０？「ぴゃ」ヴ\r\n"_cp932);
    RunResult r = p.run({"doc.bse"}, "a\n<notes.txt;z\n>back.txt\n-s\n");
    EXPECT_EQ(r.status, 0);
    // Contracted and voiced kana take a prefix cell, the full stop two
    // blank cells, the question mark one; letters and digits their
    // indicators, capitals also the capital sign.
    EXPECT_EQ(read_file(p.file("doc.bse")),
              document_bytes({"@[CU \"*1[C& B<Z\\O4  ", ";,A;B#A#J5 -.U-\"C"}));
    // The blank cells come back as full-width spaces; the indicators keep
    // their glyphs.
    EXPECT_EQ(read_file(p.file("back.txt")),
              "きょうは　がっこうへ　いきました。　　\r\n"
              "外六Ａ外Ｂ数１数０？　「ぴゃ」ヴ\r\n"_cp932);
}
