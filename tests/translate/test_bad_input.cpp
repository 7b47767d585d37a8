// Input that is not ordinary text gives braille, never a crash.
#include <gtest/gtest.h>

#include <string>

#include "translate_fixture.h"

namespace {

TEST_F(TranslatorTest, InvalidUtf8IsMaskedAndReported) {
    translate::Line l = tr().translate_line(std::string("猫\xff\xfeが"));
    EXPECT_EQ(translate::to_unicode_braille(l.cells), "⠏⠪⠿⠿⠐⠡");
    ASSERT_EQ(l.guesses.size(), 2u);
    EXPECT_EQ(l.guesses[0].offset, 3u);
}

TEST_F(TranslatorTest, NulBytesAreBlanks) {
    std::string text("犬\0猫", 7);
    EXPECT_EQ(braille(text), braille("犬 猫"));
}

// Broken bytes between kanji make the reading dictionary's words around
// an unknown one; lining them up with a word of the first dictionary once
// never ended (found by the fuzzer).
TEST_F(TranslatorTest, BrokenBytesAmongKanjiEnd) {
    static const unsigned char bytes[] = {0xe5, 0x85, 0xac, 0xe5, 0x81, 0x01, 0x00, 0x60, 0xe3, 0x3b, 0x8d, 0xe3, 0x74,
                                          0x27, 0xe3, 0x80, 0x86, 0x7b, 0x03, 0x33, 0x00, 0x30, 0x60, 0x00, 0x00, 0x84,
                                          0x30, 0x60, 0x00, 0x00, 0x84, 0xb6, 0xe5, 0x3d, 0x00, 0x00, 0x00, 0xa4, 0x99};
    translate::Line l = tr().translate_line(std::string(reinterpret_cast<const char*>(bytes), sizeof bytes));
    EXPECT_EQ(l.cells.size(), l.source.size());
}

TEST_F(TranslatorTest, AMegabyteLineIsTranslatedWhole) {
    const std::string sentence = "猫が三匹いる。";
    const std::string one = braille(sentence) + "⠀⠀";
    std::string text, expected;
    while (text.size() < (1u << 20)) {
        text += sentence;
        expected += one;
    }
    expected.resize(expected.size() - 6);  // no blanks at the end of the line
    EXPECT_EQ(braille(text), expected);
}

TEST_F(TranslatorTest, SymbolsOnlyGiveTheirCellsOrNothing) {
    EXPECT_EQ(braille("。、「」！？"), "⠲⠰⠀⠤⠤⠖⠢");
    EXPECT_EQ(braille("♪♥★"), "⠰⠮⠆");
    EXPECT_EQ(braille(""), "");
    EXPECT_EQ(braille("   "), "");
}

}  // namespace

namespace {

// Section 7: a kanji the dictionary has no word for is read from the
// dictionary's words written with it, and reported.
TEST_F(TranslatorTest, AKanjiWithoutAWordIsGuessedAndReported) {
    // 僭: neither dictionary has it alone; the words' dictionary has 僭越.
    translate::Line l = tr().translate_line("僭");
    EXPECT_EQ(translate::to_unicode_braille(l.cells), "⠻⠴");
    ASSERT_EQ(l.guesses.size(), 1u);
    EXPECT_EQ(l.guesses[0].word, "僭");
    EXPECT_EQ(l.guesses[0].reading, "セン");
}

}  // namespace
