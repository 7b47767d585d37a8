// Context readings: a word read otherwise than the dictionary reads it
// alone, because of the words around it.  Units in (the one just made, the
// ones before), readings out; each rule a function, each table in order.
#include "translate/readings.h"

#include "translate/kana.h"
#include "translate/text.h"
#include "translate/words.h"

namespace translate {

namespace {

// 日本 is read ニホン; the dictionary has ニッポン in most words.
void nihon_not_nippon(UnitContext&, const Token& t, Cls, std::u32string& r) {
    size_t nippon = r.find(U"ニッポン");
    if (t.surface.find(U"日本") != std::u32string_view::npos && nippon != std::u32string::npos)
        r.replace(nippon, 4, U"ニホン");
}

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

// The word reading table, in order.
const WordReadingRule kWordReadingRules[] = {
    {"nihon-not-nippon", nihon_not_nippon},                // 日本 ニホン
    {"split-kanji-compound", split_kanji_compound},        // 太平洋 戦争: between meaning units
    {"split-katakana-compound", split_katakana_compound},  // トイレット ペーパー
    {"split-name-with-no", split_name_with_no},            // 海の 日
    {"particle-holds-verb", particle_holds_verb},          // ト イウ, ニ ツイテ
    {"volitional-u", volitional_u},                        // 行こう: イコー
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

}  // namespace

// The table of readings of one-character words by their neighbours; every
// rule is tried.
const ReadingRule kOneKanjiReadings[] = {
    {"nan-before-d-t-n", nan_before_d_t_n},  // 何です: ナンデス
    {"ke-after-surname", ke_after_surname},  // 田中家: タナカケ
    {"chuu-after-noun", chuu_after_noun},    // 午前中: ゴゼンチュー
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

// Days of the week written with one kanji, in a list with ・.
bool weekday_in_list(UnitContext& c) {
    static const WordList& weekdays = word_list("weekdays");
    const Token& t = c.t();
    if (t.surface.size() != 1) return false;
    const Token* before = c.i > 0 ? c.at(c.i - 1) : nullptr;
    const Token* after = c.at(c.i + 1);
    if (!((before && before->surface == U"・") || (after && after->surface == U"・"))) return false;
    const std::vector<std::u32string>* day = weekdays.find(t.surface);
    if (!day) return false;
    Unit u = unit_of(NOUN, t);
    u.tok = &t;
    add_reading(u, (*day)[1], t.begin);
    fill_size(u, t.surface);
    c.out.push_back(std::move(u));
    return true;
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
    if (s.size() != 1) return true;
    Unit& u = c.out.back();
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
