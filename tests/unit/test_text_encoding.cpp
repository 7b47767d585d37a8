// Telling UTF-8 from CP932, and both from what is no text.
#include <gtest/gtest.h>

#include "platform/console.h"
#include "platform/text_encoding.h"
#include "support/cp932_literal.h"

namespace {

// The UTF-8 texts are made of CP932 ones, as a file in either would be.
std::string utf8(const std::string& cp932) { return cp932_to_utf8(cp932); }

TEST(TextEncoding, KindsOfTextAndTheirBrokenLines) {
    const std::string prose = "母へ手紙を書いた。\n点字図書館に行く\n"_cp932;
    const std::string u = utf8(prose);
    struct Case {
        const char* what;
        std::string bytes;
        TextKind kind;
        long broken;
        std::vector<long> lines;
    } cases[] = {
        {"UTF-8", u, TextKind::utf8, 0, {}},
        {"UTF-8 with a byte order mark", "\xEF\xBB\xBF" + u, TextKind::utf8, 0, {}},
        {"a byte order mark and ASCII", "\xEF\xBB\xBF" "abc\n", TextKind::utf8, 0, {}},
        {"ASCII", "abc\r\n\tdef\f\x1A", TextKind::cp932, 0, {}},
        {"CP932", prose, TextKind::cp932, 0, {}},
        {"half-width katakana", "ｶﾀｶﾅ\n"_cp932, TextKind::cp932, 0, {}},
        {"UTF-8 whose last character is cut off", u + u.substr(0, 4), TextKind::utf8, 1, {3}},
        {"UTF-8 with stray bytes on two lines", u.substr(0, 6) + "\xFF" + u.substr(6) + "\x80\n", TextKind::utf8, 2,
         {1, 3}},
        {"UTF-8 with one character of CP932", u + "あ\n"_cp932, TextKind::utf8, 2, {3}},
        {"CP932 with a lead byte alone", prose + "\x88\n", TextKind::cp932, 1, {3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TextVerdict v = check_text(c.bytes);
        EXPECT_EQ(v.kind, c.kind);
        EXPECT_EQ(v.broken, c.broken);
        EXPECT_EQ(v.broken_lines, c.lines);
        EXPECT_EQ(v.reason, "");
    }
}

TEST(TextEncoding, WhatIsNoTextIsRefusedWithAReason) {
    std::string binary;
    for (int i = 0; i < 512; ++i) binary += static_cast<char>((i * 37 + 11) % 256);
    std::string high;  // no control bytes, neither encoding
    for (int i = 0; i < 64; ++i) high += "\x80\xFD\xA0\xFF";
    // 日本語のかな in EUC-JP.
    const std::string euc = "\xC6\xFC\xCB\xDC\xB8\xEC\xA4\xCE\xA4\xAB\xA4\xCA\n";
    const std::pair<std::string, std::string> cases[] = {
        {std::string("ab\ncd\0ef", 8), "NUL を含むのでテキストではありません (2行目)"},
        {binary, "NUL を含むのでテキストではありません (2行目)"},
        {"text\n\x1B$B$\"\x1B(B\n", "制御文字 0x1B を含むのでテキストではありません (2行目)"},
        {euc + euc, "EUC-JP のテキストのようです. UTF-8 か CP932 にしてから読み込んでください"},
        {high, "UTF-8 のテキストでも CP932 のテキストでもありません"},
    };
    for (const auto& [bytes, reason] : cases) {
        TextVerdict v = check_text(bytes);
        EXPECT_EQ(v.kind, TextKind::refused) << reason;
        EXPECT_EQ(v.reason, reason);
    }
}

TEST(TextEncoding, PiecesGiveTheVerdictOfTheWhole) {
    // A character cut between two pieces is whole.
    std::string u = utf8("点字の本\n"_cp932);
    for (size_t cut = 0; cut <= u.size(); ++cut) {
        TextCheck check;
        check.feed(u.data(), cut);
        check.feed(u.data() + cut, u.size() - cut);
        TextVerdict v = check.verdict();
        EXPECT_EQ(v.kind, TextKind::utf8) << cut;
        EXPECT_EQ(v.broken, 0) << cut;
    }
}

TEST(TextEncoding, TheReportNamesTheFirstLines) {
    TextVerdict v;
    v.kind = TextKind::utf8;
    EXPECT_EQ(broken_text_report(v), "");
    v.broken = 3;
    v.broken_lines = {2, 9};
    EXPECT_EQ(broken_text_report(v), "UTF-8 として正しくないバイト列 3か所を除きました (2, 9行目)");
    v.more_lines = true;
    v.kind = TextKind::cp932;
    EXPECT_EQ(broken_text_report(v), "CP932 として正しくないバイト列 3か所を除きました (2, 9 ほか行目)");
}

TEST(TextEncoding, BrokenUtf8IsDroppedAndTheRestKept) {
    std::string u = utf8("点字"_cp932);
    EXPECT_EQ(drop_broken_utf8(u), u);
    EXPECT_EQ(drop_broken_utf8(u.substr(0, 2) + "a" + u.substr(3) + "\xC0\xAF" + "\xED\xA0\x80" + "b\xE3"),
              "a" + u.substr(3) + "b");
}

}  // namespace
