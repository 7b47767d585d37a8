// The reading and spacing stages on the analyser's real output, and the
// cell stage's bookkeeping.
#include <gtest/gtest.h>

#include <string>

#include "translate_fixture.h"

namespace {

using translate::braille_reading;
using translate::Token;
using translate::utf8;

struct TokenCase {
    const char* text;
    const char* surface;  // the token looked at
    const char* reading;  // its braille kana
};

void PrintTo(const TokenCase& c, std::ostream* os) { *os << c.text << " " << c.surface; }

class ReadingTest : public TranslatorTest, public ::testing::WithParamInterface<TokenCase> {};

TEST_P(ReadingTest, TokenIsWrittenAsBrailleSpellsIt) {
    const TokenCase& c = GetParam();
    bool found = false;
    for (const Token& t : tr().analyse(c.text)) {
        if (utf8(t.surface) != c.surface) continue;
        found = true;
        EXPECT_EQ(utf8(braille_reading(t)), c.reading) << c.text;
    }
    EXPECT_TRUE(found) << c.surface << " is no token of " << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Section1, ReadingTest,
    ::testing::Values(
        // Particles は and へ as ワ and エ, を as ヲ; は inside a noun kept.
        TokenCase{"弟は東京へ", "は", "ワ"}, TokenCase{"弟は東京へ", "へ", "エ"},
        TokenCase{"本を読む", "を", "ヲ"}, TokenCase{"母が来た", "母", "ハハ"},
        TokenCase{"こんにちは", "こんにちは", "コンニチワ"},
        // Long vowels of the お and う rows; え-row イ and おお kept.
        TokenCase{"東京に行く", "東京", "トーキョー"}, TokenCase{"先生が来た", "先生", "センセイ"},
        TokenCase{"大きい犬", "大きい", "オオキイ"}, TokenCase{"学校に行く", "学校", "ガッコー"},
        // う at the end of a verb stays; 言う is イウ, not the pronounced ユウ.
        TokenCase{"大学へ通う", "通う", "カヨウ"}, TokenCase{"そう言う", "言う", "イウ"},
        // ぢ and づ from the spelling, not the pronunciation.
        TokenCase{"部屋を片付ける", "片付ける", "カタヅケル"},
        // Katakana words as written.
        TokenCase{"ボウリングに行く", "ボウリング", "ボウリング"}),
    [](const ::testing::TestParamInfo<TokenCase>& i) { return std::to_string(i.index); });

struct SpacingCase {
    const char* text;
    const char* reading;  // with one space per blank
};

void PrintTo(const SpacingCase& c, std::ostream* os) { *os << c.text; }

class SpacingTest : public TranslatorTest, public ::testing::WithParamInterface<SpacingCase> {};

TEST_P(SpacingTest, BlanksFallBetweenBunsetsu) {
    EXPECT_EQ(tr().reading_of(GetParam().text), GetParam().reading);
}

INSTANTIATE_TEST_SUITE_P(
    Section2, SpacingTest,
    ::testing::Values(
        // Particles and auxiliaries attach; auxiliary verbs after て stand apart.
        SpacingCase{"妹は本を読んでいる。", "イモートワ ホンヲ ヨンデ イル。"},
        // A contraction and a compound verb are one word.
        SpacingCase{"本を読んでる", "ホンヲ ヨンデル"}, SpacingCase{"書き始める", "カキハジメル"},
        // Formal nouns stand apart.
        SpacingCase{"覚えることができた", "オボエル コトガ デキタ"},
        // The adjective ない apart, the auxiliary ない attached.
        SpacingCase{"寒くない", "サムク ナイ"}, SpacingCase{"行かない", "イカナイ"},
        SpacingCase{"簡単ではない", "カンタンデワ ナイ"},
        // Compound particles holding a verb are split.
        SpacingCase{"桃太郎という話", "モモタロート イウ ハナシ"},
        // Compounds by mora; prefixes and suffixes attach.
        SpacingCase{"点字図書館", "テンジ トショカン"}, SpacingCase{"大問題", "ダイモンダイ"},
        SpacingCase{"経済的な理由", "ケイザイテキナ リユー"},
        // Names: surname and given name apart, an honorific apart after a name.
        SpacingCase{"鈴木花子さん", "スズキ ハナコ サン"},
        SpacingCase{"東京都千代田区", "トーキョート チヨダク"},
        // Numbers: 万 apart from the digits after it, days of the month.
        SpacingCase{"一万五千円", "1マン 5000エン"}, SpacingCase{"5月3日", "5ガツ ミッカ"},
        SpacingCase{"二、三人", "2⠼3ニン"}),
    [](const ::testing::TestParamInfo<SpacingCase>& i) { return std::to_string(i.index); });

TEST_F(TranslatorTest, EachCellPointsAtTheCharacterItCameFrom) {
    // 母 gives two cells, へ one; the blank belongs to what follows it.
    translate::Line l = tr().translate_line("母へ 手紙");
    ASSERT_EQ(l.cells.size(), l.source.size());
    EXPECT_EQ(l.source[0], 0u);
    EXPECT_EQ(l.source[1], 0u);
    EXPECT_EQ(l.source[2], 3u);   // へ
    EXPECT_EQ(l.source[3], 7u);   // the blank, before 手紙
    EXPECT_EQ(l.source[4], 7u);
}

TEST_F(TranslatorTest, WordsOfTheUsersTableWinOverTheDictionary) {
    std::string error;
    ASSERT_TRUE(tr().add_entries("# a user's word\n鬱金香 チューリップ\n", "words.txt", &error)) << error;
    EXPECT_EQ(tr().reading_of("鬱金香が咲く"), "チューリップガ サク");
    EXPECT_FALSE(tr().add_entries("漢字 かんじ nonsense\n", "words.txt", &error));
    EXPECT_EQ(error, "words.txt:1: unknown class nonsense");
}

TEST(BrailleAscii, CellsAreTheCharactersOfADocumentBody) {
    using translate::dots;
    std::vector<uint8_t> cells = {dots("3456"), dots("1"), 0, dots("56"), dots("36"), dots("123456")};
    EXPECT_EQ(translate::to_braille_ascii(cells), "#A ;-=");
    EXPECT_EQ(translate::to_unicode_braille(cells), "⠼⠁⠀⠰⠤⠿");
}

}  // namespace
