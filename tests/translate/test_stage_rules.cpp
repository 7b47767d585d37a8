// The stages after the analysis, each rule alone: tokens written out by hand
// (token_fixture.h) go through units and spacing with no dictionary, and the
// reading with its blanks, and the rule that decided each blank, are
// compared.  Also the dictionary adapters on features written out by hand,
// and the cells of the kana.
#include <gtest/gtest.h>

#include <string>

#include "support/needs_translator.h"
#include "token_fixture.h"
#include "translate/dictionary.h"

namespace {

struct StageCase {
    const char* fixture;
    const char* reading;      // with one space per blank
    const char* blank_rule;   // the rule that decided the last unit's blanks ("" for any)
};

void PrintTo(const StageCase& c, std::ostream* os) { *os << c.fixture; }

void expect_case(const StageCase& c, const translate::StagesResult& r) {
    EXPECT_EQ(r.reading, c.reading);
    if (*c.blank_rule) {
        ASSERT_FALSE(r.blank_rules.empty());
        EXPECT_STREQ(r.blank_rules.back(), c.blank_rule);
    }
}

class StageRules : public ::testing::TestWithParam<StageCase> {};

TEST_P(StageRules, GiveTheReadingAndTheBlanksOfTheRules) { expect_case(GetParam(), stages_of(GetParam().fixture)); }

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
        // 大 after a number joins it; the word it counts by the compound rule.
        StageCase{"四:noun.numeral:ヨン 大:prefix:ダイ 文明:noun.common:ブンメイ", "4ダイ ブンメイ", "great-after-number"},
        StageCase{"五:noun.numeral:ゴ 大:prefix:ダイ 湖:noun.common:コ", "5ダイコ", "great-after-number"},
        StageCase{"伊豆:noun.proper.place:イズ 半島:noun.suffix:ハントー", "イズ ハントー", "geographic-word"},
        // A pronoun is never the second part of a compound, short as it is.
        StageCase{"母:noun.common:ハハ それ:noun.pronoun:ソレ を:particle:ヲ", "ハハ ソレヲ", ""},
        StageCase{"姉:noun.common:アネ 誰:noun.pronoun:ダレ", "アネ ダレ", "pronoun-after-noun"},
        // A verb's continuative form after a noun, with nothing of a verb after
        // it, is a part of the compound; before 、 or as する it is the verb.
        StageCase{"山:noun.common:ヤマ 登り:verb:ノボリ::登る:cont が:particle:ガ", "ヤマノボリガ", ""},
        StageCase{"胡麻:noun.common:ゴマ 和え:verb:アエ::和える:cont", "ゴマアエ", "continuative-after-noun"},
        StageCase{"本:noun.common:ホン 読み:verb:ヨミ::読む:cont 、:symbol:、", "ホン ヨミ、", ""},
        StageCase{"散歩:noun.common:サンポ し:verb:シ::する:cont", "サンポ シ", "otherwise-apart"},
        StageCase{"本:noun.common:ホン 読み:verb:ヨミ::読む:cont ます:aux:マス", "ホン ヨミマス", ""},
        StageCase{"富士:noun.proper.place:フジ 山:noun.suffix:サン", "フジサン", "suffix-attaches"},
        // Marks: two blanks after 。, a blank in the text kept.
        StageCase{"来た:verb:キタ 。:symbol:。 ^次:noun.common:ツギ", "キタ。 ツギ", "after-mark"},
        StageCase{"「:symbol:「 本:noun.common:ホン 」:symbol:」 と:particle:ト", "「ホン」ト", "after-closing-mark"},
        // して of a set phrase attaches after に (after a word of time or a
        // count), ず and から; after other nouns it is the verb, apart.
        StageCase{"一瞬:noun.adverbial:イッシュン に:particle:ニ し:verb:シ::する:cont て:particle:テ", "イッシュンニシテ",
                  "particle-attaches"},
        StageCase{"戦わ:verb:タタカワ::戦う ず:aux:ズ::ぬ し:verb:シ::する:cont", "タタカワズ シ", "otherwise-apart"},
        StageCase{"戦わ:verb:タタカワ::戦う ず:aux:ズ::ぬ し:verb:シ::する:cont て:particle:テ 勝つ:verb:カツ",
                  "タタカワズシテ カツ", "otherwise-apart"},
        StageCase{"静か:noun:シズカ に:particle:ニ し:verb:シ::する:cont て:particle:テ", "シズカニ シテ", ""},
        StageCase{"気:noun.common:キ に:particle:ニ し:verb:シ::する:cont て:particle:テ", "キニ シテ", ""},
        StageCase{"十:noun.numeral:ジュウ 年:noun.suffix.counter:ネン に:particle:ニ し:verb:シ::する:cont "
                  "て:particle:テ",
                  "10ネンニシテ", ""},
        StageCase{"三:noun.numeral:サン 十:noun.numeral:ジュウ に:particle:ニ し:verb:シ::する:cont て:particle:テ",
                  "30ニシテ", ""},
        StageCase{"顔:noun.common:カオ から:particle:カラ し:verb:シ::する:cont て:particle:テ", "カオカラシテ", ""},
        // この, その and a noun of their list are one adverb; other nouns,
        // and うち before の, stand apart.
        StageCase{"その:other:ソノ 都度:noun.dependent:ツド", "ソノツド", "demonstrative-adverb"},
        StageCase{"この:other:コノ 程:noun.adverbial:ホド", "コノホド", "demonstrative-adverb"},
        StageCase{"その:other:ソノ ため:noun.dependent:タメ", "ソノ タメ", "formal-noun"},
        StageCase{"その:other:ソノ うち:noun.dependent:ウチ の:particle:ノ", "ソノ ウチノ", ""},
        StageCase{"この:other:コノ うち:noun.dependent:ウチ", "コノ ウチ", "formal-noun"},
        StageCase{"その:other:ソノ うち:noun.dependent:ウチ", "ソノウチ", "demonstrative-adverb"},
        StageCase{"この:other:コノ まま:noun.adverbial:ママ で:particle:デ", "コノママデ", ""},
        // A common noun and なく make an adverb; the auxiliary after a noun
        // that takes ない stands apart.
        StageCase{"止めど:noun.common:トメド なく:adjective:ナク::ない", "トメドナク", "noun-nakute-adverb"},
        StageCase{"跡形:noun.common:アトカタ::::native なく:adjective:ナク::ない", "アトカタナク", "noun-nakute-adverb"},
        StageCase{"例外:noun.common:レイガイ::::sino なく:adjective:ナク::ない", "レイガイ ナク", "otherwise-apart"},
        StageCase{"問題:noun.nai-stem:モンダイ なく:aux:ナク::ない", "モンダイ ナク", "auxiliary"},
        // One-kanji prefixes: a prefix of status apart from a word of three
        // morae (the second prefix joins), any apart from a name or a
        // compound, and joined to one word (the short rules' シンガッキ).
        StageCase{"旧:prefix:キュウ:キュー 校舎:noun.common:コウシャ:コーシャ", "キュー コーシャ", "prefix-apart"},
        StageCase{"元:prefix:モト 副:prefix:フク 総理:noun.common:ソウリ:ソーリ", "モト フクソーリ", "after-prefix"},
        StageCase{"故:prefix:コ 池上:noun.proper.place:イケガミ", "コ イケガミ", "prefix-apart"},
        StageCase{"新:prefix:シン 時刻:noun.common:ジコク 表:noun.suffix:ヒョウ:ヒョー", "シン ジコクヒョー", ""},
        StageCase{"新:prefix:シン 学期:noun.common:ガッキ", "シンガッキ", "after-prefix"},
        // Before two words apart by the compound rule it qualifies the first
        // only; a verb made a noun after it still belongs to the compound.
        StageCase{"非:prefix:ヒ 営利:noun.common:エイリ 団体:noun.common:ダンタイ", "ヒエイリ ダンタイ", ""},
        StageCase{"反:prefix:ハン 時計:noun.common:トケイ 回り:noun.common:マワリ", "ハン トケイ マワリ", ""},
        StageCase{"前:prefix:ゼン 日:noun.suffix:ジツ", "ゼンジツ", "after-prefix"},
        StageCase{"禁:noun.common:キン 転載:noun.common:テンサイ", "キン テンサイ", "prefix-apart"},
        StageCase{"高:prefix:コウ:コー 脂血:noun.common:シケツ 症:noun.suffix:ショウ:ショー", "コーシケツショー", ""},
        StageCase{"大:prefix:ダイ 東京:noun.proper.place:トウキョウ:トーキョー", "ダイトーキョー", "after-prefix"},
        // いう that ends a word of the analyser is a verb apart; なくなる
        // after く is ない and なる; ない after the て of ている apart;
        // なさる apart after お and the stem, but for its form なさい.
        StageCase{"ああいう:other:アアイウ:アーユウ 人:noun.common:ヒト", "アア イウ ヒト", ""},
        StageCase{"犬:noun.common:イヌ とかいう:particle.phrase:トカイウ:トカユウ", "イヌトカ イウ", "otherwise-apart"},
        // して after ながら and に is of the phrase; before a verb that only
        // follows て it is the verb.
        StageCase{"居:verb:イ::居る:cont ながら:particle:ナガラ に:particle:ニ し:verb:シ::する て:particle:テ",
                  "イナガラニシテ", ""},
        StageCase{"昔:noun.adverbial:ムカシ ながら:particle:ナガラ に:particle:ニ し:verb:シ::する て:particle:テ "
                  "おく:verb.dependent:オク",
                  "ムカシナガラニ シテ オク", ""},
        // なん after そう and before だ is the copula's, not "what".
        StageCase{"そう:adverb:ソウ:ソー なん:noun.pronoun:ナン だって:particle:ダッテ", "ソーナンダッテ", ""},
        StageCase{"もう:adverb:モウ:モー なん:noun.pronoun:ナン でも:particle:デモ", "モー ナンデモ", ""},
        StageCase{"行き:verb:イキ::行く:cont たく:aux:タク::たい なくなる:verb:ナクナル", "イキタク ナク ナル", ""},
        StageCase{"鍵:noun.common:カギ が:particle:ガ なくなる:verb:ナクナル", "カギガ ナクナル", ""},
        StageCase{"書い:verb:カイ::書く:linked て:verb.dependent:テ::てる ない:aux:ナイ", "カイテ ナイ", "auxiliary"},
        StageCase{"書か:verb:カカ::書く ない:aux:ナイ", "カカナイ", "auxiliary"},
        StageCase{"お:prefix:オ 書き:verb:カキ::書く:cont なされ:verb.dependent:ナサレ::なさる", "オカキ ナサレ",
                  "dependent-verb"},
        StageCase{"お:prefix:オ 書き:verb:カキ::書く:cont なさい:verb.dependent:ナサイ::なさる", "オカキナサイ",
                  "dependent-verb"},
        // Words of authorship after a personal name stand apart, read as
        // such (作 サク, not the given name ツクル); after a common noun they
        // join.
        StageCase{"佐藤:noun.proper.person.surname:サトウ:サトー 談:noun.suffix:ダン", "サトー ダン", "suffix-attaches"},
        StageCase{"山本:noun.proper.person.surname:ヤマモト 作:noun.proper.person.given:ツクル", "ヤマモト サク",
                  "suffix-attaches"},
        StageCase{"旅行:noun.common:リョコウ:リョコー 記:noun.suffix:キ", "リョコーキ", "suffix-attaches"},
        // A title after a name stands apart; a noun of two morae joins.
        StageCase{"森:noun.proper.person.surname:モリ 先生:noun.common:センセイ", "モリ センセイ", "noun-after-noun"},
        StageCase{"森:noun.proper.person.surname:モリ 鳶:noun.common:トビ", "モリトビ", "noun-after-noun"},
        // 強 and 弱 after a count stand apart; after a noun they join.
        StageCase{"3:noun.numeral:- 時間:noun.suffix.counter:ジカン 弱:noun.suffix:ジャク", "3ジカン ジャク",
                  "suffix-after-count"},
        StageCase{"最:prefix:サイ 弱:noun.suffix:ジャク", "サイジャク", ""},
        // Two kanji each said twice: halves apart (no dictionary needed).
        StageCase{"平平凡凡:noun.common:ヘイヘイボンボン", "ヘイヘイ ボンボン", ""},
        StageCase{"正正堂堂:noun.common:セイセイドウドウ:セイセイドードー", "セイセイ ドードー", ""},
        // The same with 々, as an adverb, and in hiragana; a word said twice
        // with nothing after it is one word.
        StageCase{"津々浦々:noun.adverbial:ツツウラウラ", "ツツ ウラウラ", ""},
        StageCase{"正々堂々:adverb:セイセイドウドウ:セイセイドードー と:particle:ト", "セイセイ ドードート", ""},
        StageCase{"さんさんごご:adverb:サンサンゴゴ", "サンサン ゴゴ", ""},
        StageCase{"ぴくんぴくん:adverb:ピクンピクン", "ピクンピクン", ""},
        // 行 after a number, 何 or 数 counts lines, unless a word on the line
        // names banks (but before 目, always lines); after 何 a counter takes
        // the sound it takes after 3.
        StageCase{"三:noun.numeral:サン 行:noun.suffix.counter:コウ:コー 目:noun.suffix:メ", "3ギョーメ", ""},
        StageCase{"5:noun.numeral:- 行:noun.suffix.counter:コウ:コー に:particle:ニ", "5ギョーニ", ""},
        StageCase{"何:noun.numeral:ナン 行:noun.suffix.counter:コウ:コー", "ナンギョー", ""},
        StageCase{"都市:noun.common:トシ 銀行:noun.common:ギンコウ:ギンコー 2:noun.numeral:- 行:noun.suffix.counter:コウ:コー",
                  "トシ ギンコー 2コー", ""},
        StageCase{"銀行:noun.common:ギンコウ:ギンコー の:particle:ノ 2:noun.numeral:- 行:noun.suffix.counter:コウ:コー "
                  "目:noun.suffix:メ",
                  "ギンコーノ 2ギョーメ", ""},
        StageCase{"何:noun.numeral:ナン 本:noun.suffix.counter:ホン", "ナンボン", ""},
        StageCase{"何:noun.numeral:ナン 階:noun.suffix.counter:カイ", "ナンガイ", ""},
        StageCase{"何:noun.numeral:ナン 回:noun.suffix.counter:カイ", "ナンカイ", ""},
        // 何 asking a number begins a word after a noun, as a number does.
        StageCase{"今:noun.adverbial:イマ 何:noun.numeral:ナン 時:noun.suffix.counter:ジ", "イマ ナンジ", ""},
        StageCase{"毎日:noun.adverbial:マイニチ 何:noun.numeral:ナン 回:noun.suffix.counter:カイ", "マイニチ ナンカイ", ""},
        StageCase{"第:prefix:ダイ 何:noun.numeral:ナン 回:noun.suffix.counter:カイ", "ダイナンカイ", ""},
        // A laugh cut up is one word as written; a noun among the pieces is
        // a word.  A word said twice keeps its reading each time.
        StageCase{"ほほ:adverb:ホホ ほ:verb:ホ::ほる", "ホホホ", ""},
        StageCase{"え:filler:エ へ:particle:ヘ:エ へ:particle:ヘ:エ", "エヘヘ", ""},
        StageCase{"ひひ:adverb:ヒヒ ひと:noun.common:ヒト 笑う:verb:ワラウ", "ヒヒヒト ワラウ", ""},
        StageCase{"すもも:noun.common:スモモ も:particle:モ もも:noun.common:モモ", "スモモモ モモ", ""},
        StageCase{"では:other:デハ:デワ では:other:デハ:デワ", "デワデワ", ""},
        StageCase{"では:other:デハ:デワ で:particle:デ は:particle:ハ:ワ", "デワデワ", ""},
        // A Sino-Japanese noun and 付ける cut apart: one verb, voiced; not
        // after a native noun.
        StageCase{"勇気:noun.common:ユウキ:ユーキ:::sino 付け:verb:ツケ::付ける:cont た:aux:タ", "ユーキヅケタ", ""},
        StageCase{"傷:noun.common:キズ:::::native 付ける:verb:ツケル", "キズ ツケル", ""}),
    case_name);

INSTANTIATE_TEST_SUITE_P(
    Numbers, StageRules,
    ::testing::Values(
        // Counters change their first sound after the number said last.
        StageCase{"三:noun.numeral:サン 匹:noun.suffix.counter:ヒキ", "3ビキ", ""},
        StageCase{"六:noun.numeral:ロク 本:noun.suffix.counter:ホン", "6ポン", ""},
        StageCase{"三:noun.numeral:サン 千:noun.numeral:セン 本:noun.suffix.counter:ホン", "3000ボン", ""},
        // Only the counter's own reading changes: 間 of length (ケン), not 間 カン.
        StageCase{"三:noun.numeral:サン 十:noun.numeral:ジュウ 三:noun.numeral:サン 間:noun.suffix.counter:ケン", "33ゲン", ""},
        StageCase{"三:noun.numeral:サン 間:noun.suffix.counter:カン", "3カン", ""},
        // 万 is kana and the digits after it a word of their own.
        StageCase{"一:noun.numeral:イチ 万:noun.numeral:マン 五:noun.numeral:ゴ 千:noun.numeral:セン "
                  "円:noun.suffix.counter:エン",
                  "1マン 5000エン", "suffix-attaches"},
        // A numeral cut from a word whose number sense is gone (一生 of
        // 一生涯) is kana, closing to ッ; before a counter it still counts.
        StageCase{"一:noun.numeral:イチ 生涯:noun.adverbial:ショーガイ", "イッショーガイ", ""},
        // 何時 is いつ before に and ない, and said twice or after いつ.
        StageCase{"何:noun.numeral:ナン 時:noun.suffix.counter:ジ に:particle:ニ も:particle:モ なく:adjective:ナク::ない",
                  "イツニモ ナク", ""},
        StageCase{"何:noun.numeral:ナン 時:noun.suffix.counter:ジ 何:noun.numeral:ナン 時:noun.suffix.counter:ジ", "イツ ナンドキ", ""},
        StageCase{"いつ:noun.pronoun:イツ 何時:noun.pronoun:イツ", "イツ ナンドキ", ""},
        StageCase{"何:noun.numeral:ナン 時:noun.suffix.counter:ジ に:particle:ニ 起きる:verb:オキル", "ナンジニ オキル", ""},
        // 一 before a word of time used adverbially: a moment, no count.
        StageCase{"一:noun.numeral:イチ 刹那:noun.adverbial:セツナ", "イッセツナ", ""},
        StageCase{"一:noun.numeral:イチ 世紀:noun.common:セイキ", "1セイキ", ""},
        StageCase{"一:noun.numeral:イチ 番目:noun.suffix.counter:バンメ", "1バンメ", ""},
        // The court ranks: 正 and 従 before the numeral and 位 are ショー and
        // ジュ, joined; with a blank between 正 keeps its reading.
        StageCase{"正:prefix:セイ 二:noun.numeral:ニ 位:noun.suffix.counter:イ", "ショー2イ", ""},
        StageCase{"従:noun.common:ジュウ 四:noun.numeral:ヨン 位:noun.suffix.counter:イ", "ジュ4イ", ""},
        StageCase{"正:noun.common:セイ ^一:noun.numeral:イチ 位:noun.suffix.counter:イ", "セイ 1イ", ""},
        // 億, 万 and 兆 with no numeral before them count nothing: kana.
        StageCase{"億:noun.numeral:オク 万:noun.numeral:マン 長者:noun.common:チョージャ", "オクマンチョージャ", ""},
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

// The first of its kind read as the word before it is read alone, the
// names of the conjugation classes, 分 beside the old units and 分の, the
// counters of the ハ row, a prefix before a number.
INSTANTIATE_TEST_SUITE_P(
    FirstOfItsKindTermsAndTenths, StageRules,
    ::testing::Values(
        StageCase{"日本一:noun.common:ニッポンイチ", "ニホン1", ""},
        StageCase{"世界一:noun.common:セカイイチ の:particle:ノ", "セカイ1ノ", ""},
        // A lone 一 after a field it is the first of joins it; before a
        // counter, or as the block of an address, it counts.
        StageCase{"県内:noun.common:ケンナイ 一:noun.numeral:イチ の:particle:ノ 高さ:noun.common:タカサ", "ケンナイ1ノ タカサ", ""},
        StageCase{"クラス:noun.common:クラス 一:noun.numeral:イチ だ:aux:ダ", "クラス1ダ", ""},
        StageCase{"学年:noun.common:ガクネン 一:noun.numeral:イチ 位:noun.suffix.counter:イ", "ガクネン 1イ", ""},
        StageCase{"銀座:noun.proper.place:ギンザ 一:noun.numeral:イチ の:particle:ノ 五:noun.numeral:ゴ", "ギンザ 1ノ 5", ""},
        // 上 and 下 before 一 or 二 and 段 are the rows of the kana table.
        StageCase{"上:noun.common:ウエ 二:noun.numeral:ニ 段:noun.suffix.counter:ダン 活用:noun.verbal:カツヨウ:カツヨー",
                  "カミ2ダン カツヨー", ""},
        StageCase{"下:prefix:シモ 一段:noun.common:イチダン 動詞:noun.common:ドウシ:ドーシ", "シモ1ダン ドーシ", ""},
        StageCase{"棚:noun.common:タナ の:particle:ノ 上:noun.common:ウエ 二:noun.numeral:ニ 段:noun.suffix.counter:ダン",
                  "タナノ ウエ 2ダン", ""},
        StageCase{"上:noun.common:ウエ 一:noun.numeral:イチ 段:noun.suffix.counter:ダン 目:noun.suffix:メ", "ウエ 1ダンメ", ""},
        StageCase{"上:noun.common:ウエ 三:noun.numeral:サン 段:noun.suffix.counter:ダン", "ウエ 3ダン", ""},
        // 分 is a tenth beside 寸, 尺, 匁 or 厘 anywhere on the line.
        StageCase{"二:noun.numeral:ニ 寸:noun.suffix.counter:スン 五:noun.numeral:ゴ 分:noun.suffix.counter:フン", "2スン 5ブ", ""},
        StageCase{"一尺:noun.common:イッシャク の:particle:ノ 板:noun.common:イタ に:particle:ニ 三:noun.numeral:サン "
                  "分の:noun.suffix.counter:ブンノ 幅:noun.common:ハバ",
                  "1シャクノ イタニ 3ブノ ハバ", ""},
        // The analyser's 分の is the fraction before a number, else minutes.
        StageCase{"5:noun.numeral:- 分の:noun.suffix.counter:ブンノ 休憩:noun.common:キュウケイ:キューケイ", "5フンノ キューケイ", ""},
        StageCase{"3:noun.numeral:- 分の:noun.suffix.counter:ブンノ 道:noun.common:ミチ", "3プンノ ミチ", ""},
        StageCase{"3:noun.numeral:- 分の:noun.suffix.counter:ブンノ 2:noun.numeral:-", "3ブンノ 2", ""},
        // Counters of the ハ row after 1, 6, 8 and 0, some voiced after 3.
        StageCase{"一:noun.numeral:イチ 遍:noun.suffix.counter:ヘン", "1ペン", ""},
        StageCase{"三:noun.numeral:サン 遍:noun.suffix.counter:ヘン", "3ベン", ""},
        StageCase{"二:noun.numeral:ニ 十:noun.numeral:ジュウ 票:noun.suffix.counter:ヒョウ:ヒョー", "20ピョー", ""},
        StageCase{"三:noun.numeral:サン 版:noun.suffix.counter:ハン", "3ハン", ""},
        // A prefix that qualifies the whole word after it stands apart from
        // a number; other prefixes and 第 join it.
        StageCase{"旧:prefix:キュウ:キュー 三:noun.numeral:サン 巻:noun.suffix.counter:カン", "キュー 3カン", ""},
        StageCase{"逆:prefix:ギャク 3:noun.numeral:-", "ギャク 3", "after-prefix"},
        StageCase{"全:prefix:ゼン 三:noun.numeral:サン 巻:noun.suffix.counter:カン", "ゼン3カン", ""},
        StageCase{"第:prefix:ダイ 三:noun.numeral:サン 巻:noun.suffix.counter:カン", "ダイ3カン", ""}),
    case_name);

// A lone 一 after a place or a word of extent is the first of it; after
// another noun only before an adjective or the copula, and before a
// particle it is a label's number.
INSTANTIATE_TEST_SUITE_P(
    FirstOfAFieldOrALabel, StageRules,
    ::testing::Values(
        StageCase{"問題:noun.nai-stem:モンダイ 一:noun.numeral:イチ の:particle:ノ 答え:noun.common:コタエ", "モンダイ 1ノ コタエ", ""},
        StageCase{"ステップ:noun.common:ステップ 一:noun.numeral:イチ で:particle:デ は:particle:ハ:ワ", "ステップ 1デワ", ""},
        StageCase{"資料:noun.common:シリョウ:シリョー 一:noun.numeral:イチ を:particle:ヲ", "シリョー 1ヲ", ""},
        StageCase{"九州:noun.proper.place:キュウシュウ:キューシュー 一:noun.numeral:イチ の:particle:ノ", "キューシュー1ノ", ""},
        StageCase{"全国:noun.common:ゼンコク 一:noun.numeral:イチ の:particle:ノ", "ゼンコク1ノ", ""},
        StageCase{"業界:noun.common:ギョウカイ:ギョーカイ 一:noun.numeral:イチ を:particle:ヲ", "ギョーカイ1ヲ", ""},
        StageCase{"宇宙:noun.common:ウチュウ:ウチュー 一:noun.numeral:イチ 美しい:adjective:ウツクシイ", "ウチュー1 ウツクシイ", ""},
        StageCase{"学年:noun.common:ガクネン 一:noun.numeral:イチ だった:aux:ダッタ:ダッタ:だ", "ガクネン1ダッタ", ""},
        // After 3 (サン) a counter of the ハ row mostly takes the パ row.
        StageCase{"第:prefix:ダイ 三:noun.numeral:サン 波:noun.suffix.counter:ハ", "ダイ3パ", ""},
        StageCase{"三:noun.numeral:サン 派:noun.suffix.counter:ハ", "3パ", ""}),
    case_name);

// Names of old times held whole, native suffixes of three morae, the
// particle ノ of a katakana text.
INSTANTIATE_TEST_SUITE_P(
    NamesSuffixesAndKatakanaParticles, StageRules,
    ::testing::Values(
        // The ノ said between clan and given name and not written: two
        // words; the last such ノ when the clan's reading has one too.
        StageCase{"在原業平:noun.proper.person:アリワラノナリヒラ", "アリワラノ ナリヒラ", ""},
        StageCase{"小野小町:noun.proper.person:オノノコマチ", "オノノ コマチ", ""},
        StageCase{"柿本人麻呂:noun.proper.person:カキノモトノヒトマロ", "カキノモトノ ヒトマロ", ""},
        // Every ノ written (之), or a surname alone: one word.
        StageCase{"芥川龍之介:noun.proper.person:アクタガワリュウノスケ:アクタガワリューノスケ",
                  "アクタガワリューノスケ", ""},
        StageCase{"武者小路:noun.proper.person.surname:ムシャノコウジ:ムシャノコージ", "ムシャノコージ", ""},
        StageCase{"日野原:noun.proper.person:ヒノハラ", "ヒノハラ", ""},
        // A native one-kanji suffix of three morae with its own first
        // sound is a unit of its own; voiced, or of two morae, it joins.
        StageCase{"退職:noun.common:タイショク 届:noun.suffix:トドケ::::native", "タイショク トドケ",
                  "native-suffix-unit"},
        StageCase{"手:noun.common:テ 袋:noun.suffix:ブクロ::::native", "テブクロ", "suffix-attaches"},
        StageCase{"連絡:noun.common:レンラク 先:noun.suffix:サキ::::native", "レンラクサキ", "suffix-attaches"},
        StageCase{"腕:noun.common:ウデ 次第:noun.suffix:シダイ::::sino", "ウデシダイ", "suffix-attaches"},
        // The katakana ノ after a katakana word is the particle.
        StageCase{"ヤマ:noun.common:ヤマ ノ:symbol:ノ ^ウエ:noun.common:ウエ", "ヤマノ ウエ", ""},
        StageCase{"ヤマ:noun.common:ヤマ ノ:symbol:ノ", "ヤマノ", "katakana-no"}),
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
        // A given name in numerals after a surname is the name; without a
        // surname before it, the number it mostly is.
        StageCase{"森:noun.proper.person.surname:モリ 九十九:noun.proper.person.given:ツクモ", "モリ ツクモ", ""},
        StageCase{"三十五:noun.proper.person.given:サンジュウゴ 人:noun.suffix.counter:ニン", "35ニン", ""},
        StageCase{"唯一:noun.common:ユイイツ", "ユイイツ", ""},
        StageCase{"一般:noun.common:イッパン", "イッパン", ""},
        StageCase{"一般論:noun.common:イッパンロン", "イッパンロン", ""},
        StageCase{"十字路:noun.common:ジュウジロ:ジュージロ", "ジュージロ", ""},
        StageCase{"一喜一憂:noun.common:イッキイチユウ:イッキイチユー", "イッキ イチユー", ""},
        StageCase{"七草:noun.common:ナナクサ", "ナナクサ", ""},
        StageCase{"九州:noun.proper.place:キュウシュウ:キューシュー", "キューシュー", ""},
        StageCase{"一時:noun.adverbial:イチジ", "イチジ", ""}),
    case_name);

INSTANTIATE_TEST_SUITE_P(
    LatinLetters, StageRules,
    ::testing::Values(
        // The period of an abbreviation ends the word: a particle or a
        // number after it stands apart.
        StageCase{"etc:noun.proper:- .:noun:- を:particle:ヲ", "etc. ヲ", "after-latin"},
        StageCase{"Fig:noun.proper:- .:noun:- ^2:noun.numeral:-", "Fig. 2", ""},
        StageCase{"p:noun.proper:- .:noun:- 5:noun.numeral:-", "p. 5", "after-latin"},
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
        // A word cut at a small っ or after a long mark is one word.
        StageCase{"ほら:other:ホラ っ:verb.dependent:ッ::く", "ホラッ", "cut-at-sokuon-or-long-mark"},
        StageCase{"こっ:verb:コッ::こう きり:noun.dependent:キリ", "コッキリ", "cut-at-sokuon-or-long-mark"},
        StageCase{"すご:adjective:スゴ::すごい ー:noun:- い:noun.common:イ", "スゴーイ", "cut-at-sokuon-or-long-mark"},
        StageCase{"すご:adjective:スゴ::すごい ー:noun:- 本:noun.common:ホン", "スゴー ホン", "otherwise-apart"},
        // A hiragana word said twice, cut into pieces, the second time
        // perhaps voiced, is one word as written; two other kana are not.
        StageCase{"め:noun.common:メ えめ:verb:エメ::えむ え:filler:エ", "メエメエ", ""},
        StageCase{"ふ:verb:フ::ふる ぶ:verb:ブ::ぶる", "フブ", ""},
        StageCase{"ち:verb:チ::ちる ゅうちゅう:noun.proper:-", "チューチュー", ""},
        StageCase{"ね:noun.common:ネ ぶ:verb:ブ::ぶる", "ネ ブ", "otherwise-apart"},
        // Weekdays in a list with ・ are read as such.
        StageCase{"月:noun.common:ツキ ・:symbol:・ 水:noun.common:ミズ", "ゲツ・ スイ", ""},
        // A run of 々 the analyser does not know repeats the kanji before
        // it each time.
        StageCase{"複:noun.common:フク 々々々:noun:- 線:noun.suffix:セン", "フクフクフクフクセン", ""}),
    case_name);

// The rules that ask the dictionaries whether a text is a word, on tokens
// written out by hand.
class StageRulesWithDictionary : public ::testing::TestWithParam<StageCase> {};

TEST_P(StageRulesWithDictionary, GiveTheReadingAndTheBlanksOfTheRules) {
    SKIP_WITHOUT_TRANSLATOR();
    translate::StagesResult r;
    ASSERT_TRUE(stages_with_dictionary(GetParam().fixture, r));
    expect_case(GetParam(), r);
}

INSTANTIATE_TEST_SUITE_P(
    OldKanaWo, StageRulesWithDictionary,
    ::testing::Values(
        // を that begins a word is its お, where お and the hiragana after it
        // are a word and no particle can stand there: nothing before it
        // takes one (a line's start, an opening bracket), or what follows
        // cannot follow one; the word is the longest such run.
        StageCase{"祇園:noun.proper.place:ギオン を:particle:ヲ どり:verb.dependent:ドリ::どる", "ギオン オドリ", ""},
        StageCase{"を:particle:ヲ ん:aux:ン な:aux:ナ も:particle:モ する:verb:スル", "オンナモ スル", ""},
        StageCase{"「:symbol:「 を:particle:ヲ かし:noun.common:カシ", "「オカシ", ""},
        StageCase{"を:particle:ヲ り:aux:リ が:particle:ガ み:verb:ミ::みる を:particle:ヲ", "オリガミヲ", ""},
        // After a word, a blank between or not, before a word that may
        // follow a particle, it is the particle, though お and the rest be
        // a word (おとる); so before what is no word with お, even where
        // nothing stands before it (a wrapped line) or what follows is
        // unknown.
        StageCase{"MD:noun.proper:- ^を:particle:ヲ かりる:verb:カリル", "MD ヲ カリル", ""},
        StageCase{"ファイル:noun.common:ファイル ^を:particle:ヲ ひらく:verb:ヒラク", "ファイル ヲ ヒラク", ""},
        StageCase{"and:noun.proper:- ^を:particle:ヲ とる:verb:トル", "and ヲ トル", ""},
        StageCase{"を:particle:ヲ それぞれ:noun.adverbial:ソレゾレ 分ける:verb:ワケル", "ヲ ソレゾレ ワケル", ""},
        StageCase{"本:noun.common:ホン を:particle:ヲ ぽちる:noun:-", "ホンヲ ポチル", ""}),
    case_name);

// A one-kanji numeral cut from the kanji after it, where the reading
// dictionary holds the two as one common noun, heads a word in kana when it
// is 一 百 千 万 or the word is native; a count (both cut it) and a name of
// the reading dictionary stay numbers.
INSTANTIATE_TEST_SUITE_P(
    NumeralHeadsReadingWord, StageRulesWithDictionary,
    ::testing::Values(StageCase{"一:noun.numeral:イチ 塊:noun.common:カタマリ", "イッカイ", ""},
                      StageCase{"百:noun.numeral:ヒャク 家:noun.suffix.counter:イエ", "ヒャッカ", ""},
                      StageCase{"三:noun.numeral:サン 毛:noun.suffix.counter:モウ:モー 猫:noun.common:ネコ", "ミケネコ", ""},
                      StageCase{"一:noun.numeral:イチ 匹:noun.suffix.counter:ヒキ", "1ピキ", ""},
                      StageCase{"一:noun.numeral:イチ 条:noun.suffix.counter:ジョウ:ジョー", "1ジョー", ""},
                      // Other numerals of a Sino-Japanese word count.
                      StageCase{"十:noun.numeral:ジュウ:ジュー 傑:noun.suffix:ケツ", "10ケツ", ""},
                      // A numeral and a counter taken for an adverb that the
                      // reading dictionary holds as no adverb is a count.
                      StageCase{"一段:adverb:イチダン 昇る:verb:ノボル", "1ダン ノボル", ""},
                      StageCase{"一層:adverb:イッソウ:イッソー 励む:verb:ハゲム", "イッソー ハゲム", ""},
                      StageCase{"一寸:adverb:チョット 待つ:verb:マツ", "チョット マツ", ""}),
    case_name);

// Kana as the old use and the spoken forms write them.
INSTANTIATE_TEST_SUITE_P(
    KanaForms, StageRules,
    ::testing::Values(
        // を is the particle after a word (with no dictionary to find a
        // word that begins with お, everywhere: see OldKanaWo).
        StageCase{"本:noun.common:ホン を:particle:ヲ とる:verb:トル", "ホンヲ トル", ""},
        StageCase{"本:noun.common:ホン を:particle:ヲ も:particle:モ", "ホンヲモ", ""},
        // A small vowel after a kanji is the vowel drawn out, full size; it
        // writes out the long vowel the reading ends in.
        StageCase{"兄:noun.common:アニ ィ:noun.common:-", "アニイ", ""},
        StageCase{"課長:noun.common:カチョウ:カチョー ぉ:noun.common:-", "カチョオ", ""},
        StageCase{"社員:noun.common:シャイン ぃ:noun.common:-", "シャインイ", ""},
        // The vowel ウ said twice at the head of a word keeps both.
        StageCase{"ううん:other:ウウン:ウーン", "ウウン", ""},
        StageCase{"空気:noun.common:クウキ:クーキ", "クーキ", ""},
        // A Sino-Japanese word read one mora a kanji: the ウ of a kanji read
        // ウ alone is no long vowel; other kanji there, and native words,
        // keep the long vowel.
        StageCase{"暮雨:noun.common:ボウ:ボー:::sino", "ボウ", ""},
        StageCase{"御宇:noun.common:ギョウ:ギョー:::sino", "ギョウ", ""},
        StageCase{"公孫樹:noun.common:イチョウ:イチョー:::sino", "イチョー", ""},
        StageCase{"今日:noun.common:キョウ:キョー:::native", "キョー", ""},
        StageCase{"所有:noun.common:ショユウ:ショユー:::sino", "ショユー", ""}),
    case_name);

// A katakana noun the reading dictionary cuts into common nouns splits
// between parts of three morae or more; a shorter part joins its
// neighbour, and with no cuts the word stays whole.
INSTANTIATE_TEST_SUITE_P(
    KatakanaCuts, StageRules,
    ::testing::Values(StageCase{"ガラス|ケース:noun.proper:-", "ガラス ケース", ""},
                      StageCase{"ペン|ケース:noun.proper:-", "ペンケース", ""},
                      StageCase{"バス|ターミナル|ホテル:noun.proper:-", "バスターミナル ホテル", ""},
                      StageCase{"ミルク|ティー|カップ:noun.common:-", "ミルクティー カップ", ""},
                      StageCase{"ロンドンブリッジ:noun.proper:-", "ロンドンブリッジ", ""},
                      StageCase{"ガラス|ケース:noun.proper:- を:particle:ヲ", "ガラス ケースヲ", "particle-attaches"}),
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
    NumberConnectors, CellRules,
    ::testing::Values(
        // ワ after a number takes the connector only when a vowel kana
        // follows it in the same word, in a later piece too.
        CellCase{"5:noun.numeral:- 羽:noun.suffix.counter:ワ", "⠼⠑⠄"},
        CellCase{"4:noun.numeral:- 割:noun.suffix.counter:ワリ 入り:noun.suffix:イリ", "⠼⠙⠤⠄⠓⠃⠓"},
        CellCase{"3:noun.numeral:- 割:noun.suffix.counter:ワリ 以上:noun.common:イジョー", "⠼⠉⠄⠓⠀⠃⠘⠺⠒"}),
    cell_case_name);

INSTANTIATE_TEST_SUITE_P(
    Marks, CellRules,
    ::testing::Values(
        // Quotation marks are the second bracket pair; an ASCII quotation
        // mark no phrase took and with no partner after it closes.
        CellCase{"“:symbol:- 本:noun.common:ホン ”:symbol:- と:particle:ト", "⠐⠶⠮⠴⠶⠂⠞"},
        CellCase{"〝:symbol:- 本:noun.common:ホン 〟:symbol:-", "⠐⠶⠮⠴⠶⠂"},
        CellCase{"本:noun.common:ホン \":symbol:-", "⠮⠴⠶⠂"},
        // ASCII quotation marks pair up on the line: the first of a pair
        // opens, the second closes; the grave accent opens, and the ' after
        // it closes.
        CellCase{"':symbol:- 本:noun.common:ホン ':symbol:- と:particle:ト", "⠐⠶⠮⠴⠶⠂⠞"},
        CellCase{"犬:noun.common:イヌ \":symbol:- 猫:noun.common:ネコ \":symbol:- \":symbol:- 鳥:noun.common:トリ "
                 "\":symbol:-",
                 "⠃⠍⠀⠐⠶⠏⠪⠶⠂⠀⠐⠶⠞⠓⠶⠂"},
        CellCase{"`:symbol:- 本:noun.common:ホン ':symbol:- ':symbol:-", "⠐⠶⠮⠴⠶⠂⠶⠂"},
        // Each grave waits for the next ' to close it: ``a'' is one pair of
        // doubled marks, and the next pair on the line opens again.
        CellCase{"`:symbol:- `:symbol:- 本:noun.common:ホン ':symbol:- ':symbol:- と:particle:ト `:symbol:- "
                 "`:symbol:- 犬:noun.common:イヌ ':symbol:- ':symbol:-",
                 "⠐⠶⠐⠶⠮⠴⠶⠂⠶⠂⠞⠀⠐⠶⠐⠶⠃⠍⠶⠂⠶⠂"},
        // An opening mark with no word after it on the line begins none and
        // touches what is before it, but for the blanks after punctuation.
        CellCase{"”:symbol:- ‘:symbol:-", "⠶⠂⠐⠶"},
        CellCase{"犬:noun.common:イヌ 、:symbol:- 「:symbol:-", "⠃⠍⠰⠀⠤"},
        CellCase{"”:symbol:- ‘:symbol:- 犬:noun.common:イヌ", "⠶⠂⠀⠐⠶⠃⠍"},
        // Signs of comparison are words between blanks, a run of them one
        // word; < and > around a word with no blanks enclose it.
        CellCase{"a:noun.proper:- =:symbol:- b:noun.proper:-", "⠰⠁⠀⠒⠒⠀⠰⠃"},
        CellCase{"x:noun.proper:- <:symbol:- =:symbol:- 5:noun.numeral:-", "⠰⠭⠀⠔⠔⠒⠒⠀⠼⠑"},
        CellCase{"<=>:symbol:-", "⠔⠔⠒⠒⠢⠢"},
        // Inside an enclosure a sign touches the marks: (=), (= 5).
        CellCase{"(:symbol:- =:symbol:- ):symbol:-", "⠶⠒⠒⠶"},
        CellCase{"(:symbol:- ^=:symbol:- ^5:noun.numeral:- ):symbol:-", "⠶⠒⠒⠀⠼⠑⠶"},
        CellCase{"<:symbol:- file:noun.proper:- >:symbol:- を:particle:ヲ", "⠐⠶⠰⠋⠊⠇⠑⠶⠂⠔"},
        CellCase{"x:noun.proper:- ^>:symbol:- ^y:noun.proper:-", "⠰⠭⠀⠢⠢⠀⠰⠽"},
        // Guillemets, ≪ ≫ and the white brackets are the second pair too.
        CellCase{"«:symbol:- 本:noun.common:ホン »:symbol:-", "⠐⠶⠮⠴⠶⠂"},
        CellCase{"≪:symbol:- 本:noun.common:ホン ≫:symbol:- 〖:symbol:- 本:noun.common:ホン 〗:symbol:-",
                 "⠐⠶⠮⠴⠶⠂⠀⠐⠶⠮⠴⠶⠂"},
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
        // Greek and Cyrillic letters: a run is one word, over tokens too;
        // capitals take dot 7.
        CellCase{"πσςω:symbol:-", "⠏⠎⠎⠺"},
        CellCase{"λ:symbol:- ^μ:symbol:-", "⠇⠀⠍"},
        CellCase{"Ω:symbol:-", "⡺"},
        CellCase{"θ:symbol:- Λ:symbol:- ψ:symbol:-", "⠹⡇⠽"},
        CellCase{"Щука:noun.proper:- ^ёж:noun.common:-", "⡭⠥⠅⠁⠀⠡⠚"},
        CellCase{"Жэ:noun.proper:- ^ЮЯ:noun.proper:-", "⡚⠪⠀⡳⡫"},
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
        // else the small hiragana vowel (left out of the analysis), full
        // size where that would make a sound; small kana that make a sound
        // stay.
        {"おとゥ", "おとー"}, {"ねェ", "ねぇ"}, {"ふァん", "ふあん"}, {"ちぇっ", "ちぇっ"}, {"ファン", "ファン"},
        // A kanji in parentheses, an era's name and the company's set in
        // one character are the characters they stand for.
        {"㈱山田", "(株)山田"}, {"㈰", "(日)"}, {"㉃", "(至)"}, {"㍻元年", "平成元年"}, {"㋿", "令和"}, {"㍿", "株式会社"},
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
        StageCase{"大:prefix:ダイ 事件:noun.common:ジケン::::sino", "ダイジケン", ""},
        // 関 after a personal name is ゼキ; after a place, セキ.
        StageCase{"朝潮:noun.proper.person:アサシオ 関:noun.suffix:セキ", "アサシオゼキ", ""},
        StageCase{"箱根:noun.proper.place:ハコネ 関:noun.suffix:セキ", "ハコネセキ", ""},
        // 相 taken for a suffix right before a verb is the verb's prefix
        // アイ; after a noun and before a particle the suffix ショー.
        StageCase{"両者:noun.common:リョウシャ:リョーシャ 相:noun.suffix:ショウ:ショー 並ぶ:verb:ナラブ",
                  "リョーシャ アイナラブ", ""},
        StageCase{"外:prefix:ガイ 相:noun.suffix:ショウ:ショー が:particle:ガ", "ガイショーガ", ""},
        // 所 and 処 as a noun of their own are トコロ: after a clause's verb
        // or auxiliary, at a phrase's head before a particle, and after a
        // word in kana before により; after kanji, or a verb made a noun
        // before another particle, the suffix ショ, ジョ.
        StageCase{"至る:verb:イタル 処:noun.verbal:ショ に:particle:ニ", "イタル トコロニ", ""},
        StageCase{"見:verb:ミ::見る:linked た:aux:タ 所:noun.suffix:ショ", "ミタ トコロ", ""},
        StageCase{"所:noun.suffix:ショ により:particle.phrase:ニヨリ", "トコロニ ヨリ", ""},
        StageCase{"曇り:verb:クモリ::曇る:cont 所:noun.suffix:ショ により:particle.phrase:ニヨリ", "クモリ トコロニ ヨリ",
                  ""},
        StageCase{"詰め:verb:ツメ::詰める:cont 所:noun.suffix:ショ に:particle:ニ", "ツメショニ", ""},
        StageCase{"研究:noun.verbal:ケンキュウ:ケンキュー 所:noun.suffix:ジョ により:particle.phrase:ニヨリ",
                  "ケンキュージョニ ヨリ", ""},
        // 間 after a demonstrative is アイダ; a period's 間 stays カン.
        StageCase{"この間:noun.adverbial:コノカン", "コノアイダ", ""},
        StageCase{"その間:noun.adverbial:ソノカン に:particle:ニ", "ソノアイダニ", ""},
        StageCase{"二:noun.numeral:ニ 週:noun.suffix.counter:シュウ:シュー 間:noun.suffix:カン", "2シューカン", ""},
        // The bare noun 間 read マ is アイダ after a noun and の, after
        // ている, ていた and a verb's ない; after a clause and の (a room),
        // after a bare verb and before a particle alone it stays マ.
        StageCase{"山:noun.common:ヤマ と:particle:ト 山:noun.common:ヤマ の:particle:ノ 間:noun.common:マ",
                  "ヤマト ヤマノ アイダ", ""},
        StageCase{"寝:verb:ネ::寝る:linked て:particle:テ い:verb.dependent:イ::いる:cont た:aux:タ 間:noun.common:マ "
                  "に:particle:ニ",
                  "ネテ イタ アイダニ", ""},
        StageCase{"待っ:verb:マッ::待つ:linked て:particle:テ いる:verb.dependent:イル 間:noun.common:マ",
                  "マッテ イル アイダ", ""},
        StageCase{"知ら:verb:シラ::知る ない:aux:ナイ 間:noun.common:マ に:particle:ニ", "シラナイ アイダニ", ""},
        StageCase{"開か:verb:アカ::開く ず:aux:ズ::ぬ の:particle:ノ 間:noun.common:マ", "アカズノ マ", ""},
        StageCase{"見る:verb:ミル 間:noun.common:マ に:particle:ニ", "ミル マニ", ""},
        StageCase{"間:noun.common:マ を:particle:ヲ 置く:verb:オク", "マヲ オク", ""},
        // A noun ending in the formal noun ところ after kana ends its
        // phrase: the noun after it stands apart; one whose 所 follows a
        // kanji joins by the compound rule.
        StageCase{"至る所:noun.common:イタルトコロ 花:noun.common:ハナ が:particle:ガ", "イタルトコロ ハナガ", ""},
        StageCase{"いたるところ:noun.common:イタルトコロ 水:noun.common:ミズ", "イタルトコロ ミズ", ""},
        StageCase{"大所:noun.common:オオトコロ 帯:noun.common:タイ", "オオトコロタイ", ""},
        // 後 as a noun of its own is アト: after a clause, after の, at a
        // phrase's head before a particle, and as a word apart after a
        // particle; the suffix after kanji stays ゴ, after て it stays ノチ.
        StageCase{"食べ:verb:タベ::食べる:linked た:aux:タ 後:noun.dependent:ノチ で:particle:デ", "タベタ アトデ", ""},
        StageCase{"食事:noun.verbal:ショクジ の:particle:ノ 後:noun.dependent:ノチ に:particle:ニ", "ショクジノ アトニ",
                  ""},
        StageCase{"後:noun.suffix:ゴ から:particle:カラ 来る:verb:クル", "アトカラ クル", ""},
        StageCase{"線:noun.common:セン を:particle:ヲ 後:noun.suffix:ゴ に:particle:ニ", "センヲ アトニ", ""},
        StageCase{"試合:noun.verbal:シアイ 後:noun.suffix:ゴ に:particle:ニ", "シアイゴニ", ""},
        StageCase{"食べ:verb:タベ::食べる:linked て:particle:テ 後:noun.dependent:ノチ", "タベテ ノチ", ""},
        // 空 that a subject is or becomes is カラ; the sky, a subject
        // itself or qualified, stays ソラ.
        StageCase{"箱:noun.common:ハコ は:particle:ハ:ワ 空:noun.common:ソラ だ:aux:ダ", "ハコワ カラダ", ""},
        StageCase{"財布:noun.common:サイフ が:particle:ガ 空:noun.common:ソラ に:particle:ニ なる:verb:ナル",
                  "サイフガ カラニ ナル", ""},
        StageCase{"鳥:noun.common:トリ が:particle:ガ 空:noun.common:ソラ に:particle:ニ 舞う:verb:マウ",
                  "トリガ ソラニ マウ", ""},
        StageCase{"青い:adjective:アオイ 空:noun.common:ソラ だ:aux:ダ", "アオイ ソラダ", ""},
        // A bare kanji read in キ before て is the イ音便 of an old spelling;
        // with its kana written, or before で, it is read as written.
        StageCase{"於:noun.common:オキ て:particle:テ", "オイテ", ""},
        StageCase{"書き:verb:カキ::書く:cont て:particle:テ", "カキテ", ""},
        StageCase{"駅:noun.common:エキ で:particle:デ", "エキデ", ""},
        // 風 made to blow is カゼ; a style before another verb フー.
        StageCase{"先輩:noun.common:センパイ 風:noun.suffix:フウ:フー を:particle:ヲ 吹かす:verb:フカス",
                  "センパイカゼヲ フカス", ""},
        StageCase{"日本:noun.proper.place:ニホン 風:noun.suffix:フウ:フー に:particle:ニ 作る:verb:ツクル",
                  "ニホンフーニ ツクル", ""}),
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
    EXPECT_EQ(v.reading, "カイ");
    EXPECT_EQ(v.lemma_reading, "カク");  // the headword's reading, apart from the form's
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
