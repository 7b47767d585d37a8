// Ordinary Japanese text into braille documents: the import with
// translation (<file;k), whole documents from the command line (-o), and the
// transcriber's own word list.
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/console.h"
#include "support/needs_translator.h"
#include "support/test_support.h"

namespace {

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The example of the layout rules, and its braille at 32 cells a line: the
// next word does not fit after cell 30 and moves down whole.
const std::string SENTENCE = "妹は毎朝早く起きて、駅まで走っていきます。弟はまだ寝ています。"_cp932;
const std::string LINE_1 = "B)3T' ZBA: U/% I<Q; F<Z\"Q U\\1Q";
const std::string LINE_2 = "B<Z?4  IT3T' Z\"O PQ BZ?4";

// Runs of blanks count as one separator, since empty pieces are dropped: "A  B" gives A and B.
// This lets texts be compared whatever the width of their gaps. After the last word, at becomes
// size + 1 and ends the loop.
std::vector<std::string> words_of(const std::string& cells) {
    std::vector<std::string> words;
    for (size_t at = 0; at < cells.size();) {
        size_t end = cells.find(' ', at);
        if (end == std::string::npos) end = cells.size();
        if (end > at) words.push_back(cells.substr(at, end - at));
        at = end + 1;
    }
    return words;
}

// The default header serves for other layouts too, because the layout is always four digits and
// the length stays the same. The document must hold at least a whole header, or substr throws.
std::string body_of(const std::string& document) { return document.substr(header_line().size()); }

TEST(TranslateImport, TextInCp932OrUtf8IsLaidOutBetweenWords) {
    SKIP_WITHOUT_TRANSLATOR();
    ProgramDir p;
    // One text ends without a line break and the other with CR LF, yet both count as three lines.
    // The empty line between stays one braille line, so the total is 2 + 1 + 2 = 5.
    write_file(p.file("s.txt"), SENTENCE + "\n\n" + SENTENCE);
    write_file(p.file("u.txt"), cp932_to_utf8(SENTENCE + "\r\n\r\n" + SENTENCE + "\r\n"));
    for (const char* name : {"s.txt", "u.txt"}) {
        RunResult r = p.run({"d.bse"}, std::string("a\n1\n<") + name + ";k\n-s\n-q\n");
        EXPECT_TRUE(has(r.out, "3行読み込みました (点字 5行).\n"_cp932)) << r.out;
        // The typed A left its line open, so the import has to close it before adding its first
        // line.
        EXPECT_EQ(read_file(p.file("d.bse")),
                  document_bytes({"A", LINE_1, LINE_2, "", LINE_1, LINE_2}, false, 1))
            << name << ": the text begins on a line of its own";
        // Empties the document for the second round, which would otherwise add to the lines saved
        // by the first.
        write_file(p.file("d.bse"), header_line());
    }
}

TEST(TranslateImport, NarrowLinesHoldNoBlankAtEitherEndAndKeepTheWords) {
    SKIP_WITHOUT_TRANSLATOR();
    ProgramDir p;
    // The layout comes from the document's own header: 12 cells by 10 lines.
    write_file(p.file("d.bse"), header_line(1, 1210));
    write_file(p.file("s.txt"), SENTENCE + "\n");
    RunResult r = p.run({"d.bse"}, "a\n<s.txt;k\n-s\n");
    std::string body = body_of(read_file(p.file("d.bse")));
    std::vector<std::string> lines;
    // Cuts the body at CR LF. An import closes its last line too, so each line ends in one.
    for (size_t at = 0; at < body.size();) {
        size_t end = body.find("\r\n", at);
        lines.push_back(body.substr(at, end - at));
        at = end + 2;
    }
    // The sentence takes 30 and 24 cells on wide lines, which cannot fit in four lines of 12. The
    // checks below therefore work on text that was really broken, and an empty body stops the test
    // here.
    ASSERT_GT(lines.size(), 4u);
    std::string joined;
    for (const std::string& line : lines) {
        EXPECT_LE(line.size(), 12u) << line;
        EXPECT_NE(line.front(), ' ') << line;
        EXPECT_NE(line.back(), ' ') << line;
        // A single blank stands for each break, even where the text had two after 。; words_of
        // ignores that difference.
        joined += (joined.empty() ? "" : " ") + line;
    }
    // Broken only at blanks: the words run on as on one long line.
    EXPECT_EQ(words_of(joined), words_of(LINE_1 + " " + LINE_2));
}

// The blanks of the text (an indent, two blanks inside a line, after 。)
// come into the document as the command line's translation writes them.
TEST(TranslateImport, TheBlanksOfTheTextComeInAsTheTranslationWritesThem) {
    SKIP_WITHOUT_TRANSLATOR();
    ProgramDir p;
    write_file(p.file("s.txt"), "  雨。  晴れ。\n犬  猫\n"_cp932);
    RunResult t = p.run({"--translate", "s.txt"}, "");
    // 。 brings two blanks of its own, and the two in the text are added to them, which makes four
    // before the next word. The indent is kept as it is.
    EXPECT_EQ(t.out, "  A=4    UG4\nBM  P[\n");
    RunResult r = p.run({"d.bse"}, "a\n1\n<s.txt;k\n-s\n-q\n");
    EXPECT_EQ(read_file(p.file("d.bse")), document_bytes({"A", "  A=4    UG4", "BM  P["}, false, 1)) << r.out;
}

TEST(TranslateImport, GuessedReadingsAreListedAfterTheCountOfLines) {
    SKIP_WITHOUT_TRANSLATOR();
    ProgramDir p;
    // One line here and 22 from the loop make 23. The report lists the first 20 guesses with their
    // line in the text and sums up the rest: 23 - 20 = 3. The same character is listed again for
    // each line it stands on.
    std::string text = "彁\n"_cp932;
    for (int i = 0; i < 22; ++i) text += "彁\n"_cp932;
    write_file(p.file("g.txt"), text);
    RunResult r = p.run({"d.bse"}, "a\n<g.txt;k\n");
    std::string expected = "23行読み込みました (点字 23行).\n"_cp932;
    for (int line = 1; line <= 20; ++line) expected += "読み推定: "_cp932 + std::to_string(line) + "行 彁 (読みなし)\n"_cp932;
    expected += "読み推定: ほか3語\n"_cp932;
    EXPECT_TRUE(has(r.out, expected)) << r.out;
    EXPECT_EQ(read_file(p.file("kiv000.kvw")).substr(header_line().size(), 3), "=\r\n") << "the masked cell";
}

TEST(TranslateImport, EmptyAndUnreadableTexts) {
    SKIP_WITHOUT_TRANSLATOR();
    ProgramDir p;
    write_file(p.file("d.bse"), document_bytes({"AB"}));
    write_file(p.file("empty.txt"), "");
    // An empty text is a successful import of no lines, while a missing one is a failure with its
    // reason on standard error. After both, the save must write the document back unchanged.
    RunResult r = p.run({"d.bse"}, "a\n<empty.txt;k\n<missing.txt;k\n-s\n");
    EXPECT_TRUE(has(r.out, "0行読み込みました (点字 0行).\n"_cp932));
    EXPECT_TRUE(has(r.out, "読み込めませんでした.\n"_cp932));
    EXPECT_EQ(r.err, "kiv: missing.txt: 開けません (そのようなファイルやディレクトリはありません)\n"_cp932);
    EXPECT_EQ(read_file(p.file("d.bse")), document_bytes({"AB"}));
}

TEST(TranslateImport, AUtf8TextWithABrokenCharacterIsReadAsUtf8) {
    SKIP_WITHOUT_TRANSLATOR();
    // The last line ends in a character cut short, as a text cut at a byte.
    ProgramDir p;
    std::string text = cp932_to_utf8(SENTENCE + "\n" + SENTENCE);
    std::string cut = cp932_to_utf8("母"_cp932);
    write_file(p.file("whole.txt"), text);
    write_file(p.file("bad.txt"), text + cut.substr(0, 2));
    for (const char* command : {";k", ";z"}) {
        SCOPED_TRACE(command);
        // The same text without the broken end gives the braille to compare with. Both documents
        // are removed after each round, or the next command would add to them.
        RunResult whole = p.run({"w.bse"}, std::string("a\n<whole.txt") + command + "\n-s\n");
        RunResult bad = p.run({"b.bse"}, std::string("a\n<bad.txt") + command + "\n-s\n");
        EXPECT_EQ(read_file(p.file("b.bse")), read_file(p.file("w.bse"))) << "the same braille";
        EXPECT_EQ(bad.err, "kiv: bad.txt: UTF-8 として正しくないバイト列 1か所を除きました (2行目)\n"_cp932);
        EXPECT_FALSE(has(bad.out, "読み推定"_cp932)) << bad.out;
        ::unlink(p.file("w.bse").c_str());
        ::unlink(p.file("b.bse").c_str());
    }
}

TEST(TranslateImport, WhatIsNoTextIsRefusedAndNothingAppended) {
    SKIP_WITHOUT_TRANSLATOR();
    ProgramDir p;
    write_file(p.file("d.bse"), document_bytes({"AB"}));
    // The literal is split because a hex escape takes every hex digit that follows, and the E of
    // ELF is one.
    std::string binary = "\x7F" "ELF";
    for (int i = 0; i < 4096; ++i) binary += static_cast<char>(i * 131 % 256);
    write_file(p.file("prog"), binary);
    // 日本語のかな in EUC-JP.
    write_file(p.file("euc.txt"), "\xC6\xFC\xCB\xDC\xB8\xEC\xA4\xCE\xA4\xAB\xA4\xCA\n");
    for (const char* command : {";k", ";z"}) {
        SCOPED_TRACE(command);
        RunResult r = p.run({"d.bse"}, std::string("a\n<prog") + command + "\n<euc.txt" + command + "\n-s\n");
        // Each import is refused by itself: the first failure does not keep the second command
        // from running.
        EXPECT_TRUE(has(r.out, "読み込めませんでした.\n\n読み込めませんでした.\n"_cp932)) << r.out;
        EXPECT_EQ(r.err,
                  "kiv: prog: NUL を含むのでテキストではありません (1行目)\n"
                  "kiv: euc.txt: EUC-JP のテキストのようです. UTF-8 か CP932 にしてから読み込んでください\n"_cp932);
        EXPECT_EQ(read_file(p.file("d.bse")), document_bytes({"AB"}));
    }
    RunResult r = p.run({"--translate", "-o", "prog.bse", "prog"}, "");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "kiv: prog: NUL を含むのでテキストではありません (1行目)\n"_cp932);
    // The refusal must come before the output is created, so no empty document is left.
    EXPECT_FALSE(file_present(p.file("prog.bse")));
}

TEST(TranslateImport, TheWordListWinsOverTheDictionaryAndReportsBadLines) {
    SKIP_WITHOUT_TRANSLATOR();
    ProgramDir p;
    write_file(p.file("s.txt"), "点字図書館に行く\n"_cp932);
    // This run has to come before words.txt is written, so that a.bse shows the dictionary's
    // reading alone.
    RunResult before = p.run({"a.bse"}, "a\n<s.txt;k\n-s\n");
    // UTF-8: 点字図書館<TAB>テンジトショ カン, then a line without a tab.
    write_file(p.file("words.txt"), "# 私の単語\n"_cp932 + cp932_to_utf8("点字図書館\tテンジトショ カン\n"_cp932) + "tabless\n");
    RunResult r = p.run({"b.bse"}, "a\n<s.txt;k\n-s\n");
    std::string a = body_of(read_file(p.file("a.bse"))), b = body_of(read_file(p.file("b.bse")));
    // Both results hold the same nine cells and one blank. The dictionary puts the blank fifth,
    // the list puts it eighth, and the rest of the line must not change.
    EXPECT_EQ(a.substr(0, 10), "Q0\"\\ T@W*0") << "the dictionary: テンジ トショカン"_cp932;
    EXPECT_EQ(b.substr(0, 10), "Q0\"\\T@W *0") << "the list: テンジトショ カン"_cp932;
    EXPECT_EQ(a.substr(10), b.substr(10));
    // The comment line counts too, so the line without a tab is number 3. The good entry above it
    // still takes effect.
    EXPECT_TRUE(has(r.err, "kiv: " + p.file("words.txt") + ": 3: ")) << r.err;
    // The command line reads the same list.
    r = p.run({"--translate", "s.txt"}, "");
    EXPECT_EQ(r.out.substr(0, 10), "Q0\"\\T@W *0");
}

TEST(TranslateDocument, WritesAHeaderForTheLayoutAndRefusesToReplaceWithoutForce) {
    SKIP_WITHOUT_TRANSLATOR();
    ProgramDir p;
    write_file(p.file("s.txt"), SENTENCE + "\n" + SENTENCE + "\n");
    RunResult r = p.run({"--translate", "-o", "out.bse", "s.txt"}, "");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(p.file("out.bse")), document_bytes({LINE_1, LINE_2, LINE_1, LINE_2}));

    // The different layout would show in the header if the file were replaced, so the comparison
    // below proves it was left alone.
    r = p.run({"--translate", "-o", "out.bse", "--layout", "1010", "s.txt"}, "");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has(r.err, "kiv: out.bse: 既に存在します"_cp932)) << r.err;
    EXPECT_EQ(read_file(p.file("out.bse")), document_bytes({LINE_1, LINE_2, LINE_1, LINE_2}));

    write_file(p.file("s.txt"), SENTENCE + "\n" + SENTENCE + "\n" + SENTENCE + "\n");
    r = p.run({"--translate", "--force", "-o", "out.bse", "--layout", "1210", "s.txt"}, "");
    EXPECT_EQ(r.status, 0);
    std::string doc = read_file(p.file("out.bse"));
    size_t lines = 0;
    for (size_t at = 0; (at = doc.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
    // The loop counted each CR LF, including the one that ends the header.
    --lines;  // the header line
    ASSERT_GT(lines, 10u);
    // These ten bytes end the 514-byte header: page count, layout and CR LF. Adding 9 rounds up,
    // so 15 lines would give 2 pages and "00021210". The three fixed zeros hold for a count of one
    // digit, that is up to 90 lines.
    EXPECT_EQ(doc.substr(504, 10), "000" + std::to_string((lines + 9) / 10) + "1210\r\n") << "pages of ten lines";
    // The editor opens it as it wrote it.
    r = p.run({"out.bse"}, "a\n-q\n");
    // The layout is read back from the header, as no layout is given to this run.
    EXPECT_TRUE(has(r.out, "桁行数 1210 "_cp932)) << r.out;
}

}  // namespace
