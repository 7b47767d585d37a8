// Context readings: a word read otherwise than the dictionary reads it
// alone, because of the words around it.  Units in (the one just made, the
// ones before), readings out; each rule a function, each table in order.
#include "translate/readings.h"

#include "translate/kana.h"
#include "translate/text.h"
#include "translate/words.h"

namespace translate {

namespace {

// The compound particles that hold a verb (という, について, として ...):
// the verb is a word of its own.
void particle_holds_verb(UnitContext&, const Token& t, Cls cls, std::u32string& r) {
    if (cls == PARTICLE && t.detail() == Detail::Phrase && r.size() >= 3 && (r[0] == U'ト' || r[0] == U'ニ'))
        r.insert(1, 1, U' ');
}

// The volitional う after an お-row kana is a long vowel.
void volitional_u(UnitContext& c, const Token& t, Cls cls, std::u32string& r) {
    if (cls != AUX || t.surface != U"う" || c.out.empty() || c.out.back().pieces.empty()) return;
    const std::u32string& prev = c.out.back().pieces.back().text;
    if (!prev.empty() && in_set(kORowKana, prev.back())) r = U"ー";
}

// 言う is イウ, whatever its form (the dictionary reads 言っ, 言うて ユウ).
void iu_for_say(UnitContext&, const Token& t, Cls, std::u32string& r) {
    if (t.pos() == Pos::Verb && t.surface[0] == U'言' && t.base == "言う" && !r.empty() && r[0] == U'ユ') r[0] = U'イ';
}

// The sound of a kana followed by the う of a ウ音便: the kana of the お row
// for one of the あ row (カ + ウ: コー), the contracted kana for one of the
// い row (キ + ウ: キュー); the kana itself otherwise.  Empty when the う
// stays a vowel of its own.
std::u32string u_onbin_kana(char32_t k) {
    static const std::u32string_view a_row = U"アカガサザタダナハバパマヤラワ";
    static const std::u32string_view o_row = U"オコゴソゾトドノホボポモヨロオ";
    static const std::u32string_view i_row = U"キギシジチニヒビピミリ";
    if (size_t at = a_row.find(k); at != std::u32string_view::npos) return std::u32string(1, o_row[at]);
    if (i_row.find(k) != std::u32string_view::npos) return std::u32string{k, U'ュ'};
    if (in_set(kOURowKana, k)) return std::u32string(1, k);
    return {};
}

// A verb written with う before て or た is in its ウ音便, said long:
// 縫うた ヌータ, 買うて コーテ, 問うた トータ (言うて stays イウテ: 言う).
// An adjective the dictionary holds in its ウ音便 as one word (高う) the same.
void verb_u_onbin(UnitContext& c, const Token& t, Cls, std::u32string& r) {
    if ((t.pos() != Pos::Verb && t.pos() != Pos::Adjective) || t.surface.size() < 2 || t.surface.back() != U'う' ||
        r.size() < 2 || r.back() != U'ウ')
        return;
    const Token* nx = c.touching_after(c.i);
    if (t.pos() == Pos::Verb && (!nx || (nx->surface != U"て" && nx->surface != U"た"))) return;
    if (r.size() == 2 && r == U"イウ") return;
    std::u32string k = u_onbin_kana(r[r.size() - 2]);
    if (k.empty()) return;
    r.replace(r.size() - 2, 2, k + U"ー");
}

// An adjective's stem followed by the う of its ウ音便 (大きう, うれしう,
// 高う): the stem's last kana takes its sound and the う is the long vowel,
// オオキュー, ウレシュー, タコー.
void adjective_u_onbin(UnitContext& c, const Token& t, Cls cls, std::u32string& r) {
    if (cls != AUX || t.surface != U"う" || c.i == 0 || c.out.empty() || c.out.back().pieces.empty()) return;
    const Token* before = c.at(c.i - 1);
    if (!before || before->pos() != Pos::Adjective || t.space_before) return;
    Piece& last = c.out.back().pieces.back();
    if (last.kind != Piece::Kana || last.text.empty()) return;
    std::u32string k = u_onbin_kana(last.text.back());
    if (k.empty()) return;
    last.text.replace(last.text.size() - 1, 1, k);
    last.per_char = false;
    r = U"ー";
}

// 間 after a demonstrative (この間, その間, あの間, どの間) is アイダ, "the
// other day, during that time", as these words are said; the dictionary
// holds them whole and reads カン, the Sino-Japanese 間 of a period's
// length (三日間, 期間), which follows a word of kanji.
void aida_after_demonstrative(UnitContext&, const Token& t, Cls, std::u32string& r) {
    std::u32string_view s = t.surface;
    if (s.size() != 3 || s[1] != U'の' || s[2] != U'間' || !in_set(U"こそあど", s[0]) || r.size() != 4 ||
        r.compare(2, 2, U"カン") != 0)
        return;
    r.replace(2, 2, U"アイダ");
}

// 間 standing as a noun of its own after a word that says between or
// during what (山と山の間, 二人の間で, 夏の間に, 寝ている間に, 知らない間に)
// is アイダ; the dictionary reads the bare noun マ, "a pause, a room", as
// in 間がある or 間を置く.  After a noun and the particle の, after いる of
// ている (with its た: 寝ていた間), and after the ない or ぬ of a verb.  A
// clause put before の names a room (開かずの間, マ).  The compounds
// that hold 間 are words of their own (茶の間, 床の間, 居間, 客間) and keep
// their reading, as does 間 after a bare verb (見る間に, 寝る間もない).
bool names_a_span(const UnitContext& c) {
    if (c.i == 0 || c.t().space_before) return false;
    size_t k = c.i - 1;
    const Token& p = *c.at(k);
    if (p.pos() == Pos::Particle) return p.surface == U"の" && k > 0 && c.at(k - 1)->pos() == Pos::Noun;
    if (p.pos() == Pos::AuxVerb && (p.base == "ない" || p.base == "ぬ")) return k > 0 && c.at(k - 1)->pos() == Pos::Verb;
    if (p.pos() == Pos::AuxVerb && p.surface == U"た" && k > 0) --k;
    const Token& v = *c.at(k);
    if (v.pos() != Pos::Verb || v.base != "いる" || k == 0) return false;
    const Token& te = *c.at(k - 1);
    return te.pos() == Pos::Particle && (te.surface == U"て" || te.surface == U"で");
}

void aida_as_a_span(UnitContext& c, const Token& t, Cls, std::u32string& r) {
    if (t.surface != U"間" || t.pos() != Pos::Noun || t.kind() != Kind::Common || r != U"マ" || !names_a_span(c))
        return;
    r = U"アイダ";
}

// 空 said of what a subject or an object is or becomes, before the copula
// (箱は空だ, 値が空であった, 一覧は空です) or before に and なる or する
// (財布が空になる, 部屋を空にする), is カラ, "empty": the sky is no state a
// thing is in.  The dictionary reads ソラ, the sky, which it stays as a
// subject or object itself (空が青い, 空を見上げる), where a word qualifies it
// (青い空だ), and before other verbs (空に浮かぶ).
void kara_as_a_state(UnitContext& c, const Token& t, Cls, std::u32string& r) {
    if (t.surface != U"空" || t.pos() != Pos::Noun || r != U"ソラ" || c.i == 0 || t.space_before) return;
    const Token& before = *c.at(c.i - 1);
    if (before.pos() != Pos::Particle ||
        !(before.surface == U"が" || before.surface == U"は" || before.surface == U"も" || before.surface == U"を"))
        return;
    const Token* nx = c.touching_after(c.i);
    if (!nx) return;
    bool copula = nx->pos() == Pos::AuxVerb && (nx->base == "だ" || nx->base == "です");
    const Token* verb = nx->pos() == Pos::Particle && nx->surface == U"に" ? c.touching_after(c.i + 1) : nullptr;
    bool becomes = verb && verb->pos() == Pos::Verb && (verb->base == "なる" || verb->base == "する");
    if (copula || becomes) r = U"カラ";
}

// The word reading table, in order.
const WordReadingRule kWordReadingRules[] = {
    {"split-doubled-halves", split_doubled_halves},        // キキ カイカイ, サンサン ゴゴ
    {"split-two-adverbs", split_two_adverbs},              // キリキリ シャント
    {"split-kanji-compound", split_kanji_compound},        // 太平洋 戦争: between meaning units
    {"split-great-after-number", split_great_after_number},  // ⠼3ダイ トシ
    {"split-adnominal-head", split_adnominal_head},        // アクル ヒ
    {"split-katakana-compound", split_katakana_compound},  // トイレット ペーパー
    {"split-name-with-no", split_name_with_no},            // 海の 日
    {"split-noun-and-nai", split_noun_and_nai},            // キワマリ ナイ
    {"split-noun-and-verb", split_noun_and_verb},          // カン キワマル
    {"particle-holds-verb", particle_holds_verb},          // ト イウ, ニ ツイテ
    {"volitional-u", volitional_u},                        // 行こう: イコー
    {"iu-for-say", iu_for_say},                            // 言うて: イウテ
    {"verb-u-onbin", verb_u_onbin},                        // 縫うた: ヌータ
    {"adjective-u-onbin", adjective_u_onbin},              // 大きう: オオキュー
    {"aida-after-demonstrative", aida_after_demonstrative},  // この間: コノアイダ
    {"aida-as-a-span", aida_as_a_span},                    // 山の間: ヤマノ アイダ
    {"kara-as-a-state", kara_as_a_state},                  // 箱は空だ: ハコワ カラダ
};

// 何 is ナン before the sounds of the d, t and n rows (何です, 何の, 何と);
// the dictionary has ナニ.
bool nan_before_d_t_n(UnitContext& c, Unit& u) {
    const Token* nx = c.touching_after(c.i);
    if (c.t().surface[0] != U'何' || !nx || u.pieces.size() != 1 || u.pieces[0].text != U"ナニ") return false;
    std::u32string nr = braille_reading(*nx);
    if (nr.empty() || !in_set(U"ダデドトノ", nr[0]) || (nx->pos() != Pos::AuxVerb && nx->pos() != Pos::Particle))
        return false;
    u.pieces[0].text = U"ナン";
    u.pieces[0].per_char = false;
    return true;
}

// 家 after a surname is the family, ケ (タナカケ); the dictionary reads the
// suffix カ, as in 音楽家.
bool ke_after_surname(UnitContext& c, Unit& u) {
    if (c.t().surface[0] != U'家' || u.cls != SUFFIX || c.out.size() < 2 || c.out[c.out.size() - 2].cls != SURNAME)
        return false;
    u.pieces.clear();
    add_reading(u, U"ケ", c.t().begin);
    fill_size(u, c.t().surface);
    return true;
}

// 中 right after a noun is the suffix チュー (午前中, 工事中); the dictionary
// reads it ナカ, the noun "inside".  Within a time it is ジュー (今日中).
bool chuu_after_noun(UnitContext& c, Unit& u) {
    const Token& t = c.t();
    if (t.surface[0] != U'中' || t.space_before || c.out.size() < 2) return false;
    const Unit& before = c.out[c.out.size() - 2];
    if (!nounish(before.cls) || !before.tok || !all_of(before.tok->surface, is_kanji)) return false;
    static const WordList& within_list = word_list("within-the-time");
    bool within = within_list.contains(before.tok->surface);
    if (!(t.kind() == Kind::Dependent || (t.kind() == Kind::Suffix && within))) return false;
    u.cls = SUFFIX;
    u.pieces.clear();
    add_reading(u, within ? U"ジュー" : U"チュー", t.begin);
    fill_size(u, t.surface);
    return true;
}

// The unit before the one just made, when it touches it.
const Unit* unit_before(UnitContext& c) {
    if (c.out.size() < 2 || c.t().space_before) return nullptr;
    return &c.out[c.out.size() - 2];
}

void read_as(UnitContext& c, Unit& u, std::u32string_view reading) {
    u.pieces.clear();
    add_reading(u, std::u32string(reading), c.t().begin);
    fill_size(u, c.t().surface);
}

// 上 and 下 after a count or an adverb of degree are the nouns ウエ and シタ
// (一枚上, 一番上, 二段下); after other nouns the suffixes ジョー and カ
// (歴史上, 支配下).
bool ue_shita_after_count(UnitContext& c, Unit& u) {
    const Token& t = c.t();
    if ((t.surface[0] != U'上' && t.surface[0] != U'下') || t.kind() != Kind::Suffix) return false;
    const Unit* before = unit_before(c);
    if (!before || !before->tok) return false;
    const Token& b = *before->tok;
    // A count: a counter, or a word that begins with a numeral (一段, 二つ).
    bool count = b.detail() == Detail::Counter || b.kind() == Kind::Numeral ||
                 in_set(U"一二三四五六七八九十百千0123456789", b.surface[0]);
    if (!(count || b.kind() == Kind::Adverbial || b.pos() == Pos::Adverb)) return false;
    read_as(c, u, t.surface[0] == U'上' ? U"ウエ" : U"シタ");
    u.cls = NOUN;
    return true;
}

// 下 as a prefix is シモ before a number (下2桁) and シタ before a word
// (下準備, 下調べ).
bool shita_before_word(UnitContext& c, Unit& u) {
    const Token& t = c.t();
    if (t.surface[0] != U'下' || t.pos() != Pos::Prefix || u.pieces.empty() || u.pieces[0].text != U"シモ") return false;
    const Token* nx = c.touching_after(c.i);
    if (!nx || nx->kind() == Kind::Numeral || nx->pos() != Pos::Noun) return false;
    read_as(c, u, U"シタ");
    return true;
}

// 今 as a prefix is コン (今世紀); before a word of time that stands as an
// adverb (現在, さっき) it is the noun イマ: 今 現在.
bool ima_before_time(UnitContext& c, Unit& u) {
    const Token& t = c.t();
    if (t.surface[0] != U'今' || t.pos() != Pos::Prefix) return false;
    const Token* nx = c.touching_after(c.i);
    if (!nx || nx->kind() != Kind::Adverbial) return false;
    read_as(c, u, U"イマ");
    u.cls = NOUN;
    return true;
}

// 等 closing a list of nouns joined with や is ナド (山や川等); elsewhere the
// suffix トー (Ａ等 of ranks, 彼等 is one word).
bool nado_after_list(UnitContext& c, Unit& u) {
    const Token& t = c.t();
    if (t.surface[0] != U'等' || t.kind() != Kind::Suffix || c.i < 2 || t.space_before) return false;
    const Token* noun = c.at(c.i - 1);
    const Token* ya = c.at(c.i - 2);
    if (!noun || !ya || noun->pos() != Pos::Noun || ya->pos() != Pos::Particle || ya->surface != U"や") return false;
    read_as(c, u, U"ナド");
    u.cls = PARTICLE;
    return true;
}

// A one-kanji prefix that the dictionary reads `sino` is `native` before a
// native word (和語): the word origin comes from the reading dictionary.
bool native_prefix(UnitContext& c, Unit& u, char32_t kanji, std::u32string_view sino, std::u32string_view native) {
    const Token& t = c.t();
    if (t.surface[0] != kanji || t.pos() != Pos::Prefix || u.pieces.empty() || u.pieces[0].text != sino) return false;
    const Token* nx = c.touching_after(c.i);
    if (!nx || nx->pos() != Pos::Noun || nx->origin != Origin::Native) return false;
    read_as(c, u, native);
    return true;
}

// The prefix 大 before a native word is オオ (大鍋, 大猫); before a
// Sino-Japanese one ダイ (大問題).
bool oo_before_native(UnitContext& c, Unit& u) { return native_prefix(c, u, U'大', U"ダイ", U"オオ"); }

// The prefix 御 before a native word is オ (御声 オコエ, 御手紙 オテガミ), as
// お is written before 和語 and ご before 漢語 (御意見 ゴイケン); the
// dictionary reads the prefix ゴ.  A prefix begins a word: 御 right after a
// kanji is inside one (姐御).
bool o_before_native(UnitContext& c, Unit& u) {
    const Token* before = c.i > 0 ? c.at(c.i - 1) : nullptr;
    if (before && !c.t().space_before && is_kanji(before->surface.back())) return false;
    return native_prefix(c, u, U'御', U"ゴ", U"オ");
}

// 関 after a personal name is the title of a wrestler, ゼキ (ハクホーゼキ);
// the dictionary reads the suffix セキ, as in 箱根関.
bool zeki_after_name(UnitContext& c, Unit& u) {
    if (c.t().surface[0] != U'関') return false;
    const Unit* before = unit_before(c);
    if (!before || !person(before->cls)) return false;
    read_as(c, u, U"ゼキ");
    u.cls = SUFFIX;
    return true;
}

// 相 that the dictionary takes for the suffix ショー (外相, 首相) right
// before a verb is the prefix of that verb, アイ: 相通じる, 相並ぶ.
bool ai_before_verb(UnitContext& c, Unit& u) {
    const Token& t = c.t();
    if (t.surface[0] != U'相' || t.kind() != Kind::Suffix) return false;
    const Token* nx = c.touching_after(c.i);
    if (!nx || nx->pos() != Pos::Verb) return false;
    read_as(c, u, U"アイ");
    u.cls = PREFIX;
    return true;
}

// 所 and 処 standing as a noun of their own, "place", are トコロ: after a
// verb, an adjective or an auxiliary that ends a clause put before them
// (至る処, 見た所), and at the head of a phrase before a particle (所により,
// 処を得る; after の, この or a mark).  After a noun written in kana the
// noun (or a verb's continuative form, a noun too) may be a compound's
// element (詰め所 ツメショ), so there only the
// compound particle of 所により, 所によって says it is the phrase (曇り所に
// より雨).  The dictionary reads them ショ, the suffix of 研究所 and 事務所,
// which follows a word of kanji.  Where it reads トコロ itself the word is
// still the noun of a phrase of its own, for the word after it.
bool tokoro_standing_alone(UnitContext& c, Unit& u) {
    const Token& t = c.t();
    if ((t.surface[0] != U'所' && t.surface[0] != U'処') || t.pos() != Pos::Noun || u.pieces.size() != 1 ||
        (u.pieces[0].text != U"ショ" && u.pieces[0].text != U"ジョ" && u.pieces[0].text != U"トコロ"))
        return false;
    const Token* nx = c.touching_after(c.i);
    const bool particle_after = nx && nx->pos() == Pos::Particle;
    const Token* before = c.i > 0 && !t.space_before ? c.at(c.i - 1) : nullptr;
    bool alone;
    if (!before || before->pos() == Pos::Particle || before->pos() == Pos::Symbol || before->pos() == Pos::Other)
        alone = particle_after;
    else if (before->form == Form::Other &&
             (before->pos() == Pos::Verb || before->pos() == Pos::Adjective || before->pos() == Pos::AuxVerb))
        alone = true;
    else
        alone = (before->pos() == Pos::Noun || before->pos() == Pos::Verb) && !is_kanji(before->surface.back()) &&
                particle_after && nx->detail() == Detail::Phrase && nx->surface[0] == U'に';
    if (!alone) return false;
    read_as(c, u, U"トコロ");
    u.cls = FORMAL;
    return true;
}

// 後 standing as a noun of its own, "after", is アト: after a clause's verb
// or auxiliary (食べた後で, 終わった後), after の (食事の後に), after an
// adverb (少し後), and at the head of a phrase before a particle (後から来る,
// 後で話す).  The dictionary reads the bare noun ノチ, or ゴ, the suffix of
// 三日後 and 試合後 that follows a word of kanji, which keeps its reading;
// so do the words that hold it (その後, 後ほど, 午後).  A noun, so a word of
// its own after a particle (スラッシュを後に: ヲ アトニ).
bool ato_standing_alone(UnitContext& c, Unit& u) {
    const Token& t = c.t();
    if (t.surface != U"後" || t.pos() != Pos::Noun || u.pieces.size() != 1 ||
        (u.pieces[0].text != U"ノチ" && u.pieces[0].text != U"ゴ"))
        return false;
    const Token* before = c.i > 0 && !t.space_before ? c.at(c.i - 1) : nullptr;
    bool alone;
    if (!before || before->pos() == Pos::Symbol || before->pos() == Pos::Other ||
        (before->pos() == Pos::Particle && before->surface != U"の")) {
        const Token* nx = c.touching_after(c.i);
        alone = nx && nx->pos() == Pos::Particle;
    } else {
        alone = before->pos() == Pos::Verb || before->pos() == Pos::AuxVerb || before->pos() == Pos::Adverb ||
                before->pos() == Pos::Particle;
    }
    if (!alone) return false;
    read_as(c, u, U"アト");
    u.cls = NOUN;
    return true;
}

// A one-kanji word that the dictionary takes for a suffix right after a
// formal noun (人 ジン after 処 of 至る処), or reads as one (人 ジン after
// 至る所), is no suffix: a formal noun is no stem that a suffix is put to.
// It is the noun the kanji is alone (人 ヒト), a word of its own.
bool noun_after_formal(UnitContext& c, Unit& u) {
    const Token& t = c.t();
    const Unit* before = unit_before(c);
    if ((t.kind() != Kind::Suffix && t.kind() != Kind::Common) || !is_kanji(t.surface[0]) || !before ||
        before->cls != FORMAL)
        return false;
    std::u32string alone = c.lexicon.single_word(t.surface, true);
    if (alone.empty()) return false;
    read_as(c, u, alone);
    u.cls = NOUN;
    return true;
}

// A kanji written bare right before the particle て, read as a verb's
// continuative in キ (於 オキ of 於て): the old spelling that leaves out
// the い of the イ音便, said as the verb is said before て today (於て
// オイテ, 開て ヒライテ).  No noun is followed by て, so the word is the
// verb; written with its kana (書きて, 於いて) it is read as written.
bool i_onbin_before_te(UnitContext& c, Unit& u) {
    const Token& t = c.t();
    const Token* nx = c.touching_after(c.i);
    if (!is_kanji(t.surface[0]) || !nx || nx->surface != U"て" || nx->pos() != Pos::Particle || u.pieces.size() != 1)
        return false;
    std::u32string r = u.pieces[0].text;
    if (r.size() < 2 || r.back() != U'キ') return false;
    r.back() = U'イ';
    read_as(c, u, r);
    u.cls = VERB;
    return true;
}

// 風 that the dictionary takes for the suffix フー of a style (和風,
// 日本風) is the wind, カゼ, when the phrase makes it blow: before を, が or
// に and a verb of 吹 (先輩風を吹かす, 臆病風に吹かれる).  A style does not
// blow; the suffix stays joined to the word before it.
bool kaze_that_blows(UnitContext& c, Unit& u) {
    const Token& t = c.t();
    if (t.surface != U"風" || t.kind() != Kind::Suffix) return false;
    const Token* particle = c.touching_after(c.i);
    const Token* verb = c.at(c.i + 2);
    if (!particle || particle->pos() != Pos::Particle || !in_set(U"をがに", particle->surface[0]) ||
        particle->surface.size() != 1 || !verb || verb->pos() != Pos::Verb || verb->surface[0] != U'吹')
        return false;
    read_as(c, u, U"カゼ");
    return true;
}

}  // namespace

// The table of readings of one-character words by their neighbours; every
// rule is tried.
const ReadingRule kOneKanjiReadings[] = {
    {"nan-before-d-t-n", nan_before_d_t_n},  // 何です: ナンデス
    {"ke-after-surname", ke_after_surname},  // 田中家: タナカケ
    {"chuu-after-noun", chuu_after_noun},    // 午前中: ゴゼンチュー
    {"ue-shita-after-count", ue_shita_after_count},  // 一枚上: イチマイ ウエ
    {"shita-before-word", shita_before_word},        // 下準備: シタジュンビ
    {"ima-before-time", ima_before_time},            // 今現在: イマ ゲンザイ
    {"nado-after-list", nado_after_list},            // 山や川等: ヤマヤ カワナド
    {"oo-before-native", oo_before_native},          // 大鍋: オオナベ
    {"o-before-native", o_before_native},            // 御手紙: オテガミ
    {"zeki-after-name", zeki_after_name},            // 白鵬関: ハクホーゼキ
    {"ai-before-verb", ai_before_verb},              // 一脈相通じる: アイツージル
    {"tokoro-standing-alone", tokoro_standing_alone},  // 至る処: イタル トコロ
    {"noun-after-formal", noun_after_formal},          // 至る処人で: トコロ ヒトデ
    {"ato-standing-alone", ato_standing_alone},        // 食べた後で: タベタ アトデ
    {"i-onbin-before-te", i_onbin_before_te},          // 於て: オイテ
    {"kaze-that-blows", kaze_that_blows},              // 先輩風を吹かす: センパイカゼヲ
};
const size_t kOneKanjiReadingCount = sizeof kOneKanjiReadings / sizeof kOneKanjiReadings[0];

void adjust_word_reading(UnitContext& c, const Token& t, Cls cls, std::u32string& r) {
    for (const WordReadingRule& rule : kWordReadingRules) rule.apply(c, t, cls, r);
}

// Contextual entries of the exceptions table: after a noun, or after a
// number.
bool contextual_entry(UnitContext& c) {
    const Token& t = c.t();
    if (t.entry >= 0 || c.out.empty() || t.space_before) return false;
    int e = c.exceptions.contextual(t.surface);
    if (e < 0) return false;
    const Entry& entry = c.exceptions[e];
    Cls prev = c.out.back().cls;
    bool fits = entry.context == Context::AfterNumber ? (prev == NUMBER || prev == ATTACH)
                                                      : (nounish(prev) || prev == SUFFIX);
    if (!fits) return false;
    Token& tok = c.tk()[c.i];
    tok.entry = e;
    tok.cls = entry.cls;
    tok.form = Form::Other;
    tok.reading = tok.pron = tok.base = tok.lemma = std::string_view();
    word_unit(c, tok);
    return true;
}

bool exceptions_entry(UnitContext& c) {
    if (c.t().entry < 0) return false;
    word_unit(c, c.t());
    return true;
}

// Days of the week written with one kanji, in a list with ・ or alone in
// brackets (a date's day: ５日（水）).
bool weekday_in_list(UnitContext& c) {
    static const WordList& weekdays = word_list("weekdays");
    const Token& t = c.t();
    if (t.surface.size() != 1) return false;
    const Token* before = c.i > 0 ? c.at(c.i - 1) : nullptr;
    const Token* after = c.at(c.i + 1);
    bool in_brackets = before && after && in_set(U"([〔［", before->surface.back()) && in_set(U")]〕］", after->surface[0]);
    if (!((before && before->surface == U"・") || (after && after->surface == U"・") || in_brackets)) return false;
    const std::vector<std::u32string>* day = weekdays.find(t.surface);
    if (!day) return false;
    Unit u = unit_of(NOUN, t);
    u.tok = &t;
    add_reading(u, (*day)[1], t.begin);
    fill_size(u, t.surface);
    c.out.push_back(std::move(u));
    return true;
}

// A noun the dictionary holds whole that ends in the formal noun ところ
// put after a word in kana (至る所, いたるところ: the verb and the place it
// qualifies) ends its phrase as the formal noun does: the noun after it
// is a word of its own (イタル トコロ ハナガ), not the second half of a
// compound.  Not a compound voiced where it joins (台所 ダイドコロ, 見所),
// nor one of kanji (住所), nor a name.
bool ends_in_formal_noun(const Token& t, const Unit& u) {
    std::u32string_view s = t.surface;
    if (t.pos() != Pos::Noun || t.kind() == Kind::Proper || u.pieces.empty()) return false;
    const std::u32string& last = u.pieces.back().text;
    if (last.size() < 3 || last.compare(last.size() - 3, 3, U"トコロ") != 0) return false;
    size_t head = s.size() >= 3 && s.substr(s.size() - 3) == U"ところ" ? 3 : 1;
    if (head == 1 && s.back() != U'所' && s.back() != U'処') return false;
    return s.size() > head && is_plain_hira(s[s.size() - head - 1]);
}

// A word of kanji and kana: the dictionary's word, and for one character
// the readings it takes from its neighbours.  A 々 the analyser gives as a
// mark of its own goes with the marks.
bool dictionary_word(UnitContext& c) {
    const Token& t = c.t();
    std::u32string_view s = t.surface;
    if (!all_of(s, is_word_char) || s == U"ー") return false;
    if (s.size() == 1 && is_repeat_mark(s[0]) && t.pos() == Pos::Symbol) return false;
    word_unit(c, t);
    Unit& u = c.out.back();
    if (s.size() != 1) {
        if (ends_in_formal_noun(t, u)) u.cls = FORMAL;
        return true;
    }
    for (size_t k = 0; k < kOneKanjiReadingCount; ++k) kOneKanjiReadings[k].apply(c, u);
    return true;
}

// ー alone lengthens the word before.
bool long_vowel_marks(UnitContext& c) {
    const Token& t = c.t();
    if (t.surface != U"ー") return false;
    Unit u;
    u.cls = AUX;
    u.begin = t.begin;
    add_reading(u, t.surface, t.begin);
    c.out.push_back(std::move(u));
    return true;
}

}  // namespace translate
