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
