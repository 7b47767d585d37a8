// Telling UTF-8 from CP932, and both from what is no text.
#include <gtest/gtest.h>

#include <random>

#include "platform/console.h"
#include "platform/text_encoding.h"
#include "support/cp932_literal.h"
#include "support/reference_text_check.h"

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

// Random texts of every kind of byte sequence, good and broken, over many
// lines and across the check's runs, fed in random pieces: the tally is the
// reference's, byte for byte.
TEST(TextEncoding, TheTallyIsTheReferencesInEveryText) {
    const std::vector<std::string> good = {
        "a", "\n", "\r\n", " ", "\t",
        "\xC2\xA9", "\xDF\xBF", "\xE0\xA0\x80", "\xE3\x81\x82", "\xED\x9F\xBF", "\xEF\xBF\xBF",
        "\xF0\x90\x80\x80", "\xF3\xBF\xBF\xBF", "\xF4\x8F\xBF\xBF",  // UTF-8
        "\x82\xA0", "\x88\x9F", "\x81\x40", "\xFC\x4B", "\xB1", "\xDF",         // CP932
        "\xA4\xA2", "\x8E\xB1", "\x8F\xA1\xA1",                                  // EUC-JP
    };
    const std::vector<std::string> broken = {
        "\x80", "\xBF", "\xC0\xAF", "\xC1", "\xE0\x80\x80", "\xE0\x9F\xBF", "\xF0\x8F\xBF\xBF", "\xED\xA0\x80", "\xF0\x80\x80\x80",
        "\xF4\x90\x80\x80", "\xF5", "\xFF", "\xFD", "\xA0", "\xC2", "\xE3\x81", "\xF0\x90",
        "\x82", "\x82\x20", "\x82\x7F", "\x8E\xE0", "\x8F\xA1", "\x1B", "\x01",
    };
    std::mt19937 random(25);
    for (int text = 0; text < 300; ++text) {
        SCOPED_TRACE(text);
        // Some texts mostly good, some mostly broken; some with a NUL.
        int broken_in_100 = std::vector<int>{0, 1, 5, 30, 90}[text % 5];
        size_t length = std::uniform_int_distribution<size_t>(0, text % 7 == 0 ? 30000 : 600)(random);
        // A few long enough for the counts to be folded away more than once.
        if (text % 100 == 1) length = 150000;
        // Some with ASCII bytes few and far apart, where the check parts
        // its stretches, now and then a NUL among them.
        const bool sparse = text % 4 == 2;
        std::string bytes;
        while (bytes.size() < length) {
            bool bad = std::uniform_int_distribution<int>(0, 99)(random) < broken_in_100;
            const auto& from = bad ? broken : good;
            std::string piece = from[std::uniform_int_distribution<size_t>(0, from.size() - 1)(random)];
            if (sparse && static_cast<unsigned char>(piece.back()) < 0x80) {
                const int pick = std::uniform_int_distribution<int>(0, 299)(random);
                if (pick > 2) continue;
                if (pick == 0 && text % 8 == 6) piece = std::string(1, '\0');
            }
            bytes += piece;
            // Long lines too, and runs of one sequence.
            if (text % 3 == 0) bytes += std::string(bytes.end() - 1, bytes.end());
        }
        if (text % 11 == 5) bytes.insert(bytes.size() / 2, 1, '\0');
        TextCheck check;
        for (size_t at = 0; at < bytes.size();) {
            size_t piece = std::uniform_int_distribution<size_t>(1, text % 2 ? 9000 : 7)(random);
            piece = std::min(piece, bytes.size() - at);
            check.feed(bytes.data() + at, piece);
            at += piece;
        }
        TextTally expected = reference_text_tally(bytes);
        TextVerdict v = check.verdict(), w = verdict_of(expected);
        EXPECT_EQ(v.kind, w.kind);
        EXPECT_EQ(v.broken, w.broken);
        EXPECT_EQ(v.broken_lines, w.broken_lines);
        EXPECT_EQ(v.more_lines, w.more_lines);
        EXPECT_EQ(v.reason, w.reason);
        // After a NUL the text is no text whatever follows: the look ends.
        if (expected.nul_line == 0) {
            EXPECT_TRUE(check.tally() == expected);
        }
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
