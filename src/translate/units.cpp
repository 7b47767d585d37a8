// Units: the tokens of a line in, units out.  Each token is offered to the
// rules of the unit table in order; the first that takes it makes its
// units (or adds it to the unit before) and may take the tokens after it
// too.  The rules live in the files of their stages.
#include "translate/units.h"

#include "translate/kana.h"
#include "translate/readings.h"

namespace translate {

namespace {

// The unit table: the rules in the order they are tried.
const UnitRule kUnitRules[] = {
    {"contextual-entry", contextual_entry},        // an exceptions entry that holds only after a noun or number
    {"historical-zu", historical_zu},              // まづ, づつ: the word of the dictionary with ず, じ
    {"word-initial-wo", word_initial_wo},          // をどり: を that begins a word is its お
    {"hiragana-pieces", hiragana_pieces},          // a hiragana word the analyser cut where no word begins
    {"small-kana-goes-on", small_kana_goes_on},    // a token that begins with a small kana joins the word before
    {"hiragana-said-twice", hiragana_said_twice},  // め + えめ + え: メエメエ
    {"particle-said-twice", particle_said_twice},  // ははは: no particle, ハ as written
    {"indefinite-number", indefinite_number},      // 数十, 何百, 十数 in kana
    {"when-pronoun", when_pronoun},                // 何時になく, いつ何時: イツ, ナンドキ
    {"conjugation-class", conjugation_class},      // 上一段: カミ⠼1ダン, the row of the kana table
    {"number", number},                            // numerals, with separators, alternatives, counters
    {"iu-stands-apart", iu_stands_apart},          // そういう: ソー イウ
    {"naku-naru-after-ku", naku_naru_after_ku},    // 食べたくなくなる: タベタク ナク ナル
    {"exceptions-entry", exceptions_entry},        // a surface of the exceptions table
    {"ten-minutes", ten_minutes},                  // 十分 before words of time
    {"month-name", month_name},                    // 四月: digits and ガツ
    {"numeral-in-word", numeral_in_word},          // 一流, 三塁打: a numeral in its number sense heads a word
    {"count-taken-for-adverb", count_taken_for_adverb},  // 一段昇る: ⠼1ダン, the analyser's adverb a count
    {"first-of-its-kind", first_of_its_kind},      // 世界一: the word ends in the digit
    {"regnal-number", regnal_number},              // チャールズ一世: ⠼1セイ
    {"counter-read-as-count", counter_read_as_count},  // ⠼3ギョーメ: 行 counting lines, not banks
    {"weekday-in-list", weekday_in_list},          // 月・水・金
    {"lone-u-lengthens", lone_u_lengthens},        // あのう: a lone う after an お-row kana is ー
    {"latin-letters", latin_letters},              // a word or a phrase of Latin letters
    {"word-after-name", word_after_name},          // 花子訳, 細川談: apart from the name
    {"one-kanji-and-suru", one_kanji_and_suru},    // 労 + せ: the verb 労する
    {"noun-and-voiced-tsuku", noun_and_voiced_tsuku},  // 勇気 + 付ける: ユーキヅケル
    {"named-mark", named_mark},                    // 〃 written by its name
    {"vowel-for-long-vowel", vowel_for_long_vowel},  // ヘリコプタア: the loanword with ー
    {"old-kana-loanword", old_kana_loanword},      // ヱルテル: ウェルテル
    {"dictionary-word", dictionary_word},          // any other word of kanji and kana
    {"long-vowel-marks", long_vowel_marks},        // ー alone
    {"marks", marks},                              // marks and the rest, one character at a time
};

}  // namespace

const char* name_of(Cls c) {
    static const char* const names[] = {
        "noun", "surname", "given-name", "person", "place", "proper", "formal-noun", "aux-stem", "suffix",
        "name-suffix", "place-suffix", "counter", "prefix", "verb", "dependent-verb", "adjective",
        "dependent-adjective", "auxiliary", "particle", "other", "number", "latin", "phrase", "open", "close",
        "punctuation", "attached-mark", "wave", "dash", "dots", "mark", "gap", "blank"};
    return names[c];
}

Cls class_of(const Token& t) {
    const WordClass& w = t.cls;
    switch (w.pos) {
    case Pos::Noun:
        if (w.kind == Kind::Proper) {
            if (w.detail == Detail::Person) return w.name == NamePart::Surname ? SURNAME : w.name == NamePart::Given ? GIVEN : PERSON;
            return w.detail == Detail::Place ? PLACE : PROPER;
        }
        if (w.kind == Kind::Dependent) {
            if (w.detail == Detail::AuxStem || w.detail == Detail::AdjStem) return AUXSTEM;
            return t.surface == U"の" || t.surface == U"ん" ? AUXSTEM : FORMAL;
        }
        if (w.kind == Kind::Suffix) {
            if (w.detail == Detail::Person) return NAME_SUFFIX;
            if (w.detail == Detail::Place) return PLACE_SUFFIX;
            if (w.detail == Detail::Counter) return COUNTER;
            return w.detail == Detail::AuxStem || w.detail == Detail::Special ? AUXSTEM : SUFFIX;
        }
        return w.kind == Kind::Special ? AUXSTEM : NOUN;
    case Pos::Prefix: return PREFIX;
    case Pos::Verb: return w.kind == Kind::Dependent ? VERB_DEP : w.kind == Kind::Suffix ? AUX : VERB;
    case Pos::Adjective: return w.kind == Kind::Dependent ? ADJ_DEP : w.kind == Kind::Suffix ? AUX : ADJ;
    case Pos::AuxVerb: return AUX;
    case Pos::Particle: return PARTICLE;
    default: return OTHER;
    }
}

Piece kana_piece(std::u32string text, size_t src) {
    Piece p;
    p.kind = Piece::Kana;
    p.text = std::move(text);
    p.src = src;
    return p;
}

Piece number_piece(std::u32string digits, size_t src) {
    Piece p = kana_piece(std::move(digits), src);
    p.kind = Piece::Number;
    return p;
}

Unit unit_of(Cls cls, const Token& t) {
    Unit u;
    u.cls = cls;
    u.begin = t.begin;
    u.space_before = t.space_before;
    return u;
}

void fill_size(Unit& u, std::u32string_view surface) {
    u.mora = 0;
    for (const Piece& p : u.pieces) u.mora += mora_of(p.text);
    bool two_kanji = surface.size() == 2 && is_kanji(surface[0]) && is_kanji(surface[1]);
    u.full = u.mora >= 3 || (two_kanji && u.mora == 2);
}

void add_reading(Unit& u, std::u32string_view reading, size_t src) {
    size_t i = 0;
    int blanks = 0;
    while (i <= reading.size()) {
        size_t j = reading.find(U' ', i);
        if (j == std::u32string_view::npos) j = reading.size();
        if (j > i) {
            Piece p = kana_piece(std::u32string(reading.substr(i, j - i)), src);
            p.blanks_before = blanks;
            u.pieces.push_back(std::move(p));
            blanks = 0;
        }
        if (j < reading.size()) blanks = 1;
        i = j + 1;
    }
}

Piece* UnitContext::last_kana() {
    if (out.empty() || out.back().pieces.empty() || out.back().pieces.back().kind != Piece::Kana) return nullptr;
    return &out.back().pieces.back();
}

void word_unit(UnitContext& c, const Token& t) {
    Unit u = unit_of(class_of(t), t);
    u.tok = &t;
    std::u32string r;
    if (t.entry >= 0) {
        r = c.exceptions[t.entry].reading;
    } else {
        r = braille_reading(t);
        if (r.empty()) {
            guess_unit(c, t, t.surface, t.begin);
            c.out.back().cls = u.cls == OTHER ? NOUN : u.cls;
            return;
        }
        adjust_word_reading(c, t, u.cls, r);
    }
    if (t.entry < 0 && all_of(t.surface, is_kana) && r.size() == t.surface.size() && r.find(U' ') == std::u32string::npos) {
        Piece p = kana_piece(std::move(r), t.begin);
        p.per_char = true;
        u.pieces.push_back(std::move(p));
    } else if (!r.empty() && r.find(U' ') == std::u32string::npos) {
        u.pieces.push_back(kana_piece(std::move(r), t.begin));
    } else {
        add_reading(u, r, t.begin);
    }
    fill_size(u, t.surface);
    c.out.push_back(std::move(u));
}

namespace {

// The reading a 々 at the start of a word repeats: that of the kanji
// before it (the unit before when it is that kanji alone), over a run of
// 々 (複々々線).
std::u32string repeated_reading(UnitContext& c, size_t at) {
    const std::u32string& text = c.a.text.chars;
    while (at > 0 && is_repeat_mark(text[at - 1])) --at;
    if (at == 0 || !is_kanji(text[at - 1])) return {};
    const Unit* p = c.last();
    if (p && p->tok && p->tok->surface.size() == 1 && p->tok->begin + 1 == at && !p->pieces.empty() &&
        p->pieces.back().kind == Piece::Kana)
        return p->pieces.back().text;
    return c.lexicon.char_reading(text[at - 1]);
}

}  // namespace

void guess_unit(UnitContext& c, const Token& t, std::u32string_view s, size_t begin) {
    Unit u;
    u.cls = NOUN;
    u.tok = &t;
    u.begin = begin;
    u.space_before = t.space_before;
    std::u32string reading, prev;
    bool masked = false, kanji = false;
    for (char32_t ch : s) {
        std::u32string r;
        if (is_repeat_mark(ch)) r = prev.empty() && reading.empty() ? repeated_reading(c, begin) : prev;
        else if (is_kana(ch)) r = katakana_of(std::u32string(1, ch));
        else if (is_kanji(ch)) r = c.lexicon.char_reading(ch);
        if (r.empty()) {
            r = std::u32string(1, kBad);
            masked = true;
        }
        reading += r;
        prev = r;
        kanji = kanji || is_kanji(ch);
    }
    u.mora = mora_of(reading);
    u.full = u.mora >= 3 || (s.size() == 2 && u.mora == 2);
    if (kanji || masked) {
        // Read by guess: listed for the transcriber.
        Guess g;
        for (char32_t ch : s) append_utf8(g.word, ch);
        std::u32string shown;
        for (char32_t ch : reading) shown.push_back(ch == kBad ? U'?' : ch);
        g.reading = masked && shown.find_first_not_of(U'?') == std::u32string::npos ? "" : utf8(shown);
        g.offset = c.a.text.src[begin];
        c.guesses.push_back(std::move(g));
    }
    u.pieces.push_back(kana_piece(std::move(reading), begin));
    c.out.push_back(std::move(u));
}

void build_units(UnitContext& c) {
    c.out.clear();
    c.count = c.a.tokens.size();
    for (c.i = 0; c.i < c.n(); ++c.i) {
        c.cur = &c.a.tokens[c.i];
        size_t first = c.out.size();
        for (const UnitRule& rule : kUnitRules) {
            if (!rule.apply(c)) continue;
            for (size_t k = first; k < c.out.size(); ++k) c.out[k].rule = rule.name;
            break;
        }
    }
    mark_sentence_ends(c.out);
}

}  // namespace translate
