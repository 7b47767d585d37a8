// The editor's own text: UTF-8 in the sources, CP932 where it is written,
// and the editor's CP932 text passed through untouched.
#include <gtest/gtest.h>

#include <string>

#include "platform/own_text.h"
#include "support/test_support.h"

namespace {

TEST(OwnText, SourcesTextBecomesCp932) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"FileName?\n", "FileName?\n"},                    // ASCII as it is
        {"保存できませんでした.", "保存できませんでした."_cp932},
        {"点字入力:1～6　空白:0", "点字入力:1～6　空白:0"_cp932},  // wave dash, full-width space
        {"a\xF0\x9F\x98\x80z", "az"},                      // what CP932 lacks is dropped
    };
    OwnTexts texts;
    for (const auto& [utf8, cp932] : cases) EXPECT_EQ(texts.of(utf8.c_str()), cp932) << utf8;
}

TEST(OwnText, SayConvertsTheFormatAndNotItsArguments) {
    TestEditor t;
    say(t.st, "%d行 %s\n", 3, "かな"_cp932);
    say_text(t.st, "100%の");
    EXPECT_EQ(t.take_output(), "3行 かな\n100%の"_cp932);
    t.st.console.encoding = ConsoleEncoding::utf8;
    say(t.st, "読み推定: %s", "語"_cp932);
    EXPECT_EQ(t.take_output(), "読み推定: 語");
}

TEST(OwnText, DiagnosticsFollowTheEncodingOfStandardError) {
    TestEditor t;
    report_error(t.st, "a.txt", "開けません", ENOENT);
    EXPECT_EQ(t.err, "kiv: a.txt: 開けません (そのようなファイルやディレクトリはありません)\n"_cp932);
    t.err.clear();
    t.st.console.error_encoding = ConsoleEncoding::utf8;
    report_error(t.st, nullptr, "点訳できません");
    EXPECT_EQ(t.err, "kiv: 点訳できません\n");
}

}  // namespace
