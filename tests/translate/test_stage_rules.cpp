// The stages after the analysis, each rule alone: tokens written out by hand
// (token_fixture.h) go through units and spacing with no dictionary, and the
// reading with its blanks, and the rule that decided each blank, are
// compared.  Also the dictionary adapters on features written out by hand,
// and the cells of the kana.
#include <gtest/gtest.h>

#include <string>

#include "token_fixture.h"
#include "translate/dictionary.h"

namespace {

struct StageCase {
    const char* fixture;
    const char* reading;      // with one space per blank
    const char* blank_rule;   // the rule that decided the last unit's blanks ("" for any)
};

void PrintTo(const StageCase& c, std::ostream* os) { *os << c.fixture; }

class StageRules : public ::testing::TestWithParam<StageCase> {};

TEST_P(StageRules, GiveTheReadingAndTheBlanksOfTheRules) {
    const StageCase& c = GetParam();
    translate::StagesResult r = stages_of(c.fixture);
    EXPECT_EQ(r.reading, c.reading);
    if (*c.blank_rule) {
        ASSERT_FALSE(r.blank_rules.empty());
        EXPECT_STREQ(r.blank_rules.back(), c.blank_rule);
    }
}

std::string case_name(const ::testing::TestParamInfo<StageCase>& i) { return std::to_string(i.index); }

INSTANTIATE_TEST_SUITE_P(
    Spacing, StageRules,
    ::testing::Values(
        StageCase{"本:noun.common:ホン を:particle:ヲ", "ホンヲ", "particle-attaches"},
        StageCase{"本:noun.common:ホン を:particle:ヲ 読む:verb:ヨム", "ホンヲ ヨム", "otherwise-apart"},
        // A dependent verb after て stands apart, after the continuative form
        // it joins; a compound verb is one word.
        StageCase{"読ん:verb:ヨン::読む:linked で:particle:デ いる:verb.dependent:イル", "ヨンデ イル",
                  "dependent-verb"},
        StageCase{"読み:verb:ヨミ::読む:cont すぎる:verb.dependent:スギル", "ヨミスギル", "dependent-verb"},
        StageCase{"書き:verb:カキ::書く:cont 始める:verb:ハジメル", "カキハジメル", "compound-verb"},
        StageCase{"見る:verb:ミル こと:noun.dependent:コト", "ミル コト", "formal-noun"},
        // The adjective ない after an adjective; ござる apart by its list.
        StageCase{"寒く:adjective:サムク ない:aux:ナイ", "サムク ナイ", "auxiliary"},
        StageCase{"行か:verb:イカ ない:aux:ナイ", "イカナイ", "auxiliary"},
        StageCase{"で:particle:デ ござい:aux:ゴザイ::ござる", "デ ゴザイ", "auxiliary"},
        // Names and titles; compounds of full units apart, a prefix attached.
        StageCase{"鈴木:noun.proper.person.surname:スズキ 花子:noun.proper.person.given:ハナコ", "スズキ ハナコ",
                  "noun-after-noun"},
        StageCase{"田中:noun.proper.person.surname:タナカ さん:noun.suffix.person:サン", "タナカ サン",
                  "suffix-attaches"},
        StageCase{"点字:noun.common:テンジ 図書館:noun.common:トショカン", "テンジ トショカン", "noun-after-noun"},
        StageCase{"大:prefix:ダイ 問題:noun.common:モンダイ", "ダイモンダイ", "after-prefix"},
        StageCase{"伊豆:noun.proper.place:イズ 半島:noun.suffix:ハントー", "イズ ハントー", "geographic-word"},
        StageCase{"富士:noun.proper.place:フジ 山:noun.suffix:サン", "フジサン", "suffix-attaches"},
        // Marks: two blanks after 。, a blank in the text kept.
        StageCase{"来た:verb:キタ 。:symbol:。 ^次:noun.common:ツギ", "キタ。 ツギ", "after-mark"},
        StageCase{"「:symbol:「 本:noun.common:ホン 」:symbol:」 と:particle:ト", "「ホン」ト", "after-closing-mark"}),
    case_name);

INSTANTIATE_TEST_SUITE_P(
    Numbers, StageRules,
    ::testing::Values(
        // Counters change their first sound after the number said last.
        StageCase{"三:noun.numeral:サン 匹:noun.suffix.counter:ヒキ", "3ビキ", ""},
        StageCase{"六:noun.numeral:ロク 本:noun.suffix.counter:ホン", "6ポン", ""},
        StageCase{"三:noun.numeral:サン 千:noun.numeral:セン 本:noun.suffix.counter:ホン", "3000ボン", ""},
        // 万 is kana and the digits after it a word of their own.
        StageCase{"一:noun.numeral:イチ 万:noun.numeral:マン 五:noun.numeral:ゴ 千:noun.numeral:セン "
                  "円:noun.suffix.counter:エン",
                  "1マン 5000エン", "suffix-attaches"},
        // Days of the month, counts of people, months.
        StageCase{"5:noun.numeral:- 月:noun.suffix.counter:ガツ 3:noun.numeral:- 日:noun.suffix.counter:ニチ",
                  "5ガツ ミッカ", ""},
        StageCase{"1:noun.numeral:- 日:noun.suffix.counter:ニチ 3:noun.numeral:- 回:noun.suffix.counter:カイ",
                  "1ニチ 3カイ", ""},
        StageCase{"二:noun.numeral:ニ 人:noun.suffix.counter:ニン", "フタリ", ""},
        StageCase{"丸:noun.common:マル 一:noun.numeral:イチ 日:noun.suffix.counter:ニチ", "マル 1ニチ", ""},
        StageCase{"四月:noun.common:シガツ", "4ガツ", ""},
        // Alternatives, separators and decimal points.
        StageCase{"二:noun.numeral:ニ 、:symbol:、 三:noun.numeral:サン 人:noun.suffix.counter:ニン", "2⠼3ニン", ""},
        StageCase{"1:noun.numeral:- ,:symbol:- 000:noun.numeral:-", "1,000", ""},
        StageCase{"3:noun.numeral:- .:symbol:- 5:noun.numeral:-", "3.5", ""},
        // A comma between numbers stays inside the number, kanji numerals too.
        StageCase{"一:noun.numeral:イチ ,:symbol:- 二:noun.numeral:ニ", "1,2", ""},
        // 分 is a tenth after 割 and before what it divides, else minutes.
        StageCase{"3:noun.numeral:- 割:noun.suffix.counter:ワリ 5:noun.numeral:- 分:noun.suffix.counter:フン", "3ワリ 5ブ",
                  ""},
        StageCase{"8:noun.numeral:- 分:noun.suffix.counter:フン 休符:noun.common:キュウフ:キューフ", "8ブ キューフ", ""},
        StageCase{"5:noun.numeral:- 分:noun.suffix.counter:フン", "5フン", ""},
        // 十分 before a word of time is ten minutes; 数 and 何 make the
        // number indefinite, in kana.
        StageCase{"十分:noun.adverbial:ジュウブン:ジューブン 後:noun.suffix:ゴ", "10プンゴ", ""},
        StageCase{"十分:noun.adverbial:ジュウブン:ジューブン", "ジューブン", ""},
        StageCase{"何:noun.common:ナン 百:noun.numeral:ヒャク", "ナンビャク", ""},
        StageCase{"数:noun.common:スウ 十:noun.numeral:ジュウ", "スウジュウ", ""},
        StageCase{"二:noun.numeral:ニ 十:noun.numeral:ジュウ 数:noun.numeral:スウ:スー 人:noun.suffix.counter:ニン",
                  "20スーニン", ""}),
    case_name);

INSTANTIATE_TEST_SUITE_P(
    NumeralsInWords, StageRules,
    ::testing::Values(
        // A numeral that counts or orders at the head of a word is a digit,
        // the rest of the reading after it (the doubled consonant dropped);
        // numerals paired with words make a word each.
        StageCase{"二塁手:noun.common:ニルイシュ", "2ルイシュ", ""},
        StageCase{"一神論:noun.common:イッシンロン", "1シンロン", ""},
        StageCase{"第一走者:noun.common:ダイイチソウシャ:ダイイチソーシャ", "ダイ1ソーシャ", ""},
        StageCase{"三寒四温:noun.common:サンカンシオン", "3カン 4オン", "number-at-hand"},
        // A word that begins with a number begins a word; what it names
        // after it is a word of its own.
        StageCase{"罪:noun.common:ツミ 一等:noun.common:イットウ:イットー", "ツミ 1トー", "number-at-hand"},
        StageCase{"三面:noun.common:サンメン 広告:noun.common:コウコク:コーコク", "3メン コーコク", ""},
        // Number sense gone, a native reading, a name, an adverbial noun:
        // kana as the dictionary reads it.
        StageCase{"世界一:noun.adverbial:セカイイチ", "セカイ1", ""},
        // The number of a sovereign after a name in katakana, also when the
        // dictionary takes it for a given name or holds it with the name.
        StageCase{"ヘンリー:noun.proper.person:ヘンリー 一世:noun.proper.person.given:カズヨ", "ヘンリー 1セイ",
                  "number-at-hand"},
        StageCase{"ジョージ三世:noun.proper.person:ジョージサンセイ", "ジョージ 3セイ", "number-at-hand"},
        StageCase{"山田:noun.proper.person.surname:ヤマダ 一世:noun.proper.person.given:カズヨ", "ヤマダ カズヨ", ""},
        StageCase{"唯一:noun.common:ユイイツ", "ユイイツ", ""},
        StageCase{"一般:noun.common:イッパン", "イッパン", ""},
        StageCase{"一般論:noun.common:イッパンロン", "イッパンロン", ""},
        StageCase{"十字路:noun.common:ジュウジロ:ジュージロ", "ジュージロ", ""},
        StageCase{"一喜一憂:noun.common:イッキイチユウ:イッキイチユー", "イッキイチユー", ""},
        StageCase{"七草:noun.common:ナナクサ", "ナナクサ", ""},
        StageCase{"九州:noun.proper.place:キュウシュウ:キューシュー", "キューシュー", ""},
        StageCase{"一時:noun.adverbial:イチジ", "イチジ", ""}),
    case_name);

INSTANTIATE_TEST_SUITE_P(
    LatinLetters, StageRules,
    ::testing::Values(
        // The period of an abbreviation ends the word: a particle after it
        // stands apart; before digits it touches them.
        StageCase{"etc:noun.proper:- .:noun:- を:particle:ヲ", "etc. ヲ", "after-latin"},
        StageCase{"Fig:noun.proper:- .:noun:- ^2:noun.numeral:-", "Fig. 2", ""},
        StageCase{"p:noun.proper:- .:noun:- 5:noun.numeral:-", "p.5", ""},
        // Letters after a slash or × go on in the same word.
        StageCase{"TCP:noun.proper:- /:noun:- IP:noun.proper:-", "TCP/IP", ""},
        StageCase{"x×y:noun.proper:- と:particle:ト", "x×y ト", "after-latin"}),
    case_name);

INSTANTIATE_TEST_SUITE_P(
    KanaWords, StageRules,
    ::testing::Values(
        // A sound the analyser cut in two, a word cut where none begins, a
        // particle said twice, a lone う.
        StageCase{"り:noun.common:リ ょこう:noun.common:ヨコウ", "リョコー", ""},
        StageCase{"がっ:aux:ガッ こう:noun.common:コウ", "ガッコー", ""},
        StageCase{"は:particle:ハ:ワ は:particle:ハ:ワ", "ハハ", ""},
        StageCase{"あの:other:アノ う:aux:ウ", "アノー", ""},
        // Weekdays in a list with ・ are read as such.
        StageCase{"月:noun.common:ツキ ・:symbol:・ 水:noun.common:ミズ", "ゲツ・ スイ", ""},
        // A run of 々 the analyser does not know repeats the kanji before
        // it each time.
        StageCase{"複:noun.common:フク 々々々:noun:- 線:noun.suffix:セン", "フクフクフクフクセン", ""}),
    case_name);

// Marks, brackets, blanks of the text and kana forms, down to the cells
// (U+2800 is a blank).
struct CellCase {
    const char* fixture;
    const char* braille;
};

void PrintTo(const CellCase& c, std::ostream* os) { *os << c.fixture; }

class CellRules : public ::testing::TestWithParam<CellCase> {};

TEST_P(CellRules, GiveTheCellsOfTheRules) { EXPECT_EQ(braille_of(GetParam().fixture), GetParam().braille); }

std::string cell_case_name(const ::testing::TestParamInfo<CellCase>& i) { return std::to_string(i.index); }

INSTANTIATE_TEST_SUITE_P(
    BlanksOfTheText, CellRules,
    ::testing::Values(
        // Two blanks stay two, one is the blank between words; the blanks
        // that begin a line stay; after 。 the text's run follows its own two.
        CellCase{"犬:noun.common:イヌ ^^猫:noun.common:ネコ", "⠃⠍⠀⠀⠏⠪"},
        CellCase{"犬:noun.common:イヌ ^猫:noun.common:ネコ", "⠃⠍⠀⠏⠪"},
        CellCase{"^^海:noun.common:ウミ 。:symbol:。", "⠀⠀⠉⠷⠲"},
        CellCase{"空:noun.common:ソラ 。:symbol:。 ^^雲:noun.common:クモ", "⠺⠑⠲⠀⠀⠀⠀⠩⠾"},
        CellCase{"空:noun.common:ソラ 。:symbol:。 ^雲:noun.common:クモ", "⠺⠑⠲⠀⠀⠩⠾"},
        CellCase{"^^^a:noun.proper:-", "⠀⠀⠀⠰⠁"}),
    cell_case_name);

INSTANTIATE_TEST_SUITE_P(
    Marks, CellRules,
    ::testing::Values(
        // Quotation marks are the second bracket pair; an ASCII quotation
        // mark no phrase took closes.
        CellCase{"“:symbol:- 本:noun.common:ホン ”:symbol:- と:particle:ト", "⠐⠶⠮⠴⠶⠂⠞"},
        CellCase{"〝:symbol:- 本:noun.common:ホン 〟:symbol:-", "⠐⠶⠮⠴⠶⠂"},
        CellCase{"本:noun.common:ホン \":symbol:-", "⠮⠴⠶⠂"},
        // ＆ ＃ ＊ stand as words, a particle after them too; ％ attaches.
        CellCase{"犬:noun.common:イヌ &:symbol:- 猫:noun.common:ネコ", "⠃⠍⠀⠰⠯⠀⠏⠪"},
        CellCase{"#:symbol:- を:particle:ヲ", "⠰⠩⠀⠔"},
        CellCase{"#:symbol:- 5:noun.numeral:- 番:noun.suffix.counter:バン", "⠰⠩⠼⠑⠐⠥⠴"},
        CellCase{"5:noun.numeral:- %:symbol:-", "⠼⠑⠰⠏"},
        // × multiplies letters and digits, touching them; alone it is the
        // shape, a word.
        CellCase{"a:noun.proper:- ×:symbol:- b:noun.proper:-", "⠰⠁⠰⠡⠂⠰⠃"},
        CellCase{"2:noun.numeral:- ×:symbol:- 3:noun.numeral:-", "⠼⠃⠰⠡⠂⠼⠉"},
        CellCase{"○:symbol:- ×:symbol:- 問題:noun.common:モンダイ", "⠠⠵⠂⠀⠰⠡⠂⠀⠾⠴⠐⠕⠃"},
        // Small Greek letters: a run is one word; capitals stay masked.
        CellCase{"πσςω:symbol:-", "⠏⠎⠎⠺"},
        CellCase{"λ:symbol:- ^μ:symbol:-", "⠇⠀⠍"},
        CellCase{"Ω:symbol:-", "⠿"},
        // A mark that carries a meaning and has no cells is written by its
        // name, a word of its own.
        CellCase{"同上:noun.common:ドージョー ^〃:symbol:-", "⠐⠞⠒⠘⠺⠒⠀⠊⠅⠐⠳⠩"},
        CellCase{"〵:symbol:-", "⠩⠎⠐⠳⠟⠴⠀⠳⠕"}),
    cell_case_name);

// Normalisation: one form for each mark and kana before the analysis.
TEST(Normalisation, SpellsOutIterationMarksAndFoldsForms) {
    struct Case {
        const char* text;
        const char* normalised;
    } cases[] = {
        // ゝ ヽ repeat the kana before without its voicing mark, ゞ ヾ with it.
        {"こゝろ", "こころ"}, {"づゝ", "づつ"}, {"ヅヽ", "ヅツ"}, {"ぱゝ", "ぱは"},
        {"ふゞ", "ふぶ"}, {"ぶゞ", "ぶぶ"}, {"ウヾ", "ウヴ"},
        // 〻 is 々.
        {"各〻", "各々"}, {"〻", "〻"},
        // Old kana in modern kana, also with the voicing mark apart.
        {"ゐる", "いる"}, {"ヱビス", "エビス"}, {"ワ゛イン", "ヴァイン"}, {"ヺ", "ヴォ"}, {"ヰ\u3099", "ヴィ"},
        // A voicing mark apart joins a kana that takes it, else it goes.
        {"か\u3099", "が"}, {"ハ\u309A", "パ"}, {"ト\u309A", "ト"}, {"あ゛", "あ"},
        // A wave after kana draws the sound out; between numbers it is a range.
        {"ふにゃ～", "ふにゃー"}, {"3～5", "3\u301C5"},
        // A small katakana vowel after hiragana: ー after an お or う sound,
        // else full size; small kana that make a sound stay.
        {"おとゥ", "おとー"}, {"ねェ", "ねえ"}, {"ちぇっ", "ちぇっ"}, {"ファン", "ファン"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(translate::utf8(translate::normalize(translate::decode_utf8(c.text)).chars), c.normalised) << c.text;
}
INSTANTIATE_TEST_SUITE_P(
    ContextReadings, StageRules,
    ::testing::Values(
        // A weekday alone in brackets after a date; a kanji in brackets
        // that is no weekday keeps its reading.
        StageCase{"8:noun.numeral:- 日:noun.suffix.counter:ニチ (:symbol:- 木:noun.suffix:キ ):symbol:-",
                  "ヨーカ(モク)", ""},
        StageCase{"(:symbol:- 株:noun.common:カブ ):symbol:-", "(カブ)", ""},
        // 上 and 下 after a count or an adverb of degree are nouns; after a
        // noun, suffixes.
        StageCase{"二:noun.numeral:ニ 段:noun.suffix.counter:ダン 下:noun.suffix:カ", "2ダンシタ", ""},
        StageCase{"一番:noun.adverbial:イチバン 上:noun.suffix:ジョウ:ジョー", "イチバン ウエ", ""},
        StageCase{"制度:noun.common:セイド 上:noun.suffix:ジョウ:ジョー", "セイドジョー", ""},
        // 下 as a prefix: シタ before a word, シモ before a number.
        StageCase{"下:prefix:シモ 調べ:noun.common:シラベ", "シタシラベ", ""},
        StageCase{"下:prefix:シモ 2:noun.numeral:- 桁:noun.suffix.counter:ケタ", "シモ2ケタ", ""},
        // 今 before an adverb of time is イマ; before other words コン.
        StageCase{"今:prefix:コン さっき:noun.adverbial:サッキ", "イマサッキ", ""},
        StageCase{"今:prefix:コン 世紀:noun.suffix.counter:セイキ:セーキ", "コンセイキ", ""},
        // 等 closing a list with や is ナド; after one noun, トー.
        StageCase{"本:noun.common:ホン や:particle:ヤ 雑誌:noun.common:ザッシ 等:noun.suffix:トウ:トー",
                  "ホンヤ ザッシナド", ""},
        StageCase{"一:noun.numeral:イチ 等:noun.suffix:トウ:トー", "1トー", ""},
        // The ウ音便 said long: verbs before て or た, adjectives' stems
        // before う; 言う stays イウ, a verb before another word keeps ウ.
        StageCase{"笑う:verb:ワラウ::笑う た:aux:タ", "ワロータ", ""},
        StageCase{"吸う:verb:スウ::吸う て:particle:テ", "スーテ", ""},
        StageCase{"言う:verb:ユウ::言う て:particle:テ", "イウテ", ""},
        StageCase{"吸う:verb:スウ::吸う 時:noun.common:トキ", "スウ トキ", ""},
        StageCase{"寒:adjective:サム::寒い う:aux:ウ", "サムー", ""},
        StageCase{"美し:adjective:ウツクシ::美しい う:aux:ウ", "ウツクシュー", ""},
        // 大 before a native word is オオ, before a Sino-Japanese one ダイ.
        StageCase{"大:prefix:ダイ 鍋:noun.common:ナベ::::native", "オオナベ", ""},
        StageCase{"大:prefix:ダイ 事件:noun.common:ジケン::::sino", "ダイジケン", ""}),
    case_name);

TEST(DictionaryLayouts, IpadicFeaturesMapIntoTheTokenRecord) {
    using namespace translate;
    Token t;
    ipadic_layout()->read("名詞,固有名詞,人名,姓,*,*,田中,タナカ,タナカ", t);
    EXPECT_EQ(t.pos(), Pos::Noun);
    EXPECT_EQ(t.kind(), Kind::Proper);
    EXPECT_EQ(t.detail(), Detail::Person);
    EXPECT_EQ(t.cls.name, NamePart::Surname);
    EXPECT_EQ(t.reading, "タナカ");
    EXPECT_EQ(t.base, "田中");
    EXPECT_FALSE(t.unknown);
    Token v;
    ipadic_layout()->read("動詞,自立,*,*,五段・カ行イ音便,連用タ接続,書く,カイ,カイ", v);
    EXPECT_EQ(v.pos(), Pos::Verb);
    EXPECT_EQ(v.form, Form::ContinuativeLinked);
    Token unk;
    ipadic_layout()->read("名詞,一般,*,*,*,*,*", unk);
    EXPECT_TRUE(unk.unknown);  // no reading
}

TEST(DictionaryLayouts, UnidicFeaturesMapIntoTheTokenRecord) {
    using namespace translate;
    Token t;
    // Quoted fields may hold commas.
    unidic_layout()->read("助詞,係助詞,,,,,ハ,は,は,ワ,は,ワ,和,\"\",\"\",\"\",\"\",\"\",\"\",係助,ハ,ハ,ハ,ハ,\"\","
                          "\"動詞%F2@0,名詞%F1,形容詞%F2@-1\",\"\",8059703733133824,29321",
                          t);
    EXPECT_EQ(t.pos(), Pos::Particle);
    EXPECT_EQ(t.reading, "ハ");
    EXPECT_EQ(t.pron, "ワ");
    EXPECT_EQ(t.origin, Origin::Native);
    Token n;
    unidic_layout()->read("名詞,固有名詞,人名,姓,,,タナカ,タナカ,田中,タナカ,田中,タナカ,固,\"\",\"\",\"\",\"\",\"\",\"\","
                          "固有名,タナカ,タナカ,タナカ,タナカ,\"0\",\"\",\"\",0,0",
                          n);
    EXPECT_EQ(n.kind(), Kind::Proper);
    EXPECT_EQ(n.cls.name, NamePart::Surname);
    EXPECT_EQ(n.lemma, "タナカ");
    EXPECT_EQ(n.base, "田中");
    EXPECT_EQ(n.origin, Origin::Name);
    Token v;
    unidic_layout()->read("動詞,一般,,,五段-カ行,連用形-イ音便,カク,書く,書い,カイ,書く,カク,和,\"\",\"\",\"\",\"\",\"\",\"\","
                          "用,カイ,カク,カイ,カク,\"1\",\"C1\",\"\",0,0",
                          v);
    EXPECT_EQ(v.form, Form::ContinuativeLinked);
}

TEST(DictionaryLayouts, TheDictionarysOwnResourceFileChoosesTheAdapter) {
    EXPECT_STREQ(translate::layout_of_dicrc("; f[20]: kana\noutput-format-type = unidic22\n")->name(), "UniDic");
    EXPECT_STREQ(translate::layout_of_dicrc("cost-factor = 800\nbos-feature = BOS/EOS,*,*,*,*,*,*,*,*\n")->name(),
                 "IPAdic");
}

TEST(Cells, KanaComeFromTheCellTableAndTheTwoCellReadings) {
    using translate::dots;
    struct KanaCase {
        const char32_t* kana;
        std::vector<uint8_t> cells;
    };
    const KanaCase cases[] = {
        {U"ア", {dots("1")}},          {U"ン", {dots("356")}},        {U"ー", {dots("25")}},
        {U"ガ", {dots("5"), dots("16")}}, {U"パ", {dots("6"), dots("136")}}, {U"キャ", {dots("4"), dots("16")}},
        {U"ジョ", {dots("45"), dots("2456")}}, {U"ヴ", {dots("5"), dots("14")}}, {U"ァ", {dots("1")}},
        {U"ティ", {dots("4"), dots("1235")}},  {U"が", {dots("5"), dots("16")}}, {U"漢", {translate::kMasked}},
        // A small vowel after a kana of the イ row is its contracted sound;
        // ヂェ is written ジェ.
        {U"ヒァ", {dots("4"), dots("136")}},   {U"キォ", {dots("4"), dots("246")}},
        {U"ヂェ", {dots("45"), dots("12456")}}, {U"スェ", {dots("1456"), dots("124")}},
    };
    for (const KanaCase& c : cases) {
        std::vector<uint8_t> got;
        translate::kana_cells(c.kana, got, nullptr);
        EXPECT_EQ(got, c.cells) << translate::utf8(c.kana);
    }
    EXPECT_EQ(translate::letter_cell('z'), dots("1356"));
    EXPECT_EQ(translate::digit_cell('0'), dots("245"));
}

}  // namespace
