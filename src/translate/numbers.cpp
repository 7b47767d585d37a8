// Numbers: numeral tokens in, number units out: digits with the numeric
// indicator, 万 億 兆 as kana, days of the month and counts of people in
// their native readings, months with ガツ, and the counters after a number
// with the sound the number gives them.
#include "translate/numbers.h"

#include <algorithm>

#include "translate/kana.h"
#include "translate/readings.h"
#include "translate/text.h"
#include "translate/units.h"
#include "translate/words.h"

namespace translate {

std::vector<Group> numeral_groups(std::u32string_view s) {
    bool positional = false;
    for (char32_t c : s)
        if (is_small_multiplier(c) || is_large_multiplier(c)) positional = true;
    std::vector<Group> out;
    if (!positional) {
        Group g;
        for (char32_t c : s) g.digits.push_back(is_digit(c) ? static_cast<char>(c) : static_cast<char>('0' + kanji_digit(c)));
        out.push_back(g);
        return out;
    }
    unsigned long long small = 0, digit = 0;
    bool have_digit = false;
    auto flush_small = [&](std::u32string unit) {
        unsigned long long v = small + (have_digit ? digit : 0);
        if (v == 0 && !unit.empty()) v = 1;
        if (v != 0 || unit.empty()) out.push_back({std::to_string(v), std::move(unit)});
        small = digit = 0;
        have_digit = false;
    };
    for (char32_t c : s) {
        int d = is_digit(c) ? static_cast<int>(c - U'0') : kanji_digit(c);
        if (d >= 0) {
            digit = have_digit ? digit * 10 + static_cast<unsigned>(d) : static_cast<unsigned>(d);
            have_digit = true;
            if (digit > 100000000ULL) digit = 100000000ULL;
        } else if (is_small_multiplier(c)) {
            unsigned long long m = c == U'十' ? 10 : c == U'百' ? 100 : 1000;
            small += (have_digit ? digit : 1) * m;
            digit = 0;
            have_digit = false;
        } else {
            flush_small(c == U'万' ? U"マン" : c == U'億' ? U"オク" : U"チョー");
        }
    }
    if (small != 0 || have_digit || out.empty()) flush_small(U"");
    return out;
}

namespace {

bool token_is_numeral(const Token& t) {
    if (t.entry >= 0) return false;
    if (all_of(t.surface, is_digit)) return true;
    // A name written only in numerals (九十九 as a surname) is far rarer
    // than the number.
    return (t.kind() == Kind::Numeral || (t.kind() == Kind::Proper && t.surface.size() >= 2)) &&
           all_of(t.surface, is_numeral_char);
}

bool kanji_numeral(const Token& a) {
    return a.entry < 0 && a.kind() == Kind::Numeral &&
           all_of(a.surface, [](char32_t c) { return is_numeral_char(c) && !is_digit(c); });
}

Unit number_unit(const Token& t, std::u32string digits) {
    Unit u = unit_of(NUMBER, t);
    u.pieces.push_back(number_piece(std::move(digits), t.begin));
    u.mora = 3;
    u.full = true;
    return u;
}

// A word in kana that the numbers' rules read: a unit of its own in
// compounds, its morae those of its last word.
Unit& push_kana_word(UnitContext& c, const Token& t, std::u32string_view reading) {
    Unit u = unit_of(NOUN, t);
    add_reading(u, reading, t.begin);
    u.mora = mora_of(u.pieces.back().text);
    u.full = true;
    c.out.push_back(std::move(u));
    return c.out.back();
}

// A number of numeral tokens and what is known of it.
struct Number {
    std::vector<std::u32string> alternatives{1};  // 二、三: each said apart
    bool plain_digits = true;
    size_t next = 0;                // the token after it
    const Token* counter = nullptr;  // that token, when it touches the number
    bool single = false;            // one number, no separators or decimal point
    std::vector<Group> groups;      // of the single number
    bool one_group() const { return single && groups.size() == 1 && groups[0].unit.empty(); }
};

// The numeral tokens from c.i on, with the separators (, before three
// digits), decimal points and the 、 or ・ of alternatives between them.
Number collect_number(UnitContext& c) {
    Number num;
    std::u32string* cur = &num.alternatives.back();
    const std::vector<Token>& tk = c.tk();
    size_t j = c.i;
    while (j < c.n()) {
        const Token& a = tk[j];
        if (token_is_numeral(a) && (j == c.i || !a.space_before)) {
            *cur += a.surface;
            if (!all_of(a.surface, is_digit)) num.plain_digits = false;
            ++j;
            continue;
        }
        if (j + 1 >= c.n() || a.space_before || tk[j + 1].space_before || !token_is_numeral(tk[j + 1]) ||
            a.surface.size() != 1 || cur->empty())
            break;
        char32_t ch = a.surface[0];
        bool digits_before = is_digit(cur->back());
        bool digits_after = all_of(tk[j + 1].surface, is_digit);
        // A comma between numbers is written inside the number (1,000;
        // 一，二 as ⠼1,2), like the separator of thousands.
        if (ch == U',') {
            *cur += U',';
        } else if (ch == U'.' && digits_before && digits_after) {
            *cur += U'.';
        } else if (ch == U'、' || ch == U'・') {
            num.alternatives.emplace_back();
            cur = &num.alternatives.back();
        } else {
            break;
        }
        ++j;
    }
    num.next = j;
    num.counter = j < c.n() && !tk[j].space_before ? &tk[j] : nullptr;
    num.single = num.alternatives.size() == 1 && num.alternatives[0].find_first_of(U",.") == std::u32string::npos;
    if (num.single) num.groups = numeral_groups(num.alternatives[0]);
    return num;
}

// Days of the month: native readings (1-10, 20), 14 and 24 with カ.
bool day_of_month(UnitContext& c, const Number& num) {
    const Token* counter = num.counter;
    if (!num.one_group() || !counter || counter->entry >= 0 || (counter->surface != U"日" && counter->surface != U"日間"))
        return false;
    static const WordList& days = word_list("day-readings");
    const Token& t = c.t();
    const std::string& d = num.groups[0].digits;
    std::u32string kana = days.field(u32(d), 1);
    bool span = counter->surface == U"日間";
    const Token* after = c.touching_after(num.next);
    // Not in 一日目, 一日中: counts of days there (ツイタチ is only the
    // date; 三日目 is ミッカメ).
    bool suffixed = after && (class_of(*after) == SUFFIX || class_of(*after) == COUNTER);
    if (suffixed && d == "1") kana.clear();
    // Nor after a word of a whole span (丸1日, 満1日): a day counted.
    static const WordList& spans = word_list("whole-span-before-day");
    if (d == "1" && c.i > 0 && !t.space_before && spans.contains(c.tk()[c.i - 1].surface)) kana.clear();
    // Not before a count (1日3回): a rate per day.
    if (after && token_is_numeral(*after)) kana.clear();
    // The end of a range (3～5日) is counted like its start.
    if (!c.out.empty() && c.out.back().cls == WAVE) kana.clear();
    if (!kana.empty() && !(span && d == "1")) {
        push_kana_word(c, t, kana + (span ? U"カン" : U""));
        c.i = num.next;
        return true;
    }
    if (d != "14" && d != "24") return false;
    Unit u = unit_of(NUMBER, t);
    u.pieces.push_back(number_piece(u32(d), t.begin));
    u.pieces.push_back(kana_piece(span ? U"カカン" : U"カ", counter->begin));
    u.mora = 3;
    u.full = true;
    c.out.push_back(std::move(u));
    c.i = num.next;
    return true;
}

// 一人 and 二人 are read ヒトリ and フタリ; not 一人前 (イチニンマエ).
bool people_count(UnitContext& c, const Number& num) {
    static const WordList& counts = word_list("people-counts");
    const Token* counter = num.counter;
    const std::vector<std::u32string>* count = num.one_group() && !num.plain_digits ? counts.find(num.alternatives[0]) : nullptr;
    if (!count || !counter || counter->entry >= 0 || counter->surface[0] != U'人' || counter->surface == U"人前")
        return false;
    std::u32string cr = braille_reading(*counter);
    if (cr.size() < 2 || cr.compare(0, 2, U"ニン") != 0) return false;
    push_kana_word(c, c.t(), (*count)[1] + cr.substr(2));
    c.i = num.next;
    return true;
}

// The number itself, group by group; alternatives as one number with the
// numeric indicator between them.
void number_units(UnitContext& c, const Number& num) {
    const Token& t = c.t();
    if (num.single) {
        for (size_t g = 0; g < num.groups.size(); ++g) {
            Unit u = number_unit(t, u32(num.groups[g].digits));
            if (g > 0) u.space_before = false;
            if (!num.groups[g].unit.empty()) u.pieces.push_back(kana_piece(num.groups[g].unit, t.begin));
            c.out.push_back(std::move(u));
        }
        return;
    }
    std::u32string all;
    for (size_t a = 0; a < num.alternatives.size(); ++a) {
        if (a > 0) all += U'#';
        const std::u32string& alt = num.alternatives[a];
        if (all_of(alt, [](char32_t ch) { return is_digit(ch) || ch == U',' || ch == U'.'; })) {
            all += alt;
        } else {
            // Kanji numerals between the separators, each by its value.
            for (size_t k = 0; k <= alt.size();) {
                size_t e = alt.find_first_of(U",.", k);
                if (e == std::u32string::npos) e = alt.size();
                for (const Group& g : numeral_groups(std::u32string_view(alt).substr(k, e - k))) all += u32(g.digits);
                if (e < alt.size()) all += alt[e];
                k = e + 1;
            }
        }
    }
    c.out.push_back(number_unit(t, all));
}

// Whether `changed` is `plain` with its first kana voiced or made
// semi-voiced (ホン ボン ポン), or the same.
bool changed_sound_of(std::u32string_view changed, std::u32string_view plain) {
    if (changed.empty() || plain.empty() || changed.substr(1) != plain.substr(1)) return false;
    char32_t a = changed[0], b = plain[0];
    static const std::u32string_view h_row = U"ハヒフヘホ";
    return a == b || a == b + 1 || (a == b + 2 && h_row.find(b) != std::u32string_view::npos);
}

// The reading a counter (`counter`, read `plain` alone) takes after the
// digits `last`, "" for `plain`.
std::u32string counter_sound(const std::string& last, std::u32string_view counter, std::u32string_view plain) {
    static const WordList& sounds = word_list("counter-sounds");
    const std::vector<std::u32string>* cs = sounds.find(counter);
    if (!cs || last.empty()) return {};
    const std::u32string &p_form = (*cs)[1], &after3 = (*cs)[2], &after4 = (*cs)[3];
    char d = last.back();
    bool thousands = last.size() >= 4 && last.compare(last.size() - 3, 3, "000") == 0;
    std::u32string r;
    if (thousands) r = after3;
    else if ((d == '1' || d == '6' || d == '8' || d == '0') && !p_form.empty()) r = p_form;
    else if (d == '3') r = after3;
    else if (d == '4' && !after4.empty()) r = after4;
    // Only the counter's own reading changes (間 ケン to ゲン, not 間 カン).
    return !changed_sound_of(r, plain) ? std::u32string() : r;
}

// Whether the line counts in an old unit that 分 divides into tenths: 寸
// and 尺 of length, 匁 of weight, 厘 (a tenth of 分), as a counter or at the
// end of a word that begins with a numeral (一寸).
bool old_unit_on_line(UnitContext& c) {
    static const std::u32string_view units = U"寸尺匁厘";
    for (const Token& t : c.tk()) {
        std::u32string_view s = t.surface;
        if (s.empty() || units.find(s.back()) == std::u32string_view::npos) continue;
        if (s.size() == 1 ? class_of(t) == COUNTER : all_of(s.substr(0, s.size() - 1), is_numeral_char)) return true;
    }
    return false;
}

// The reading a counter takes after the number said last: the last
// alternative, the last digit, or thousands (センボン).  "" for the
// dictionary's.
std::u32string counter_reading(UnitContext& c, const Number& num) {
    const Token* counter = num.counter;
    if (counter->surface == U"月") return U"ガツ";
    // A fraction: 3分の1 is ⠼3ブンノ ⠼1.
    if (counter->surface == U"分" && num.next + 2 < c.n() && c.tk()[num.next + 1].surface == U"の" &&
        token_is_numeral(c.tk()[num.next + 2]))
        return U"ブン";
    // 分 as a tenth (ブ): after 割 (3割5分), beside the old units it
    // divides (寸 and 尺, 匁, 厘: 三寸五分, 一寸の虫にも五分の魂), and before
    // the words that it divides (4分音符, 5分袖).
    const bool of = counter->surface == U"分の";  // the analyser's 分の
    if (counter->surface == U"分" || of) {
        static const WordList& tenths = word_list("bu-before");
        const Token* after = c.touching_after(num.next);
        if (of && after && token_is_numeral(*after)) return U"ブンノ";
        if ((c.i > 0 && c.tk()[c.i - 1].surface == U"割") || old_unit_on_line(c) ||
            (!of && after && tenths.contains(after->surface)))
            return of ? U"ブノ" : U"ブ";
    }
    std::string last;
    if (num.single) {
        if (num.groups.back().unit.empty()) last = num.groups.back().digits;
    } else if (all_of(num.alternatives.back(), is_digit)) {
        last = utf8(num.alternatives.back());
    } else if (!num.alternatives.back().empty()) {
        last = numeral_groups(num.alternatives.back()).back().digits;
    }
    // Otherwise the analyser's 分の (its reading is the fraction's, ブンノ)
    // is minutes and の: ⠼5フンノ, ⠼3プンノ.
    if (of) {
        const std::u32string minutes = counter_sound(last, U"分", U"フン");
        return (minutes.empty() ? std::u32string(U"フン") : minutes) + U"ノ";
    }
    return counter_sound(last, counter->surface, braille_reading(*counter));
}


}  // namespace

// Indefinite numbers (数十, 何百, 十数) are read in kana.
bool indefinite_number(UnitContext& c) {
    const std::vector<Token>& tk = c.tk();
    const Token& t = c.t();
    const size_t i = c.i, n = c.n();
    bool vague_start = t.surface.size() == 1 && (t.surface[0] == U'数' || t.surface[0] == U'何') && i + 1 < n && kanji_numeral(tk[i + 1]) &&
                       !tk[i + 1].space_before;
    bool vague_end = false;
    if (kanji_numeral(t)) {
        size_t j = i;
        while (j < n && kanji_numeral(tk[j]) && (j == i || !tk[j].space_before)) ++j;
        vague_end = j < n && tk[j].surface == U"数" && !tk[j].space_before;
    }
    if (!vague_start && !vague_end) return false;
    std::u32string numeral;
    size_t end = i;
    for (; !vague_start && tk[end].surface != U"数"; ++end) numeral += tk[end].surface;
    std::vector<Group> groups = numeral_groups(numeral);
    if (!vague_start && groups.size() == 1 && groups[0].unit.empty()) {
        // The number first (十数, 二十数): its digits, then 数 in kana
        // (⠼10スーニン).
        size_t j = end;
        Unit u = number_unit(t, u32(groups[0].digits));
        u.pieces.push_back(kana_piece(braille_reading(tk[j]), tk[j].begin));
        c.out.push_back(std::move(u));
        c.i = j;
        return true;
    }
    static const WordList& after_nan = word_list("after-nan");
    Unit u = unit_of(NOUN, t);
    u.tok = &t;
    std::u32string r;
    size_t j = i;
    bool nan_before = false;
    while (j < n && (j == i || !tk[j].space_before) &&
           (kanji_numeral(tk[j]) || tk[j].surface == U"数" || (j == i && tk[j].surface == U"何"))) {
        std::u32string part = braille_reading(tk[j]);
        if (tk[j].surface == U"何") part = U"ナン";
        // 何百 ナンビャク, 何千 ナンゼン.
        if (nan_before && after_nan.contains(tk[j].surface)) part = after_nan.field(tk[j].surface, 1);
        nan_before = tk[j].surface == U"何";
        r += part;
        ++j;
    }
    add_reading(u, r, t.begin);
    u.mora = mora_of(r);
    u.full = true;
    c.out.push_back(std::move(u));
    c.i = j - 1;
    return true;
}

// 何時 where what follows shows the pronoun いつ, not the hour the
// analyser takes it for (何 + 時, ナンジ): before に and the adjective ない
// (何時になく, 何時にもなく: イツニ ナク), and 何時 said twice or after いつ,
// "at any moment" (何時何時, いつ何時: イツ ナンドキ).
namespace {

// The tokens of a 何時 at k: 1 for the word, 2 for 何 + 時, 0 for none.
size_t when_at(const UnitContext& c, size_t k) {
    const Token* a = c.at(k);
    if (!a || a->entry >= 0) return 0;
    if (a->surface == U"何時") return 1;
    const Token* b = c.touching_after(k);
    return a->surface == U"何" && b && b->entry < 0 && b->surface == U"時" ? 2 : 0;
}

bool before_nai(const UnitContext& c, size_t k) {
    const Token* t = c.touching_after(k);
    if (!t || t->surface != U"に" || t->pos() != Pos::Particle) return false;
    const Token* u = c.touching_after(k + 1);
    if (u && u->surface == U"も" && u->pos() == Pos::Particle) u = c.touching_after(k + 2);
    return u && u->pos() == Pos::Adjective && u->base == "ない";
}

}  // namespace

bool when_pronoun(UnitContext& c) {
    const size_t len = when_at(c, c.i);
    if (len == 0) return false;
    const Token& t = c.t();
    const size_t last = c.i + len - 1;
    std::u32string r;
    size_t end = last;
    const Token* before = c.i > 0 ? &c.tk()[c.i - 1] : nullptr;
    const Token* first = &t;
    if (before && before->entry < 0 && before->surface == U"いつ" && !t.space_before && !c.out.empty() &&
        c.out.back().tok == before) {
        // いつ and 何時 one phrase of two words.
        c.out.pop_back();
        first = before;
        r = U"イツ ナンドキ";
    } else if (size_t again = !c.touching_after(last) ? 0 : when_at(c, last + 1)) {
        r = U"イツ ナンドキ";
        end = last + again;
    } else if (before_nai(c, last)) {
        r = U"イツ";
    } else {
        return false;
    }
    push_kana_word(c, *first, r).tok = first;
    c.i = end;
    return true;
}

// Numbers: numeral tokens with the separators, decimal points and
// alternatives between them, and the counter after them.
// A name in numerals that the dictionary gives as a given name right after
// a surname (直木三十五) is the name, read as the dictionary reads it: a
// proper noun keeps its reading, like 三郎.
bool given_name_after_surname(UnitContext& c) {
    const Token& t = c.t();
    return t.kind() == Kind::Proper && t.cls.name == NamePart::Given && c.i > 0 &&
           c.tk()[c.i - 1].cls.name == NamePart::Surname && c.tk()[c.i - 1].entry < 0;
}

// 万, 億 and 兆 with no numeral before them count nothing (億万長者, 万葉):
// read as the dictionary reads them.
bool bare_myriad(UnitContext& c) {
    char32_t first = c.t().surface[0];
    return first == U'万' || first == U'億' || first == U'兆';
}

// A one-kanji numeral the dictionary cut from the word it heads, where it
// and the next word's first kanji make a word whose number sense is gone
// (一 + 生涯 of 一生涯, as 一生): one word in kana, a final チ or ツ closing
// to ッ before a voiceless sound (イッショーガイ), ハ-row kana after it
// becoming パ-row.
// So is 一 right before a word of time of two kanji or more that the
// dictionary marks as used adverbially (一 + 刹那, 一 + 瞬間): "a moment", no
// count (イッセツナ); counters of time (年, 週間) are counters, not this.
bool numeral_sense_lost_across(UnitContext& c) {
    static const WordList& lost = word_list("numeral-sense-lost");
    const Token& t = c.t();
    const Token* next = c.at(c.i + 1);
    if (t.surface.size() != 1 || !next || next->space_before || next->entry >= 0 || next->pos() != Pos::Noun ||
        next->kind() == Kind::Suffix || next->kind() == Kind::Numeral || next->surface.empty() ||
        !is_kanji(next->surface[0]))
        return false;
    const bool a_while = t.surface[0] == U'一' && next->kind() == Kind::Adverbial && next->surface.size() >= 2 &&
                         all_of(next->surface, is_kanji) && class_of(*next) != COUNTER;
    if (!a_while && !lost.contains(std::u32string{t.surface[0], next->surface[0]})) return false;
    std::u32string a = braille_reading(t), b = braille_reading(*next);
    if (a.empty() || b.empty()) return false;
    static const std::u32string_view voiceless = U"カキクケコサシスセソタチツテトパピプペポ";
    static const std::u32string_view h_row = U"ハヒフヘホ";
    bool closes = (a.back() == U'チ' || a.back() == U'ツ') &&
                  (voiceless.find(b[0]) != std::u32string_view::npos || h_row.find(b[0]) != std::u32string_view::npos);
    if (closes) {
        a.back() = U'ッ';
        if (h_row.find(b[0]) != std::u32string_view::npos) b[0] = static_cast<char32_t>(b[0] + 2);
    }
    push_kana_word(c, t, a + b);
    c.i += 1;
    return true;
}

// A one-kanji numeral the words' dictionary cut from the one kanji after
// it, which it does not take for a counter (一 + 塊, 一 + 隊, 百 + 家, 三 +
// 毛), where the reading dictionary holds the two as one common noun (一塊
// イッカイ, 一隊 イッタイ, 百家 ヒャッカ, 三毛 ミケ): the numeral there heads
// a word of its own and counts nothing the text goes on to name; the word
// is kana, read as the reading dictionary reads it.  Names (一条, 一葉)
// and counts (一匹, 一冊, 一審: cut by both) stay numbers.
bool numeral_heads_reading_word(UnitContext& c) {
    const Token& t = c.t();
    const Token* next = c.touching_after(c.i);
    if (t.surface.size() != 1 || !kanji_numeral(t) || !next || next->entry >= 0 || next->surface.size() != 1 ||
        !is_kanji(next->surface[0]) || is_numeral_char(next->surface[0]))
        return false;
    const std::u32string s = std::u32string(t.surface) + std::u32string(next->surface);
    Token w;
    if (!c.lexicon.reading_word(s, w) || w.unknown || w.pos() != Pos::Noun || w.kind() != Kind::Common ||
        w.reading.empty())
        return false;
    // 一 of "a, one whole" and 百 千 万 of "many", or a native word (三毛
    // ミケ, 八手 ヤツデ); other numerals in a Sino-Japanese word count
    // (十傑, 四駆: ⠼10ケツ, ⠼4ク).
    if (std::u32string_view(U"一百千万").find(t.surface[0]) == std::u32string_view::npos && w.origin != Origin::Native)
        return false;
    std::u32string r = braille_reading(w);
    if (r.empty()) return false;
    push_kana_word(c, t, r);
    c.i += 1;
    return true;
}

// The names of the conjugation classes (上一段, 下一段, 上二段, 下二段):
// 上 and 下 right before 一 or 二 and the counter 段 are the upper and
// lower rows of the kana table, カミ and シモ, and head the term
// (カミ⠼1ダン).  Not after の (棚の上二段, the upper shelves) nor before 目
// (上一段目).
bool conjugation_class(UnitContext& c) {
    const Token& t = c.t();
    if (t.entry >= 0 || (t.surface != U"上" && t.surface != U"下")) return false;
    const Token* num = c.touching_after(c.i);
    if (!num || num->entry >= 0 || num->surface.empty() || (num->surface[0] != U'一' && num->surface[0] != U'二')) return false;
    size_t last = c.i + 1;
    if (num->surface.size() == 1) {
        const Token* counter = c.touching_after(last);
        if (!counter || counter->entry >= 0 || counter->surface != U"段") return false;
        ++last;
    } else if (num->surface.substr(1) != U"段") {
        return false;
    }
    const Token* after = c.touching_after(last);
    if (after && after->surface[0] == U'目') return false;
    if (c.i > 0 && !t.space_before && c.tk()[c.i - 1].surface == U"の") return false;
    Unit u = unit_of(PREFIX, t);
    u.tok = &t;
    u.pieces.push_back(kana_piece(t.surface == U"上" ? U"カミ" : U"シモ", t.begin));
    u.mora = 2;
    u.full = false;
    c.out.push_back(std::move(u));
    return true;
}

// Whether a word names a field that a lone 一 after it is the first of:
// a place (関東, 東京, 九州), or a word of extent, whose last kanji is 内,
// 界, 域 or 圏 (県内, 業界, 地域, 首都圏) or whose first is 全 (全国, 全校).
bool names_a_field(const Unit& u, std::u32string_view s) {
    if (u.cls == PLACE) return true;
    if (!all_of(s, is_kanji) || std::any_of(s.begin(), s.end(), is_numeral_char)) return false;
    return std::u32string_view(U"内界域圏").find(s.back()) != std::u32string_view::npos || s.front() == U'全';
}

// A lone 一 that the analyser cut from the word before it, a place or a
// field of two characters or more (県内 + 一, 関東 + 一), and that counts
// nothing after it: the first of that field, joined to it as the
// dictionary's 世界一 is (ケンナイ⠼1).  After another noun it is the first
// only where an adjective or the copula follows (宇宙一美しい, クラス一だ);
// before a particle it is mostly the number of a label (問題一の答え,
// ステップ一では, 資料一を参照).  Before a counter, a suffix, a noun or
// another number it counts (学年一位, 一、二, 永田町一の七).
bool first_in_field(UnitContext& c) {
    const Token& t = c.t();
    if (t.surface != U"一" || t.space_before || c.i == 0 || c.out.empty()) return false;
    const Token& before = c.tk()[c.i - 1];
    Unit& last = c.out.back();
    if (last.tok != &before || (last.cls != NOUN && last.cls != PLACE) ||
        before.surface.size() < 2 || !(all_of(before.surface, is_kanji) || all_of(before.surface, is_kata)) ||
        (last.cls != PLACE && std::any_of(before.surface.begin(), before.surface.end(), is_numeral_char)) ||
        last.pieces.empty() || last.pieces.back().kind != Piece::Kana)
        return false;
    const Token* after = c.touching_after(c.i);
    if (after) {
        Cls k = class_of(*after);
        if (token_is_numeral(*after) || k == COUNTER || k == SUFFIX || k == NOUN || k == PLACE || k == PROPER ||
            after->surface == U"、" || after->surface == U"・")
            return false;
        // Nor in an address (永田町一の七: the block and the lot).
        const Token* then = c.touching_after(c.i + 1);
        if (after->surface == U"の" && then && token_is_numeral(*then)) return false;
    }
    const bool most = after && (after->pos() == Pos::Adjective ||
                                (after->pos() == Pos::AuxVerb && (after->base == "だ" || after->base == "です")));
    if (!most && !names_a_field(last, before.surface)) return false;
    last.pieces.push_back(number_piece(U"1", t.begin));
    return true;
}

// The court ranks (正一位 ショー⠼1イ, 従五位 ジュ⠼5イ): 正 and 従 right
// before the numeral of a rank and 位 are read ショー and ジュ and join it.
void court_rank(UnitContext& c) {
    const Token& t = c.t();
    const Token* next = c.at(c.i + 1);
    if (c.out.empty() || c.i == 0 || t.space_before || t.surface.size() != 1 ||
        std::u32string_view(U"一二三四五六七八").find(t.surface[0]) == std::u32string_view::npos || !next ||
        next->space_before || next->surface != U"位")
        return;
    Unit& before = c.out.back();
    if (before.tok != &c.tk()[c.i - 1] || before.pieces.size() != 1) return;
    const std::u32string_view s = before.tok->surface;
    if (s != U"正" && s != U"従") return;
    before.pieces.front() = kana_piece(s == U"正" ? U"ショー" : U"ジュ", before.begin);
    before.cls = PREFIX;
    before.mora = s == U"正" ? 3 : 1;
    before.full = false;
}

bool number(UnitContext& c) {
    if (!token_is_numeral(c.t()) || given_name_after_surname(c) || bare_myriad(c)) return false;
    if (numeral_sense_lost_across(c) || numeral_heads_reading_word(c) || first_in_field(c)) return true;
    court_rank(c);
    Number num = collect_number(c);
    if (day_of_month(c, num) || people_count(c, num)) return true;
    number_units(c, num);
    // The counter after it: 月 is ガツ, and some change their first sound.
    const Token* counter = num.counter;
    if (counter && counter->entry < 0 && (class_of(*counter) == COUNTER || counter->surface == U"月")) {
        std::u32string r = counter_reading(c, num);
        if (!r.empty()) {
            // The analyser's 分の other than a fraction's: the counter and
            // the particle の, a word apart after it (⠼3ブノ クギ).
            const bool particle = counter->surface == U"分の" && r != U"ブンノ";
            if (particle) r.pop_back();
            Unit u;
            u.cls = COUNTER;
            u.tok = counter;
            u.begin = counter->begin;
            add_reading(u, r, counter->begin);
            fill_size(u, counter->surface.substr(0, particle ? 1 : counter->surface.size()));
            c.out.push_back(std::move(u));
            if (particle) {
                Unit no = unit_of(PARTICLE, *counter);
                no.tok = counter;
                no.begin = counter->begin + 1;
                no.space_before = false;
                no.pieces.push_back(kana_piece(U"ノ", no.begin));
                fill_size(no, U"の");
                c.out.push_back(std::move(no));
            }
            c.i = num.next;
            return true;
        }
    }
    c.i = num.next - 1;
    return true;
}

// 十分 is ten minutes, not "enough", before words of time (十分後,
// 十分かかる) and after an hour (3時十分).
bool ten_minutes(UnitContext& c) {
    const Token& t = c.t();
    if (t.surface.size() != 2 || t.surface != U"十分" || t.entry >= 0) return false;
    static const WordList& time_words = word_list("ten-minutes-before");
    static const WordList& time_verbs = word_list("ten-minutes-before-verb");
    bool minutes = !c.out.empty() && c.out.back().cls == COUNTER && c.out.back().tok && c.out.back().tok->surface == U"時";
    if (const Token* nx = c.touching_after(c.i))
        minutes = minutes || time_words.contains(nx->surface) || time_verbs.contains_utf8(nx->base);
    if (!minutes) return false;
    Unit u = unit_of(NUMBER, t);
    u.pieces.push_back(number_piece(U"10", t.begin));
    u.pieces.push_back(kana_piece(U"プン", t.begin + 1));
    u.mora = 3;
    u.full = true;
    c.out.push_back(std::move(u));
    return true;
}

// The length of the numeral's reading at the start of `r` (イチ, イッ of
// 一), 0 when the reading does not begin with one of them.
size_t numeral_reading_at(char32_t numeral, std::u32string_view r) {
    static const WordList& readings = word_list("numeral-readings");
    const std::vector<std::u32string>* e = readings.find(std::u32string(1, numeral));
    if (!e) return 0;
    for (size_t k = 1; k < e->size(); ++k)
        if (r.size() > (*e)[k].size() && r.compare(0, (*e)[k].size(), (*e)[k]) == 0) return (*e)[k].size();
    return 0;
}

bool word_numeral(char32_t c) { return (kanji_digit(c) >= 1 || c == U'十'); }
std::u32string digits_of(char32_t numeral) { return u32(std::to_string(numeral == U'十' ? 10 : kanji_digit(numeral))); }

// The reading `r` cut at the numerals that begin its parts (the surface
// positions `starts`): for each part its digits and the rest of its
// reading.  Empty when the reading does not go with the numerals.
std::vector<std::pair<std::u32string, std::u32string>> numeral_parts(std::u32string_view s, const std::vector<size_t>& starts,
                                                                     std::u32string_view r) {
    std::vector<std::pair<std::u32string, std::u32string>> parts;
    size_t rpos = 0;
    for (size_t p = 0; p < starts.size(); ++p) {
        size_t len = numeral_reading_at(s[starts[p]], r.substr(rpos));
        if (len == 0) return {};
        rpos += len;
        size_t end = r.size();
        if (p + 1 < starts.size()) {
            end = std::u32string::npos;
            for (size_t q = rpos + 1; q < r.size() && end == std::u32string::npos; ++q)
                if (numeral_reading_at(s[starts[p + 1]], r.substr(q)) != 0) end = q;
            if (end == std::u32string::npos) return {};
        }
        if (end == rpos) return {};
        parts.emplace_back(digits_of(s[starts[p]]), std::u32string(r.substr(rpos, end - rpos)));
        rpos = end;
    }
    return parts;
}

// A common noun that begins with a kanji numeral read in its number sense
// (一流 イチリュー, 三塁打, 一神教 イッシンキョー, 第一人者) is written with the
// digit and the rest of its reading (⠼1リュー, ダイ⠼1ニンシャ); one that
// pairs numerals with words (一汁一菜, 五臓六腑) is a word for each pair
// (⠼1ジュー ⠼1サイ).  Words whose number sense is gone keep their kana.
bool numeral_in_word(UnitContext& c) {
    const Token& t = c.t();
    std::u32string_view s = t.surface;
    if (t.entry >= 0 || t.pos() != Pos::Noun || t.kind() != Kind::Common || s.size() < 2 || !all_of(s, is_word_char))
        return false;
    // The word, or the word it begins with (一般人, 一緒くた).
    static const WordList& lost = word_list("numeral-sense-lost");
    for (size_t k = s.size(); k >= 2; --k)
        if (lost.contains(s.substr(0, k))) return false;
    size_t head = s[0] == U'第' ? 1 : 0;
    // The numerals that begin a part: the head, and each later one that
    // has a word of its own before it and a kanji after it.
    std::vector<size_t> starts;
    for (size_t k = head; k + 1 < s.size(); ++k) {
        if (!word_numeral(s[k]) || is_numeral_char(s[k + 1]) || !is_kanji(s[k + 1])) continue;
        if (k > head && (k < head + 2 || is_numeral_char(s[k - 1]))) continue;
        starts.push_back(k);
    }
    if (starts.empty() || starts[0] != head || braille_reading(t).empty()) return false;
    // The reading as a dictionary word has it (compounds already split).
    word_unit(c, t);
    Unit& u = c.out.back();
    if (u.pieces.empty() || u.pieces[0].kind != Piece::Kana) return true;
    std::u32string first = u.pieces[0].text;
    if (head > 0 && first.compare(0, 2, U"ダイ") != 0) return true;
    first.erase(0, 2 * head);
    if (u.pieces.size() == 1) {
        auto parts = numeral_parts(s, starts, first);
        if (parts.empty()) return true;
        // Four kanji of two words, the first a number with its counter
        // (六法 全書, 三権 分立): the compound rule cuts them as any other
        // compound.  The numeral's word is known to count here; one that
        // lost its sense (紫電一閃, 三日坊主) never comes this far.
        if (head == 0 && starts.size() == 1 && s.size() >= 4 && all_of(s, is_kanji)) {
            std::u32string split = c.lexicon.split_compound(s, u.pieces[0].text, raw_reading(t));
            if (!split.empty()) {
                u.pieces.clear();
                add_reading(u, split, t.begin);
                first = u.pieces[0].text;
            }
        }
    }
    if (u.pieces.size() == 1) {
        auto parts = numeral_parts(s, starts, first);
        if (parts.empty()) return true;
        c.out.pop_back();
        for (size_t p = 0; p < parts.size(); ++p) {
            // A word that begins with a number: apart from the word before
            // it (ツミ ⠼1トー), what follows by the rules after a number.
            Unit w = unit_of(NUMBER, t);
            w.tok = &t;
            size_t src = t.begin + starts[p];
            if (p > 0) {
                w.space_before = false;
                w.begin = src;
            } else if (head > 0) {
                w.pieces.push_back(kana_piece(U"ダイ", t.begin));
            }
            w.pieces.push_back(number_piece(parts[p].first, src));
            w.pieces.push_back(kana_piece(parts[p].second, src + 1));
            w.mora = 3;
            w.full = true;
            c.out.push_back(std::move(w));
        }
        return true;
    }
    // A compound the reading rules split: the numeral at its head, and one
    // at the head of a later part.
    std::vector<Piece> pieces;
    size_t next = 0;
    for (size_t k = 0; k < u.pieces.size(); ++k) {
        Piece p = u.pieces[k];
        std::u32string text = k == 0 ? first : p.text;
        size_t len = next < starts.size() && p.kind == Piece::Kana ? numeral_reading_at(s[starts[next]], text) : 0;
        if (len == 0) {
            if (k == 0) return true;
            pieces.push_back(std::move(p));
            continue;
        }
        if (k == 0 && head > 0) pieces.push_back(kana_piece(U"ダイ", p.src));
        Piece num = number_piece(digits_of(s[starts[next]]), p.src);
        num.blanks_before = p.blanks_before;
        if (k == 0 && head > 0) num.blanks_before = 0;
        pieces.push_back(std::move(num));
        pieces.push_back(kana_piece(text.substr(len), p.src));
        ++next;
    }
    u.pieces = std::move(pieces);
    u.cls = NUMBER;
    return true;
}

// A numeral and a counter that the words' dictionary takes for an adverb
// (一段 of 一段昇る) while the reading dictionary holds no adverb of that
// text (it cuts 一 + 段, or has the noun 一段): a count, the digit and the
// counter's reading (⠼1ダン).  Adverbs of both (一層, 一旦, 一番), those
// whose number sense is gone (一応), and one read otherwise than by its
// numeral (一寸 チョット) stay as they are.
bool count_taken_for_adverb(UnitContext& c) {
    const Token& t = c.t();
    std::u32string_view s = t.surface;
    if (t.entry >= 0 || t.pos() != Pos::Adverb || s.size() != 2 || !word_numeral(s[0]) || is_numeral_char(s[1]) ||
        !is_kanji(s[1]))
        return false;
    static const WordList& lost = word_list("numeral-sense-lost");
    if (lost.contains(s)) return false;
    std::u32string r = braille_reading(t);
    size_t len = numeral_reading_at(s[0], r);
    if (len == 0) return false;
    Token w;
    if (c.lexicon.reading_word(s, w) && (w.unknown || w.pos() == Pos::Adverb || w.kind() == Kind::Adverbial))
        return false;
    Unit u = unit_of(NUMBER, t);
    u.pieces.push_back(number_piece(digits_of(s[0]), t.begin));
    u.pieces.push_back(kana_piece(r.substr(len), t.begin + 1));
    u.mora = 3;
    u.full = true;
    c.out.push_back(std::move(u));
    return true;
}

// A word of three kanji or more that ends in 一 read イチ, the first of
// its kind (世界一, 日本一), ends in the digit: セカイ⠼1.
bool first_of_its_kind(UnitContext& c) {
    const Token& t = c.t();
    std::u32string_view s = t.surface;
    if (t.entry >= 0 || t.pos() != Pos::Noun || (t.kind() != Kind::Common && t.kind() != Kind::Adverbial) || s.size() < 3 ||
        s.back() != U'一' || !all_of(s, is_kanji) || is_numeral_char(s[s.size() - 2]))
        return false;
    std::u32string r = braille_reading(t);
    // Read as any other word is (日本 ニホン, not the dictionary's ニッポン).
    adjust_word_reading(c, t, NOUN, r);
    if (r.size() < 4 || r.compare(r.size() - 2, 2, U"イチ") != 0) return false;
    r.erase(r.size() - 2);
    Unit u = unit_of(NOUN, t);
    u.tok = &t;
    u.pieces.push_back(kana_piece(r, t.begin));
    u.pieces.push_back(number_piece(U"1", t.begin + s.size() - 1));
    fill_size(u, s);
    c.out.push_back(std::move(u));
    return true;
}

// Kanji numerals and 世 right after a name in katakana are the number of
// a sovereign (チャールズ一世, ⠼1セイ), whatever the dictionary takes them for.
// The dictionary may hold the name and the number as one word (エリザベス二世).
bool regnal_number(UnitContext& c) {
    const Token& t = c.t();
    std::u32string_view whole = t.surface;
    size_t name = 0;
    while (name < whole.size() && is_kata(whole[name])) ++name;
    std::u32string_view s = whole.substr(name);
    if (t.entry >= 0 || s.size() < 2 || s.back() != U'世' ||
        !all_of(s.substr(0, s.size() - 1), [](char32_t ch) { return is_numeral_char(ch) && !is_digit(ch); }))
        return false;
    if (name > 0) {
        if (t.kind() != Kind::Proper) return false;
        Unit n = unit_of(PERSON, t);
        n.tok = &t;
        add_reading(n, whole.substr(0, name), t.begin);
        fill_size(n, whole.substr(0, name));
        c.out.push_back(std::move(n));
    } else {
        const Token* before = c.i > 0 && !t.space_before ? &c.tk()[c.i - 1] : nullptr;
        if (!before || before->kind() != Kind::Proper || !all_of(before->surface, is_kata)) return false;
    }
    Unit u = unit_of(NUMBER, t);
    u.space_before = name == 0 && t.space_before;
    u.begin = t.begin + name;
    u.tok = &t;
    std::u32string digits;
    for (const Group& g : numeral_groups(s.substr(0, s.size() - 1))) digits += u32(g.digits);
    u.pieces.push_back(number_piece(digits, u.begin));
    u.pieces.push_back(kana_piece(U"セイ", t.begin + whole.size() - 1));
    u.mora = 3;
    u.full = true;
    c.out.push_back(std::move(u));
    return true;
}

namespace {

bool counter_unit(UnitContext& c, const Token& t, const std::u32string& reading) {
    Unit u = unit_of(COUNTER, t);
    u.tok = &t;
    add_reading(u, reading, t.begin);
    fill_size(u, t.surface);
    c.out.push_back(std::move(u));
    return true;
}

}  // namespace

// A counter that the words' dictionary reads otherwise than as a count
// (行 コウ, the banks, where after a number it mostly counts lines, ギョー):
// after a number, 何 or 数 it takes the reading of the list
// `count-readings`, unless a word on the line ends as one of the list's
// words that name what the dictionary's reading counts (銀行, 邦銀: the
// banks).  Before 目 it is always the count (⠼3ギョーメ).
bool counter_read_as_count(UnitContext& c) {
    const Token& t = c.t();
    if (t.entry >= 0 || class_of(t) != COUNTER || t.space_before || c.i == 0) return false;
    static const WordList& counts = word_list("count-readings");
    const std::vector<std::u32string>* entry = counts.find(t.surface);
    const Token& before = c.tk()[c.i - 1];
    // After 何 the counters whose first sound changes take the sound they
    // take after 3, the ン before them (何本 ナンボン, 何階 ナンガイ, 何杯 ナンバイ).
    if (before.surface == U"何" && before.kind() == Kind::Numeral) {
        static const WordList& sounds = word_list("counter-sounds");
        std::u32string r = sounds.field(t.surface, 2);
        if (!r.empty() && changed_sound_of(r, braille_reading(t))) return counter_unit(c, t, r);
    }
    if (!entry || entry->size() < 2) return false;
    bool counted = (c.last() && c.last()->cls == NUMBER) || token_is_numeral(before) || before.surface == U"何" ||
                   before.surface == U"数";
    if (!counted) return false;
    const Token* after = c.touching_after(c.i);
    if (!after || after->surface != U"目") {
        for (size_t k = 0; k < c.n(); ++k) {
            if (k == c.i) continue;
            std::u32string_view w = c.tk()[k].surface;
            for (size_t f = 2; f < entry->size(); ++f)
                if (w.size() >= (*entry)[f].size() && w.substr(w.size() - (*entry)[f].size()) == (*entry)[f]) return false;
        }
    }
    return counter_unit(c, t, (*entry)[1]);
}

// Names of months (四月, 十二月) are numbers with the counter ガツ.
bool month_name(UnitContext& c) {
    const Token& t = c.t();
    std::u32string_view s = t.surface;
    if (s.size() < 2 || s.back() != U'月' || !all_of(s.substr(0, s.size() - 1), is_numeral_char)) return false;
    Unit u = unit_of(NUMBER, t);
    Piece p;
    p.kind = Piece::Number;
    for (const Group& g : numeral_groups(s.substr(0, s.size() - 1))) p.text += u32(g.digits);
    p.src = t.begin;
    u.pieces.push_back(std::move(p));
    u.pieces.push_back(kana_piece(U"ガツ", t.begin + s.size() - 1));
    u.mora = 3;
    u.full = true;
    c.out.push_back(std::move(u));
    return true;
}

}  // namespace translate
