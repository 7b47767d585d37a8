// Spacing: units in, the blanks before each unit out.  For each pair of
// units (a, the one before; b, the one at hand) the rules of the spacing
// table are asked in order; the first that speaks decides.  Their order is
// part of their meaning: a rule may take for granted that none above it
// spoke.
#include "translate/spacing.h"

#include <climits>

#include "translate/kana.h"
#include "translate/words.h"

namespace translate {

namespace {

// A pair of units and what is known of the word that a belongs to.
struct Pair {
    const std::vector<Unit>& units;
    size_t prev;       // index of a
    const Unit& a;
    const Unit& b;
    bool gap;          // a gap (a dropped sign) or a plain blank between them
    bool word_full;    // the word of a holds a full unit
    std::string_view base;  // b's base form
    // A compound: apart when both parts are full units.
    int compound() const { return b.full && word_full ? 1 : 0; }
    const Unit* before_a() const { return prev > 0 ? &units[prev - 1] : nullptr; }
    const Unit* after_b() const {
        size_t k = static_cast<size_t>(&b - units.data());
        return k + 1 < units.size() ? &units[k + 1] : nullptr;
    }
};

constexpr int kNotMine = -1;

bool kanji_word(const Unit& u) { return u.tok && all_of(u.tok->surface, is_kanji); }
bool katakana_word(const Unit& u) { return u.tok && all_of(u.tok->surface, is_kata); }
bool attaches(Cls c) { return c == PARTICLE || c == AUX || c == AUXSTEM; }

// ---- marks

int after_mark_at_hand(const Pair& p) {
    if (p.b.cls == PUNCT || p.b.cls == CLOSE || p.b.cls == WAVE) return 0;
    if (p.b.cls == ATTACH) return p.b.space_before && p.a.cls != OPEN ? 1 : 0;
    // Inside an enclosure the marks touch it: （＝）, （……）.
    if (p.b.cls == DASH || p.b.cls == DOTS) return p.a.cls == OPEN ? 0 : 1;
    return kNotMine;
}

int after_mark_before(const Pair& p) {
    if (p.a.cls == OPEN || p.a.cls == WAVE || p.a.cls == ATTACH) return 0;
    if (p.a.cls == PUNCT) return p.a.after;
    if (p.a.cls == DASH || p.a.cls == DOTS || p.a.cls == MARK) return 1;
    return kNotMine;
}

// After a closing mark the enclosed part is a word; a quotation that is
// not followed by a particle ends a sentence (two blanks).
int after_closing_mark(const Pair& p) {
    if (p.a.cls != CLOSE) return kNotMine;
    if (attaches(p.b.cls)) return 0;
    return p.a.sentence_end || p.a.sym == U'」' || p.a.sym == U'』' ? 2 : 1;
}

int after_gap(const Pair& p) { return p.gap ? 1 : kNotMine; }

// Parentheses right after a word gloss it and touch it.
int opening_mark(const Pair& p) {
    if (p.b.cls != OPEN) return kNotMine;
    Cls a = p.a.cls;
    bool word = nounish(a) || a == SUFFIX || a == COUNTER || a == NUMBER || a == LATIN || a == PLACE_SUFFIX ||
                a == NAME_SUFFIX || a == VERB || a == ADJ || a == PREFIX;
    return p.b.sym == U'(' && !p.b.space_before && word ? 0 : 1;
}

// A run of two or more blanks in the text is kept as it is (a single one
// is the blank between words that the rules decide), after the blanks that
// a mark before it is followed by: 。 and two blanks of the text are four.
int blank_run_in_text(const Pair& p) {
    if (p.b.space_before < 2) return kNotMine;
    int mark = after_mark_before(p);
    return (mark == kNotMine ? 0 : mark) + p.b.space_before;
}

int foreign_phrase(const Pair& p) { return p.a.cls == PHRASE || p.b.cls == PHRASE ? 1 : kNotMine; }
int blank_in_text(const Pair& p) { return p.b.space_before ? 1 : kNotMine; }

// ---- words the analyser cut in two

// A filler the analyser cut in two (え + えと) is one word.
int filler_in_two(const Pair& p) {
    return p.a.tok && p.b.tok && p.a.tok->pos() == Pos::Filler && p.b.tok->pos() == Pos::Filler ? 0 : kNotMine;
}

// One letter after a katakana noun is a unit of two morae or less and
// joins it (ビタミンC, タイプA).
int letter_after_katakana(const Pair& p) {
    return p.b.cls == LATIN && nounish(p.a.cls) && katakana_word(p.a) && p.b.pieces.size() == 1 &&
                   p.b.pieces[0].text.size() == 1
               ? 0
               : kNotMine;
}

// A katakana word the analyser cut up (ビュッ フェ) is one word.
int katakana_cut_up(const Pair& p) {
    if (!katakana_word(p.a) || !katakana_word(p.b)) return kNotMine;
    const Token &a = *p.a.tok, &b = *p.b.tok;
    return a.unknown || b.unknown || a.surface.back() == U'ッ' || (p.a.cls == OTHER && p.b.cls == OTHER) ? 0 : kNotMine;
}

bool hiragana_token(const Unit& u) { return u.tok && !u.tok->surface.empty() && all_of(u.tok->surface, is_hira); }

// A hiragana word the analyser cut at a small っ (ほら + っ, こっ + きり) or
// after a long mark (すご + ー + い) is one word: a lone っ goes on with the
// word before it, a word that ends in っ or ー with the kana after it.
int cut_at_sokuon_or_long_mark(const Pair& p) {
    if (!p.b.tok || p.b.space_before) return kNotMine;
    std::u32string_view b = p.b.tok->surface;
    if (b == U"っ" && p.a.tok && !p.a.tok->surface.empty() && is_kana(p.a.tok->surface.back())) return 0;
    // The long mark alone is a unit of its own, with no token.
    const Unit* w = p.before_a();
    bool long_mark = !p.a.tok && p.a.pieces.size() == 1 && p.a.pieces[0].text == U"ー" && w && hiragana_token(*w);
    if (long_mark) return b.size() == 1 && is_hira(b[0]) ? 0 : kNotMine;
    if (!p.a.tok || p.a.tok->surface.empty()) return kNotMine;
    return p.a.tok->surface.back() == U'っ' && hiragana_token(p.a) && hiragana_token(p.b) ? 0 : kNotMine;
}

// そう taken for the adverb right after an inflected word (食べ + やす +
// そう) is the stem そう of the look of it.
int sou_of_the_look(const Pair& p) {
    const Token *a = p.a.tok, *b = p.b.tok;
    if (!b || b->surface != U"そう" || !a || b->pos() != Pos::Adverb) return kNotMine;
    bool inflected = a->pos() == Pos::AuxVerb || a->pos() == Pos::Verb || a->pos() == Pos::Adjective;
    return inflected && all_of(a->surface, [](char32_t c) { return is_hira(c) || is_kanji(c); }) ? 0 : kNotMine;
}

// A word said twice (まあ まあ from the analyser) is one word.
int said_twice(const Pair& p) {
    return p.a.cls == OTHER && p.b.cls == OTHER && p.a.tok && p.b.tok && p.a.tok->surface == p.b.tok->surface ? 0
                                                                                                              : kNotMine;
}

// ---- prefixes, letters, particles and auxiliaries

// A one-kanji prefix of its list that qualifies the whole word after it
// stands apart from a name (コ イケガミ, シン トーキョー) and from a
// compound (シン ジコクヒョー, ヒ ジンドーテキ), and one of status, time or
// negation from any word of three morae or more (キュー リクグン, モト
// フクソーリ: the second prefix joins).  禁 is a noun to the analyser but
// a prefix all the same (キン テンサイ).
int prefix_apart(const Pair& p) {
    static const WordList& apart = word_list("prefixes-apart");
    const Token* a = p.a.tok;
    if (!a || a->surface.size() != 1 || !is_kanji(a->surface[0])) return kNotMine;
    if (!apart.contains(a->surface)) return kNotMine;
    // Status prefixes stand apart from any word of three morae; the others
    // of the list only from a compound or a name.
    bool status = apart.field(a->surface, 1).empty();
    if (p.a.cls != PREFIX && !(status && p.a.cls == NOUN && kanji_word(p.b) && p.b.full)) return kNotMine;
    Cls b = p.b.cls;
    if (!nounish(b) && b != PREFIX) return kNotMine;
    if (b == PLACE || b == PROPER || person(b)) return 1;
    // The word after the prefix: b and the nouns and suffixes touching it.
    // A noun in kanji or katakana that stands apart from b by the compound
    // rule (政府 勢力 of 反政府勢力, 営利 団体) begins a word of its own: the
    // prefix qualifies the first word only (ハンセイフ セイリョク), and b alone
    // is no compound.  A verb made a noun (回り of 時計回り) still belongs to
    // the compound (ギャク トケイ マワリ).
    int mora = 0;
    size_t parts = 0, word_parts = 0;
    bool word_ended = false, word_full = false;
    for (size_t k = p.prev + 1; k < p.units.size(); ++k) {
        const Unit& u = p.units[k];
        bool part = nounish(u.cls) || u.cls == SUFFIX || u.cls == PREFIX;
        if (!part || (k > p.prev + 1 && u.space_before)) break;
        mora += u.mora;
        ++parts;
        word_ended = word_ended || (k > p.prev + 1 && nounish(u.cls) && u.full && word_full &&
                                    (kanji_word(u) || katakana_word(u)));
        if (!word_ended) ++word_parts;
        word_full = word_full || u.full;
    }
    bool long_word = p.b.tok && p.b.tok->surface.size() >= 3 && kanji_word(p.b) && p.b.pieces.size() == 1;
    bool compound = nounish(b) && (word_parts >= 2 || long_word);
    if (compound || (status && mora >= 3)) return 1;
    return kNotMine;
}

// 大 right after a number says "the great ones" of that count (⠼4ダイ,
// ⠼3ダイ): it joins the number as a counter does, and the word it counts
// follows by the compound rule (⠼4ダイ ブンメイ, ⠼2ダイ セイトー; ⠼5ダイコ).
bool great_of_a_count(const Unit& u) {
    return u.cls == PREFIX && u.tok && u.tok->surface == U"大" && u.pieces.size() == 1 && u.pieces[0].text == U"ダイ";
}

bool number_before(const Unit* u) { return u && u->cls == NUMBER && u->pieces.back().kind == Piece::Number; }

int great_after_number(const Pair& p) {
    if (great_of_a_count(p.b) && number_before(&p.a) && !p.b.space_before) return 0;
    if (great_of_a_count(p.a) && number_before(p.before_a()) && !p.a.space_before && nounish(p.b.cls))
        return p.compound();
    return kNotMine;
}

// A prefix attaches, but 約 stands apart from a number, and so do the
// prefixes that qualify the whole word after them (the list of
// prefix-apart): a number and its counter are a word of their own (ギャク
// ⠼3カク, キュー ⠼5マンエン; but ダイ⠼5カ, カク⠼1メイ).
int after_prefix(const Pair& p) {
    if (p.a.cls != PREFIX) return kNotMine;
    static const WordList& apart = word_list("prefixes-apart");
    const Token* a = p.a.tok;
    return p.b.cls == NUMBER && a && (a->surface == U"約" || apart.contains(a->surface)) ? 1 : 0;
}

int after_latin(const Pair& p) {
    if (p.a.cls != LATIN) return kNotMine;
    // The period of an abbreviation ends its word (No. ⠼1).
    if (attaches(p.b.cls) || (!p.a.pieces.empty() && !p.a.pieces.back().text.empty() && p.a.pieces.back().text.back() == U'.'))
        return 1;
    if (p.b.cls == NUMBER || p.b.cls == COUNTER || p.b.cls == SUFFIX) return 0;
    return nounish(p.b.cls) ? p.compound() : 1;
}

int particle_attaches(const Pair& p) { return p.b.cls == PARTICLE || p.b.cls == AUXSTEM ? 0 : kNotMine; }

// A text written in katakana writes its particles in katakana too: the ノ
// that the analyser takes for a sign, touching a kana word before it, is
// the particle の (ヤマノ ウエ).
int katakana_no(const Pair& p) {
    const Token *a = p.a.tok, *b = p.b.tok;
    return b && a && b->surface == U"ノ" && b->pos() == Pos::Symbol && !p.b.space_before && !a->surface.empty() &&
                   is_kata(a->surface.back())
               ? 0
               : kNotMine;
}

// The adjective ない after an adjective, after で, では, じゃ, after an
// auxiliary that inflects like an adjective (たくない), and after nouns
// that take it.
bool adjective_nai(const Pair& p) {
    static const WordList& adjective_like = word_list("adjective-auxiliaries");
    const Unit& a = p.a;
    if (p.base != "ない" || !a.tok) return false;
    const Token& t = *a.tok;
    if (a.cls == ADJ || a.cls == PARTICLE || t.surface == U"で" || t.surface == U"じゃ") return true;
    if (a.cls == AUX && adjective_like.contains_utf8(t.base)) return true;
    // A stem in kana with no particle at its end (だらし, そっけ) is part of
    // an adjective that holds ない; しょうが ない holds the particle が.
    return t.kind() == Kind::NaiStem && t.surface != U"違い" && !(all_of(t.surface, is_hira) && t.surface.back() != U'が');
}

int auxiliary(const Pair& p) {
    if (p.b.cls != AUX) return kNotMine;
    static const WordList& apart = word_list("auxiliaries-apart");
    if (apart.contains_utf8(p.base)) return 1;
    // である: ある after で stands apart, as after て.
    if (p.base == "ある" && p.a.tok && p.a.tok->surface == U"で") return 1;
    // 話してない: ない after the て of a contracted ている is the adjective
    // of the phrase, apart (ハナシテ ナイ).
    if (p.base == "ない" && p.a.tok && p.a.tok->kind() == Kind::Dependent && (p.a.tok->base == "てる" || p.a.tok->base == "でる"))
        return 1;
    return adjective_nai(p) ? 1 : 0;
}

int formal_noun(const Pair& p) { return p.b.cls == FORMAL ? 1 : kNotMine; }

int dependent_verb(const Pair& p) {
    if (p.b.cls != VERB_DEP && p.b.cls != ADJ_DEP) return kNotMine;
    static const WordList& honorific_verbs = word_list("honorific-verbs");
    static const WordList& any_stem = word_list("verbs-after-any-stem");
    const Unit& a = p.a;
    bool renyo = a.tok && a.tok->form != Form::Other &&
                 (a.cls == VERB || a.cls == VERB_DEP || (a.cls == AUX && a.tok->pos() == Pos::AuxVerb));
    // お読み ください, ご覧 いただく: apart after お or ご and the
    // continuative form (起きなさい and お休みなさい are one word each).
    // A verb of the list whose second field names a form keeps that form
    // joined (オヨミ ナサレ, but オヤスミナサイ).
    bool honorific = honorific_verbs.contains_utf8(p.base) && p.before_a() && p.before_a()->cls == PREFIX &&
                     !(p.b.tok && honorific_verbs.field(u32(p.base), 1) == p.b.tok->surface);
    int n = renyo && !honorific ? 0 : 1;
    // すぎる makes one word with any stem (タカスギル, シズカスギル).
    if (any_stem.contains_utf8(p.base)) n = 0;
    // らっしゃる cut from いらっしゃる is one word with the て before it
    // (イッテラッシャイ), as other contractions are.
    if (p.base == "らっしゃる" && a.tok && (a.tok->surface == U"て" || a.tok->surface == U"で")) n = 0;
    return n;
}

// ---- set phrases kept whole

const Token* token_after(const Pair& p) {
    size_t k = p.prev + 2;
    return k < p.units.size() ? p.units[k].tok : nullptr;
}

// The unit after the て that follows b (b being し), if any.
const Unit* te_and_after(const Pair& p) {
    size_t k = static_cast<size_t>(&p.b - p.units.data()) + 2;
    return k < p.units.size() ? &p.units[k] : nullptr;
}

// The verb after し + て is in the causative: a stem ending in a kana of the
// a row and せ, しめ or しむ after it (カタラシメタ, イワシムレバ,
// イカセル, タベサセル), however the analyser cut it.  Only the words up to
// a particle or a blank are read: the verb of the phrase.
bool causative_after_te(const Pair& p) {
    const Unit* v = te_and_after(p);
    // A verb, or a verbal noun and させる (カンドー サセル).
    if (!v || !v->tok || (v->tok->pos() != Pos::Verb && v->cls != NOUN)) return false;
    std::u32string word;
    for (size_t k = static_cast<size_t>(v - p.units.data()); k < p.units.size(); ++k) {
        const Unit& u = p.units[k];
        bool verb = u.cls == VERB || u.cls == VERB_DEP || u.cls == AUX || &u == v;
        if (!u.tok || (&u != v && u.space_before) || !verb) break;
        word += u.tok->surface;
    }
    static constexpr std::u32string_view a_row = U"あかさたなはまやらわがざだばぱ";
    for (size_t i = 1; i < word.size(); ++i) {
        if (!in_set(a_row, word[i - 1])) continue;
        std::u32string_view rest = std::u32string_view(word).substr(i);
        if (rest.substr(0, 1) == U"せ" || rest.substr(0, 2) == U"しめ" || rest.substr(0, 2) == U"しむ") return true;
    }
    return false;
}

// して of a set phrase (イマニシテ, ローセズシテ, ソレダカラシテ) is no verb
// "do" but part of the particle: it attaches after に after a word of
// time or a count, after から and after ず.
int shite_of_a_phrase(const Pair& p) {
    const Token *a = p.a.tok, *b = p.b.tok, *next = token_after(p);
    if (!a || !b || b->surface != U"し" || b->base != "する" || !next || next->surface != U"て" || p.b.space_before)
        return kNotMine;
    if (a->surface == U"から" && p.a.cls == PARTICLE) return 0;
    if (a->surface == U"ず" && p.a.cls == AUX) return 0;
    // を して naming who is made to act (カレヲシテ カタラシメタ): the
    // particle of the causative that follows.  A noun that takes する
    // before を is what is done, and して its verb "do" (デンワヲ シテ
    // シラセル, リョーリヲ シテ タベサセル).
    if (a->surface == U"を" && p.a.cls == PARTICLE) {
        const Unit* w = p.before_a();
        if (w && w->tok && w->tok->kind() == Kind::Verbal) return kNotMine;
        return causative_after_te(p) ? 0 : kNotMine;
    }
    // The く of an adjective after a bare noun, its subject in the old
    // style (ミズ キヨクシテ): して links the clause, no verb "make" (that
    // one has its object with を: ヘヤヲ アタタカク シテ), unless a verb
    // that only follows て comes after it (ハヤク シテ クダサイ).
    if (p.a.cls == ADJ && a->surface.back() == U'く') {
        const Unit* w = p.before_a();
        const Unit* after = te_and_after(p);
        bool helper = after && (after->cls == VERB_DEP || after->cls == ADJ_DEP);
        // A pronoun is the object of the talk's "make" (コレ ヤスク シテ).
        bool noun = w && nounish(w->cls) && !(w->tok && w->tok->kind() == Kind::Pronoun);
        return noun && !p.a.space_before && !helper ? 0 : kNotMine;
    }
    if (a->surface != U"に" || p.a.cls != PARTICLE) return kNotMine;
    const Unit* w = p.before_a();
    // After a count, with its counter or bare (ハタチニシテ, ⠼30ニシテ).
    if (w && (w->cls == COUNTER || w->cls == NUMBER)) return 0;
    if (!w || !w->tok) return kNotMine;
    // After ながら, "as one is", the particle or the end of an adverb the
    // analyser holds whole (イナガラニシテ, ウマレナガラニシテ); not before a
    // verb that only follows て, where して is "keep" (ムカシナガラニ シテ オク).
    std::u32string_view ws = w->tok->surface;
    const Unit* after = te_and_after(p);
    if ((w->cls == PARTICLE || w->tok->pos() == Pos::Adverb) && ws.size() >= 3 && ws.substr(ws.size() - 3) == U"ながら")
        return after && (after->cls == VERB_DEP || after->cls == ADJ_DEP) ? kNotMine : 0;
    // After a noun of time (イマニシテ, イッシュンニシテ); after another
    // noun して is the verb (キニ シテ, テニ シテ).
    bool time = nounish(w->cls) && w->tok->kind() == Kind::Adverbial;
    return time ? 0 : kNotMine;
}

// この or その and a noun of their list make one adverb (コノタビ,
// ソノクセ, ソノウチ); not うち before の (ソノ ウチノ ヒトリ), nor with
// the demonstrative the list does not name for it (コノ ウチ).
int demonstrative_adverb(const Pair& p) {
    static const WordList& nouns = word_list("adverbs-after-demonstrative");
    const Token *a = p.a.tok, *b = p.b.tok;
    if (!a || !b || (a->surface != U"この" && a->surface != U"その") || !nouns.contains(b->surface)) return kNotMine;
    std::u32string only = nouns.field(b->surface, 1);
    if (!only.empty() && only != a->surface) return kNotMine;
    const Token* next = token_after(p);
    if (next && next->surface == U"の" && !next->space_before) return kNotMine;
    return 0;
}

// なん in hiragana right after そう, こう, ああ or どう, before だ, だって or
// です, is the な and ん of the copula (そうなのだって), not the pronoun
// "what" that the analyser takes it for: it attaches (ソーナンダッテ, as
// ソーナンデス).
int nan_of_the_copula(const Pair& p) {
    const Token *a = p.a.tok, *b = p.b.tok;
    if (!a || !b || b->surface != U"なん" || b->kind() != Kind::Pronoun || a->pos() != Pos::Adverb ||
        p.b.space_before)
        return kNotMine;
    std::u32string_view s = a->surface;
    if (s != U"そう" && s != U"こう" && s != U"ああ" && s != U"どう") return kNotMine;
    const Unit* n = p.after_b();
    if (!n || !n->tok || n->space_before || !(n->cls == PARTICLE || n->cls == AUX)) return kNotMine;
    std::u32string_view after = n->tok->surface;
    return after.substr(0, 1) == U"だ" || after.substr(0, 2) == U"です" ? 0 : kNotMine;
}

// A native noun and なく right after it make one adverb (クマナク,
// ココロオキナク); a Sino-Japanese one says "without" with the adjective
// apart (レイガイ ナク), and after a noun that takes the adjective ない
// (モンダイ ナク) the analyser gives the auxiliary, which stays apart.
int noun_nakute_adverb(const Pair& p) {
    const Token *a = p.a.tok, *b = p.b.tok;
    if (!a || !b || p.b.cls != ADJ || b->base != "ない" || b->surface != U"なく") return kNotMine;
    return p.a.cls == NOUN && a->kind() == Kind::Common && a->origin != Origin::Sino ? 0 : kNotMine;
}

// A compound verb (書き始める) is one word.
int compound_verb(const Pair& p) {
    return (p.b.cls == VERB || p.b.cls == ADJ) && (p.a.cls == VERB || p.a.cls == VERB_DEP) && p.a.tok &&
                   p.a.tok->form == Form::Continuative
               ? 0
               : kNotMine;
}

// ---- suffixes, numbers and nouns

// Geographic words of two kanji, and 岬, stand apart (イズ ハントー, ムロト
// ミサキ); 山 川 湖 島 attach.
int geographic_word(const Pair& p) {
    static const WordList& geographic = word_list("geographic-words");
    return (p.b.cls == SUFFIX || p.b.cls == PLACE_SUFFIX) && p.b.tok && geographic.contains(p.b.tok->surface)
               ? 1
               : kNotMine;
}

// A suffix of two kanji and three morae or more after a number and its
// counter is a full unit (⠼18サイ ミマン, like イジョー); so are the
// one-kanji suffixes of "a little more or less" (⠼3ジカン ジャク).
int suffix_after_count(const Pair& p) {
    static const WordList& after_count = word_list("after-count-apart");
    const Unit& b = p.b;
    if (b.cls == SUFFIX && p.a.cls == COUNTER && b.tok && b.tok->entry < 0 && after_count.contains(b.tok->surface))
        return 1;
    return b.cls == SUFFIX && (p.a.cls == COUNTER || p.a.cls == NUMBER) && b.full && b.mora >= 3 && b.tok &&
                   b.tok->entry < 0 && b.tok->surface.size() >= 2 && kanji_word(b)
               ? p.compound()
               : kNotMine;
}

// A native suffix of one kanji and three morae or more that keeps its own
// first sound (届 of 休暇届, トドケ) is a meaning unit of its own, and the
// compound rule decides it (キューカ トドケ); one voiced where it joins
// (通り ドオリ, 離れ バナレ) makes one word with the word before it.
int native_suffix_unit(const Pair& p) {
    const Unit& b = p.b;
    if (b.cls != SUFFIX || !b.tok || b.tok->entry >= 0 || b.tok->origin != Origin::Native || b.mora < 3 ||
        b.tok->surface.size() != 1 || !kanji_word(b) || b.pieces.empty() || b.pieces[0].text.empty())
        return kNotMine;
    char32_t first = b.pieces[0].text[0];
    bool voiced = first > 0 && in_set(kVoiceable, static_cast<char32_t>(first - 1));
    return voiced ? kNotMine : p.compound();
}

int suffix_attaches(const Pair& p) {
    if (p.b.cls == COUNTER || p.b.cls == SUFFIX || p.b.cls == PLACE_SUFFIX) return 0;
    if (p.b.cls == NAME_SUFFIX) return person(p.a.cls) ? 1 : 0;
    return kNotMine;
}

int number_at_hand(const Pair& p) { return p.b.cls == NUMBER ? 1 : kNotMine; }

// 何 asking a number, before its counter (何時, 何人), begins a word as a
// number does (イマ ナンジ, マイニチ ナンカイ).
int nan_of_a_count(const Pair& p) {
    const Unit* after = p.after_b();
    return nounish(p.a.cls) && p.b.tok && p.b.tok->surface == U"何" && p.b.tok->kind() == Kind::Numeral && after &&
                   after->cls == COUNTER && !after->space_before
               ? 1
               : kNotMine;
}
int letters_after_number(const Pair& p) { return p.a.cls == NUMBER && p.b.cls == LATIN ? 0 : kNotMine; }

// A noun right after a number is what it counts (⠼5シュルイ, ⠼21セイキ):
// one word with it.  Not after 第: an ordinal labels the word after it
// (ダイ⠼1 インショー).
int noun_after_number(const Pair& p) {
    if (p.a.cls != NUMBER || !nounish(p.b.cls) || p.a.pieces.back().kind != Piece::Number) return kNotMine;
    const Unit* before = p.before_a();
    bool ordinal = before && before->cls == PREFIX && before->tok && before->tok->surface == U"第";
    return ordinal ? kNotMine : 0;
}

int noun_after_counter(const Pair& p) { return p.a.cls == COUNTER && nounish(p.b.cls) ? p.compound() : kNotMine; }

// A pronoun is a word of its own, never the second part of a compound
// (イクラ ナンデモ, アシタ カレト).
int pronoun_after_noun(const Pair& p) {
    return nounish(p.a.cls) && nounish(p.b.cls) && p.b.tok && p.b.tok->kind() == Kind::Pronoun ? 1 : kNotMine;
}

// An adverbial noun (一番, 毎日) before another noun is a word of its own.
int adverbial_noun(const Pair& p) {
    return nounish(p.a.cls) && nounish(p.b.cls) && p.a.tok && p.a.tok->kind() == Kind::Adverbial && p.a.mora >= 3
               ? 1
               : kNotMine;
}

// Nouns after nouns: names apart, titles apart, else a compound.
int noun_after_noun(const Pair& p) {
    Cls a = p.a.cls, b = p.b.cls;
    if (!nounish(b) || !(nounish(a) || a == SUFFIX || a == PLACE_SUFFIX || a == NAME_SUFFIX || a == LATIN))
        return kNotMine;
    if (a == SURNAME && person(b)) return 1;
    // A title after a name (モリ センセイ, タナカ ブチョー); a noun of one
    // or two morae joins it as in any compound (カガトビ).
    if (person(a) && b == NOUN && kanji_word(p.b) && p.b.full) return 1;
    if (a == GIVEN && b == SURNAME) return 1;
    if (a == PLACE_SUFFIX && (b == PLACE || b == PROPER)) return 1;
    return p.compound();
}

// A verb's continuative form right after a noun, with nothing of a verb
// after it (the end, a mark, or a particle that follows nouns), is the verb
// made a noun, the second part of a compound (ゴマアエ, ヤマノボリガ), and
// joins by the compound rule.  する and its kin keep their blank (サンポ シ、).
int continuative_after_noun(const Pair& p) {
    if (!nounish(p.a.cls) || p.b.cls != VERB || !p.b.tok || p.b.tok->form != Form::Continuative) return kNotMine;
    if (p.base == "する" || p.base == "できる" || p.base == "なる") return kNotMine;
    const Unit* n = p.after_b();
    // Before 、 it is the verb that links two clauses (ホンヲ ヨミ、).
    bool comma = n && n->cls == PUNCT && (n->sym == U'、' || n->sym == U'，' || n->sym == U',');
    bool ends = !n || (n->cls == PUNCT && !comma) || n->cls == CLOSE || n->cls == GAP || n->cls == BLANK;
    if (!ends && n->cls == PARTICLE && n->tok) {
        std::u32string_view s = n->tok->surface;
        ends = s == U"が" || s == U"を" || s == U"の" || s == U"は" || s == U"も" || s == U"で" || s == U"と" ||
               s == U"や";
    }
    return ends ? p.compound() : kNotMine;
}

int otherwise_apart(const Pair&) { return 1; }

struct BlankRule {
    const char* name;
    int (*decide)(const Pair& p);  // the blanks, or kNotMine
};

// The spacing table, in the order the rules are asked.
constexpr BlankRule kBlankRules[] = {
    {"blank-run-in-text", blank_run_in_text},              // two blanks of the text stay two
    {"mark-at-hand", after_mark_at_hand},                  // 。、」～ touch the word before; ― … stand apart
    {"after-mark", after_mark_before},                     // after 「 ～ nothing, after 。 two, after 、 one
    {"after-closing-mark", after_closing_mark},            // 」 then a particle touches, else a word or a sentence
    {"after-gap", after_gap},                              // a dropped sign or a ・ between katakana
    {"opening-mark", opening_mark},                        // 東京(トーキョー): a gloss touches its word
    {"foreign-phrase", foreign_phrase},                    // a phrase in foreign quotation marks stands apart
    {"blank-in-text", blank_in_text},                      // a blank in the text is kept
    {"filler-in-two", filler_in_two},                      // え + えと
    {"letter-after-katakana", letter_after_katakana},      // ビタミンC
    {"katakana-cut-up", katakana_cut_up},                  // ビュッ + フェ
    {"cut-at-sokuon-or-long-mark", cut_at_sokuon_or_long_mark},  // ホラッ, コッキリ, スゴーイ
    {"sou-of-the-look", sou_of_the_look},                  // 食べやすそう
    {"said-twice", said_twice},                            // まあまあ
    {"prefix-apart", prefix_apart},                        // キュー リクグン, シン ジコクヒョー
    {"great-after-number", great_after_number},            // ⠼4ダイ ブンメイ
    {"after-prefix", after_prefix},                        // お茶, but 約 ⠼3
    {"after-latin", after_latin},                          // letters then particles, counters, nouns
    {"katakana-no", katakana_no},                          // ヤマノ ウエ: the particle in katakana
    {"particle-attaches", particle_attaches},              // 本を
    {"auxiliary", auxiliary},                              // 行きます, but ゴザイマス, デ アル, サムク ナイ
    {"demonstrative-adverb", demonstrative_adverb},        // コノタビ, ソノクセ
    {"formal-noun", formal_noun},                          // 見る こと
    {"dependent-verb", dependent_verb},                    // 読んで いる, 読みすぎる
    {"compound-verb", compound_verb},
    {"shite-of-a-phrase", shite_of_a_phrase},              // イマニシテ, ローセズシテ
    {"nan-of-the-copula", nan_of_the_copula},              // ソーナンダッテ
    {"noun-nakute-adverb", noun_nakute_adverb},            // クマナク                      // 書き始める
    {"geographic-word", geographic_word},                  // イズ ハントー
    {"suffix-after-count", suffix_after_count},            // ⠼18サイ ミマン
    {"native-suffix-unit", native_suffix_unit},            // キューカ トドケ, but ヨテイドオリ
    {"suffix-attaches", suffix_attaches},                  // 東京都, タナカ サン
    {"number-at-hand", number_at_hand},                    // a number begins a word
    {"nan-of-a-count", nan_of_a_count},                    // イマ ナンジ: 何 before a counter
    {"letters-after-number", letters_after_number},        // ⠼3D
    {"noun-after-number", noun_after_number},              // ⠼5シュルイ
    {"noun-after-counter", noun_after_counter},            // ⠼3ニン キョーダイ by compound
    {"pronoun-after-noun", pronoun_after_noun},            // イクラ ナンデモ
    {"adverbial-noun", adverbial_noun},                    // マイニチ ベンキョー
    {"noun-after-noun", noun_after_noun},                  // compounds and names
    {"continuative-after-noun", continuative_after_noun},  // ゴマアエ
    {"otherwise-apart", otherwise_apart},                  // any other pair: two words
};

constexpr size_t kBlankRuleCount = sizeof kBlankRules / sizeof kBlankRules[0];

// Asks the rules from row I on; the table is walked at compile time, so
// that each rule is called as directly as a branch of a chain would be.
template <size_t I = 0>
int ask_rules(const Pair& p, const char** name) {
    if constexpr (I == kBlankRuleCount) {
        return 1;
    } else {
        int n = kBlankRules[I].decide(p);
        if (n != kNotMine) {
            *name = kBlankRules[I].name;
            return n;
        }
        return ask_rules<I + 1>(p, name);
    }
}

}  // namespace

void decide_blanks(const std::vector<Unit>& u, std::vector<int>& blanks, std::vector<const char*>* rules) {
    blanks.assign(u.size(), 0);
    if (rules) rules->assign(u.size(), "");
    bool word_full = false;
    size_t prev = SIZE_MAX;  // the last unit that is not a gap
    bool gap = false;
    for (size_t k = 0; k < u.size(); ++k) {
        const Unit& b = u[k];
        if (b.cls == GAP || b.cls == BLANK) {
            gap = true;
            continue;
        }
        if (prev == SIZE_MAX) {
            // The blanks that begin the line are kept.
            blanks[k] = u[0].space_before;
            if (rules && blanks[k]) (*rules)[k] = "blanks-at-line-start";
            prev = k;
            gap = false;
            word_full = b.full;
            continue;
        }
        Pair p{u, prev, u[prev], b, gap, word_full, b.tok ? b.tok->base : std::string_view()};
        const char* name = "";
        int n = ask_rules(p, &name);
        if (rules) (*rules)[k] = name;
        blanks[k] = n;
        word_full = n > 0 ? b.full : word_full || b.full;
        prev = k;
        gap = false;
    }
}

}  // namespace translate
