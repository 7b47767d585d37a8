// The '*' display and browse mode, as a user meets them.
#include <gtest/gtest.h>

#include "support/test_support.h"

namespace {

std::string opening(const char* position, const char* layout = "3218") {
    return std::string("Filename doc.bse\n桁行数 "_cp932) + layout + " " + position +
           " 半角//か、半角1文字を入力してください。\n(--)ハイフン二つでヘルプを表示\n"_cp932;
}

TEST(ViewScenario, BrowseSession) {
    ProgramDir p;
    std::string doc = document_bytes({"A", "B", "C"});
    write_file(p.file("doc.bse"), doc);
    RunResult r = p.run({"doc.bse"},
                        "a\n"
                        "-r\n"    // enters browse mode on the first line
                        "+\n"
                        "+//*\n"  // one line on, then the position
                        "--\n"
                        "rr\n"    // back to normal entry
                        "*\n"
                        "-r\n"    // again where browse mode was left
                        "..\n");  // leaves and quits
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, opening("P1-L4-C1") +
                         "あ\n"
                         "い\n"
                         "う\n"
                         "P1-L3\nう\n"_cp932 +
                         BROWSE_HELP + "う\n"_cp932 +
                         "OFF\n"
                         "P1-L4-C1\n(End Of File)\n"
                         "う\n"
                         "OFF\n"
                         "終了しました.\n"_cp932);
    EXPECT_EQ(read_file(p.file("doc.bse")), doc);
}

TEST(ViewScenario, TypedLineAndBrowsingFromAPage) {
    ProgramDir p;
    write_file(p.file("doc.bse"),
               document_bytes({"A", "B", "C", "D", "E", "F", "G"}, false, 3, 3203));
    RunResult r = p.run({"doc.bse"},
                        "a\n"
                        "12*\n"   // a cell, then the line being typed
                        "**2\n"
                        "-r2\n"   // browse from page 2
                        "+\n"
                        "-q\n");  // leaves browse mode and quits
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, opening("P3-L2-C1", "3203") +
                         "いP3-L2-C2\nい\n"
                         "P3-L2-C2\nる\nら\nえ\n\n"
                         "ら\n"
                         "え\n"
                         "OFF\n"
                         "doc.bseは更新されませんでした.\n終了しました.\n"_cp932);
}

}  // namespace
