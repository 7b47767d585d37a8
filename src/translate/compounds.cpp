// Compounds: a word the dictionary holds whole in, its reading split
// between meaning units out (太平洋 戦争, トイレット ペーパー, 海の 日);
// and the look-ups of words alone that the splitting and the guesses need.
#include <algorithm>

#include "translate/kana.h"
#include "translate/readings.h"
#include "translate/text.h"
#include "translate/units.h"
#include "translate/words.h"

namespace translate {

std::u32string raw_reading(const Token& t) {
    std::u32string raw = u32(t.reading);
    read_nihon(t.surface, raw);
    return raw;
}

std::u32string Lexicon::single_word(std::u32string_view text, bool need_noun, bool* proper, std::u32string* raw,
                                    bool reading_dictionary) {
    std::u32string r;
    if (proper) *proper = false;
    if (raw) raw->clear();
    Token t;
    if (!(reading_dictionary ? analyser_.lookup_reading_word(text, t) : analyser_.lookup(text, t))) return r;
    if (need_noun && t.pos() != Pos::Noun) return r;
    if (!t.reading.empty()) r = braille_reading(t);
    if (proper) *proper = t.kind() == Kind::Proper;
    if (raw && !r.empty()) *raw = raw_reading(t);
    return r;
}

bool Lexicon::single_verb(std::u32string_view text) {
    Token t;
    return analyser_.lookup(text, t) && t.pos() == Pos::Verb;
}

std::u32string Lexicon::char_reading(char32_t c) {
    auto it = char_cache_.find(c);
    if (it != char_cache_.end()) return it->second;
    std::u32string r = single_word(std::u32string(1, c), false);
    // No entry for the kanji alone: the stem of a verb or adjective
    // written with it (含 from 含む, 応 from 応じる).
    static const WordList& endings = word_list("kanji-stem-endings");
    for (const auto& entry : endings.entries()) {
        if (!r.empty()) break;
        const std::u32string& e = entry[0];
        std::u32string wr = single_word(std::u32string(1, c) + e, false);
        std::u32string tail = katakana_of(e);
        if (wr.size() > tail.size() && wr.compare(wr.size() - tail.size(), tail.size(), tail) == 0)
            r = wr.substr(0, wr.size() - tail.size());
    }
    char_cache_[c] = r;
    return r;
}

const std::u32string* Lexicon::known_split(std::u32string_view surface) const {
    auto it = compound_cache_.find(std::u32string(surface));
    return it == compound_cache_.end() ? nullptr : &it->second;
}

// A word read as a shorter word and a one-kanji element (大学院 + 生) is of
// that shape, not of two words; a short name (京都大) and the rest of a word
// (学) are not.
bool Lexicon::is_shorter_word_and_element(std::u32string_view surface, const std::u32string& reading) {
    bool short_name = false;
    std::u32string most = single_word(surface.substr(0, surface.size() - 1), true, &short_name);
    return !most.empty() && !short_name && reading.size() > most.size() && reading.compare(0, most.size(), most) == 0 &&
           mora_of(std::u32string_view(reading).substr(most.size())) <= 2;
}

namespace {

bool full_unit(std::u32string_view part, const std::u32string& r) {
    int m = mora_of(r);
    return m >= 3 || (part.size() == 2 && m == 2);
}

bool starts(const std::u32string& s, const std::u32string& p) { return s.compare(0, p.size(), p) == 0; }
bool ends(const std::u32string& s, const std::u32string& p) {
    return p.size() <= s.size() && s.compare(s.size() - p.size(), p.size(), p) == 0;
}

// The cuts of a compound of kanji, tried in three passes: both parts words
// of the dictionary; then a first part that is none before a known word;
// then a known first word before a last part that is none.  The words at
// each cut are looked up once and only when needed (each look-up is an
// analysis).
struct CutFinder {
    Lexicon& lexicon;
    std::u32string_view surface;
    const std::u32string& reading;
    const std::u32string& raw;  // the dictionary's reading, for matching the parts
    bool halves_of_four;        // two kanji and two kanji may split (not a person's name)
    bool common;                // a common noun: its parts may be read as the reading dictionary reads them
    struct Part {
        bool looked = false, looked_either = false;
        std::u32string word, raw;
        std::u32string either_word, either_raw;  // a word of either dictionary
    };
    std::vector<Part> lefts, rights;

    Part& look(std::vector<Part>& parts, size_t p, bool first) {
        Part& part = parts[p];
        if (!part.looked) {
            part.looked = true;
            part.word = lexicon.single_word(first ? surface.substr(0, p) : surface.substr(p), true, nullptr, &part.raw);
        }
        return part;
    }

    Part& look_either(std::vector<Part>& parts, size_t p, bool first) {
        Part& part = look(parts, p, first);
        if (!part.looked_either) {
            part.looked_either = true;
            part.either_word = part.word;
            part.either_raw = part.raw;
            // A part the words' dictionary does not know is asked of the
            // reading dictionary.  So is one of a common noun that it reads
            // otherwise than the compound does (直入 as the name ナオイリ in
            // 単刀直入), whose word is taken where that fits; not a form
            // voiced where it joins (日和 as ビヨリ): that is rendaku, one
            // word (コハルビヨリ).
            std::u32string_view text = first ? surface.substr(0, p) : surface.substr(p);
            bool misread = common && !part.word.empty() && !(first ? starts(raw, part.raw) : ends(raw, part.raw));
            Token form;
            if (misread && lexicon.reading_word(text, form) && voiced_against_headword(form)) misread = false;
            if (part.word.empty() || misread) {
                std::u32string wraw;
                std::u32string w = lexicon.single_word(text, true, nullptr, &wraw, true);
                if (part.word.empty() || (!w.empty() && (first ? starts(raw, wraw) : ends(raw, wraw)))) {
                    part.either_word = w;
                    part.either_raw = wraw;
                }
            }
        }
        return part;
    }

    // The split at character p in the pass, "" when it does not hold.
    std::u32string try_cut(int pass, size_t p) {
        std::u32string left, lraw, right, rraw;
        if (pass == 3) {
            // Both parts words, one of them known to the reading dictionary
            // only (金科 玉条): their readings make up the whole.
            Part& l = look_either(lefts, p, true);
            Part& r = look_either(rights, p, false);
            if (l.either_word.empty() || r.either_word.empty() ||
                raw.size() != l.either_raw.size() + r.either_raw.size() || !starts(raw, l.either_raw) ||
                !ends(raw, r.either_raw))
                return {};
            left = reading.substr(0, l.either_raw.size());
            right = reading.substr(l.either_raw.size());
            return join(pass, p, l.either_raw.size(), left, right);
        }
        if (pass != 1) {
            Part& l = look(lefts, p, true);
            if (l.word.empty() || l.raw.size() >= raw.size() || !starts(raw, l.raw)) return {};
            left = l.word;
            lraw = l.raw;
        }
        Part& r = look(rights, p, false);
        right = r.word;
        rraw = r.raw;
        size_t cut;
        if (pass == 0) {
            if (left.empty() || right.empty() || raw.size() != lraw.size() + rraw.size() || !starts(raw, lraw) ||
                raw.compare(lraw.size(), rraw.size(), rraw) != 0)
                return {};
            cut = lraw.size();
        } else if (pass == 1) {
            // A first unit the dictionary has only inside longer words (源氏
            // of 源氏物語) or reads otherwise alone (羽田 as the surname ハタ).
            if (right.empty() || rraw.size() >= raw.size() || !ends(raw, rraw)) return {};
            cut = raw.size() - rraw.size();
            left = reading.substr(0, cut);
        } else {
            // A last unit that is no word alone (誕生日 is 誕生 + 日 to the
            // dictionary).  One that is a word but reads otherwise here
            // (会社 in 株式会社, ガイシャ) is not: that is rendaku.
            if (!right.empty() || left.empty() || lraw.size() >= raw.size() || !starts(raw, lraw)) return {};
            cut = lraw.size();
            right = reading.substr(cut);
        }
        return join(pass, p, cut, left, right);
    }

    std::u32string join(int pass, size_t p, size_t cut, std::u32string& left, std::u32string& right) {
        // The units of the later passes are full ones of three morae or
        // more, or the two halves of a word of four kanji (ニホン ショキ:
        // two kanji make a full unit).
        bool halves = surface.size() == 4 && p == 2 && halves_of_four;
        int least = halves ? 2 : 3;
        if (pass > 0 && (mora_of(std::u32string_view(reading).substr(0, cut)) < least ||
                         mora_of(std::u32string_view(reading).substr(cut)) < least))
            return {};
        if (!full_unit(surface.substr(0, p), left) || !full_unit(surface.substr(p), right)) return {};
        // Each part may be a compound of its own (関西 国際 空港).
        if (p >= 4) {
            std::u32string l = lexicon.split_compound(surface.substr(0, p), left, raw.substr(0, cut));
            if (!l.empty()) left = l;
        }
        if (surface.size() - p >= 4) {
            std::u32string r = lexicon.split_compound(surface.substr(p), right, raw.substr(cut));
            if (!r.empty()) right = r;
        }
        return left + U" " + right;
    }
};

}  // namespace

// A compound noun that the dictionary holds whole (太平洋戦争, 情報処理) is
// split between its meaning units when both are full units (three morae,
// or two kanji) and each is a noun of the dictionary whose readings make
// up the compound's: a compound with rendaku (株式会社) does not add up and
// stays whole.
std::u32string Lexicon::split_compound(std::u32string_view surface, const std::u32string& reading,
                                       const std::u32string& raw_reading, bool halves_of_four, bool common) {
    std::u32string key(surface);
    auto it = compound_cache_.find(key);
    if (it != compound_cache_.end()) return it->second;
    std::u32string result;
    // The parts are matched on the dictionary's readings, which keep ウ
    // where braille writes ー; the braille reading has the same length.
    const std::u32string& raw = raw_reading.size() == reading.size() ? raw_reading : reading;
    if (!is_shorter_word_and_element(surface, reading)) {
        CutFinder f{*this, surface, reading, raw, halves_of_four, common, std::vector<CutFinder::Part>(surface.size()),
                    std::vector<CutFinder::Part>(surface.size())};
        for (int pass = 0; pass < 4 && result.empty(); ++pass)
            for (size_t p = 2; p + 2 <= surface.size() && result.empty(); ++p) result = f.try_cut(pass, p);
    }
    compound_cache_[key] = result;
    return result;
}

// A katakana compound the dictionary holds whole as a common or proper noun
// (トイレットペーパー, ガソリンスタンド) is split between its meaning units
// when both are common nouns of the dictionary of three morae or more.  A
// loanword held as a verbal noun (ダウンロード) is one word of the source
// language and is not split; the caller only asks for the others.  `cuts`
// are the places where both parts are nouns of the dictionary.
std::u32string Lexicon::split_katakana(std::u32string_view surface, uint32_t cuts) {
    std::u32string key(surface);
    auto it = compound_cache_.find(key);
    if (it != compound_cache_.end()) return it->second;
    std::u32string result;
    for (size_t p = 3; p + 3 <= surface.size() && p < 32; ++p) {
        if (!(cuts & (1u << p))) continue;
        std::u32string_view left = surface.substr(0, p), right = surface.substr(p);
        if (in_set(kNoWordStart, right[0])) continue;
        if (mora_of(left) < 3 || mora_of(right) < 3) continue;
        // Both common nouns, each taken alone: a first part that is a name
        // to the dictionary (アルファ of アルファベット) is no meaning unit.
        // A part the words' dictionary does not know, or knows only as a
        // name, counts when the reading dictionary has it as a common noun
        // (キャンプ of キャンプファイア).
        auto common_noun = [&](std::u32string_view part) {
            bool proper = false;
            if (!single_word(part, true, &proper).empty() && !proper) return true;
            return !single_word(part, true, &proper, nullptr, true).empty() && !proper;
        };
        if (!common_noun(left) || !common_noun(right)) continue;
        result = std::u32string(left) + U" " + std::u32string(right);
        break;
    }
    compound_cache_[key] = result;
    return result;
}

// The first part is a word of the dictionary of three morae or more (a
// noun, or the stem of a verb: 話し 言葉), the second a noun and a full
// unit (one kanji of three morae too: 隠し 扉; not 通り雨), and their
// readings make up the whole (so not with rendaku: 当たり年 アタリドシ).
std::u32string Lexicon::split_at_kanji(std::u32string_view surface, const std::u32string& reading,
                                       const std::u32string& raw) {
    std::u32string key(surface);
    auto it = compound_cache_.find(key);
    if (it != compound_cache_.end()) return it->second;
    std::u32string result;
    // First where the kana give way to kanji, in the words' dictionary;
    // then also between two kanji after the kana (我が儘 勝手), the parts
    // nouns of either dictionary.
    for (int pass = 0; pass < 2 && result.empty(); ++pass) {
        for (size_t p = 2; p < surface.size() && result.empty() && raw.size() == reading.size(); ++p) {
            bool kana_before = is_kana(surface[p - 1]);
            if (pass == 1 && !kana_before)
                kana_before = std::any_of(surface.begin(), surface.begin() + static_cast<std::ptrdiff_t>(p), is_kana);
            if (!kana_before || !is_kanji(surface[p])) continue;
            std::u32string lraw, rraw;
            std::u32string left = single_word(surface.substr(0, p), pass == 1, nullptr, &lraw);
            if (left.empty() && pass == 1) left = single_word(surface.substr(0, p), true, nullptr, &lraw, true);
            if (left.empty() || !starts(raw, lraw)) continue;
            std::u32string right = single_word(surface.substr(p), true, nullptr, &rraw);
            if (right.empty() && pass == 1) right = single_word(surface.substr(p), true, nullptr, &rraw, true);
            if (right.empty() || raw.size() != lraw.size() + rraw.size() || !ends(raw, rraw)) continue;
            std::u32string_view l = std::u32string_view(reading).substr(0, lraw.size());
            std::u32string_view r = std::u32string_view(reading).substr(lraw.size());
            if (mora_of(l) < 3 || !full_unit(surface.substr(p), std::u32string(r))) continue;
            result = std::u32string(l) + U" " + std::u32string(r);
        }
    }
    compound_cache_[key] = result;
    return result;
}

// A word that begins with a prefix of status, held whole by the reading
// dictionary only (旧藩主): the prefix apart from the word after it when
// that is a word of the dictionary of three morae or more, as when the
// words' dictionary gives the two apart (キュー ハンシュ).
bool split_status_prefix(UnitContext& c, const Token& t, std::u32string& r) {
    static const WordList& apart = word_list("prefixes-apart");
    std::u32string_view s = t.surface;
    if (s.size() < 3 || !all_of(s, is_kanji) || !apart.contains(s.substr(0, 1))) return false;
    // A word the words' dictionary holds whole is one word (非常識, 現時点);
    // this one only the reading dictionary joined.
    if (!c.lexicon.single_word(s, true).empty()) return false;
    std::u32string raw = raw_reading(t), rraw;
    std::u32string rest = c.lexicon.single_word(s.substr(1), true, nullptr, &rraw);
    if (rest.empty() || raw.size() != r.size() || rraw.size() >= raw.size() || !ends(raw, rraw)) return false;
    size_t cut = raw.size() - rraw.size();
    std::u32string right = r.substr(cut);
    if (mora_of(right) < 3) return false;
    if (s.size() >= 5) {
        std::u32string split = c.lexicon.split_compound(s.substr(1), right, rraw);
        if (!split.empty()) right = split;
    }
    r = r.substr(0, cut) + U" " + right;
    return true;
}

namespace {

// A whole name of old times that the dictionary holds as one word (紀貫之,
// 在原業平, 太安万侶): the ノ between the clan and the given name is said
// but not written, and the name is two words, the clan with its ノ and the
// given name (キノ ツラユキ, アリワラノ ナリヒラ).  The cut is after the last
// ノ that the text does not write, with two morae or more on each side; a
// name whose ノ are all written (日野原, 之) is not cut.
bool split_old_name(const Token& t, std::u32string& r) {
    if (t.kind() != Kind::Proper || t.detail() != Detail::Person || t.cls.name != NamePart::None ||
        !all_of(t.surface, is_kanji) || r.find(U' ') != std::u32string::npos)
        return false;
    static constexpr std::u32string_view written_no = U"野乃之能埜濃";
    size_t said = static_cast<size_t>(std::count(r.begin(), r.end(), U'ノ'));
    size_t written = static_cast<size_t>(
        std::count_if(t.surface.begin(), t.surface.end(), [](char32_t ch) { return in_set(written_no, ch); }));
    if (said <= written) return false;
    for (size_t at = r.size(); at-- > 1;) {
        if (r[at] != U'ノ') continue;
        std::u32string_view before = std::u32string_view(r).substr(0, at + 1), after = std::u32string_view(r).substr(at + 1);
        if (mora_of(before) < 2 || mora_of(after) < 2 || in_set(kNoWordStart, after[0])) continue;
        r.insert(at + 1, 1, U' ');
        return true;
    }
    return false;
}

}  // namespace

// Two words each said twice, held as one noun or adverb (奇奇怪怪, 正々堂々,
// 津々浦々, 三々五々, さんさんごご): the halves, each reading said twice, are
// two words (キキ カイカイ, セイセイ ドードー, ツツ ウラウラ, サンサン ゴゴ).
// In kanji each half is one kanji and the same again (or 々); in hiragana
// the surface itself is of that shape.
void split_doubled_halves(UnitContext&, const Token& t, Cls, std::u32string& r) {
    std::u32string_view s = t.surface;
    if (t.entry >= 0 || (t.pos() != Pos::Noun && t.pos() != Pos::Adverb) || t.kind() == Kind::Proper ||
        r.find(U' ') != std::u32string::npos)
        return;
    auto doubled = [](std::u32string_view w, size_t x, size_t y) {
        return 2 * x + 2 * y == w.size() && w.substr(0, x) == w.substr(x, x) && w.substr(2 * x, y) == w.substr(2 * x + y, y) &&
               w.substr(0, x) != w.substr(2 * x, y);
    };
    auto again = [&](size_t k) { return s[k + 1] == s[k] || s[k + 1] == U'々'; };
    bool kanji = s.size() == 4 && all_of(s, is_kanji) && again(0) && again(2) && s[0] != s[2];
    bool kana = false;
    for (size_t x = 1; !kanji && !kana && 2 * x + 2 <= s.size(); ++x)
        kana = all_of(s, is_hira) && doubled(s, x, (s.size() - 2 * x) / 2);
    if (!kanji && !kana) return;
    for (size_t x = 1; 2 * x + 2 <= r.size(); ++x) {
        if (!doubled(r, x, (r.size() - 2 * x) / 2)) continue;
        r.insert(2 * x, 1, U' ');
        return;
    }
}

// An adverb in hiragana held whole that is two adverbs, each of three morae or
// more (きりきりしゃんと: きりきり and しゃんと, as the reading dictionary
// cuts it): two words (キリキリ シャント).  Each part must be an adverb of
// either dictionary alone; a word said twice (ぴくんぴくん) is one word, and
// a part of two morae joins (もうすこし is not cut here).
void split_two_adverbs(UnitContext& c, const Token& t, Cls, std::u32string& r) {
    std::u32string_view s = t.surface;
    if (t.entry >= 0 || t.pos() != Pos::Adverb || s.size() < 6 || !all_of(s, is_hira) || r.size() != s.size() ||
        r.find(U' ') != std::u32string::npos)
        return;
    auto adverb = [&](std::u32string_view part) {
        Token w;
        return (c.lexicon.word(part, w) && w.pos() == Pos::Adverb) ||
               (c.lexicon.reading_word(part, w) && w.pos() == Pos::Adverb);
    };
    for (size_t p = 3; p + 3 <= s.size(); ++p) {
        std::u32string_view left = std::u32string_view(r).substr(0, p), right = std::u32string_view(r).substr(p);
        if (mora_of(left) < 3 || mora_of(right) < 3 || in_set(kNoWordStart, right[0]) || s.substr(0, p) == s.substr(p))
            continue;
        if (!adverb(s.substr(0, p)) || !adverb(s.substr(p))) continue;
        r.insert(p, 1, U' ');
        return;
    }
}

namespace {

// A compound of kanji cut where the reading dictionary's common nouns meet
// (単刀 直入, 帯状 疱疹): a blank between parts that are full units (three
// morae, or two kanji), a shorter part joined to the part before it (the
// first to the one after it).
std::u32string split_at_reading_cuts(const Token& t, const std::u32string& r) {
    if (u32(t.reading).size() != r.size()) return {};
    // The parts: their places in the surface and in the reading.
    std::vector<size_t> at_s{0}, at_r{0};
    for (size_t p = 1; p < t.surface.size() && p < 32; ++p)
        if (t.common_cuts & (1u << p)) at_s.push_back(p);
    for (size_t q = 1; q < r.size() && q < 32; ++q)
        if (t.reading_cuts & (1u << q)) at_r.push_back(q);
    if (at_s.size() != at_r.size()) return {};
    at_s.push_back(t.surface.size());
    at_r.push_back(r.size());
    std::vector<std::pair<size_t, size_t>> words;  // parts of the reading, each from-to
    std::vector<bool> full;
    for (size_t i = 0; i + 1 < at_s.size(); ++i) {
        std::u32string part = r.substr(at_r[i], at_r[i + 1] - at_r[i]);
        bool whole = full_unit(t.surface.substr(at_s[i], at_s[i + 1] - at_s[i]), part) && !in_set(kNoWordStart, part[0]);
        if (!words.empty() && (!whole || !full.back())) {
            words.back().second = at_r[i + 1];
            full.back() = full.back() || whole;
        } else {
            words.emplace_back(at_r[i], at_r[i + 1]);
            full.push_back(whole);
        }
    }
    if (words.size() < 2) return {};
    std::u32string out;
    for (const auto& w : words) {
        if (!out.empty()) out += U' ';
        out += r.substr(w.first, w.second - w.first);
    }
    return out;
}

}  // namespace

namespace {

// Four kanji that pair two numerals with two words, read as words, not
// numbers (一石二鳥, 十人十色, 四苦八苦; the numbers' rules took those that
// count, 一汁一菜): two words of two kanji, cut where the reading of one
// half, as either dictionary reads it, begins or ends the whole
// (イッセキ ニチョー, シク ハック).
bool split_paired_numerals(UnitContext& c, const Token& t, std::u32string& r) {
    std::u32string_view s = t.surface;
    if (s.size() != 4 || !all_of(s, is_kanji) || !is_numeral_char(s[0]) || !is_numeral_char(s[2]) ||
        is_numeral_char(s[1]) || is_numeral_char(s[3]))
        return false;
    std::u32string raw = raw_reading(t);
    if (raw.size() != r.size()) return false;
    for (bool reading_dictionary : {false, true}) {
        std::u32string lraw, rraw;
        c.lexicon.single_word(s.substr(0, 2), false, nullptr, &lraw, reading_dictionary);
        c.lexicon.single_word(s.substr(2), false, nullptr, &rraw, reading_dictionary);
        // A half that begins or ends the whole where the other half's
        // reading does not fit the rest is read otherwise here (一世 イッセイ
        // of 一世一代 イッセイチダイ): no cut.
        bool left = !lraw.empty() && lraw.size() < raw.size() && starts(raw, lraw);
        bool right = !rraw.empty() && rraw.size() < raw.size() && ends(raw, rraw);
        if ((left && !rraw.empty() && lraw.size() + rraw.size() != raw.size()) ||
            (right && !lraw.empty() && lraw.size() + rraw.size() != raw.size()))
            continue;
        size_t cut = left ? lraw.size() : right ? raw.size() - rraw.size() : 0;
        // With one half known only, the other must begin as its numeral
        // does, voiced or not (ニ of 二鳥; not チ for 一 in 一世一代, イッセ
        // イチダイ, whose 一世 alone reads イッセイ).
        if (cut > 0 && (lraw.empty() || rraw.empty())) {
            static const WordList& numeral_readings = word_list("numeral-readings");
            const char32_t numeral = s[left ? 2 : 0], other = left ? raw[cut] : raw[0];
            auto plain = [](char32_t k) {
                if (k > 0 && in_set(kVoiceable, k - 1)) return static_cast<char32_t>(k - 1);
                if (k > 1 && in_set(U"ハヒフヘホ", k - 2)) return static_cast<char32_t>(k - 2);
                return k;
            };
            std::vector<std::u32string> readings{c.lexicon.char_reading(numeral)};
            if (const auto* listed = numeral_readings.find(std::u32string(1, numeral)))
                readings.insert(readings.end(), listed->begin() + 1, listed->end());
            if (std::none_of(readings.begin(), readings.end(),
                             [&](const std::u32string& n) { return !n.empty() && plain(n[0]) == plain(other); }))
                continue;
        }
        if (cut == 0 || mora_of(std::u32string_view(r).substr(0, cut)) < 2 ||
            mora_of(std::u32string_view(r).substr(cut)) < 2 || in_set(kNoWordStart, r[cut]))
            continue;
        r.insert(cut, 1, U' ');
        return true;
    }
    // Neither half a word of its own (百発 and 百中 of 百発百中, 十中 and 八九):
    // the cut where the reading of the second numeral begins, when that
    // reading (of two kana or more, its first perhaps voiced) is found at
    // one place only with two morae or more on each side (ヒャッパツ
    // ヒャクチュー, ジュッチュー ハック).
    static const WordList& numeral_readings = word_list("numeral-readings");
    std::vector<std::u32string> readings{c.lexicon.char_reading(s[2])};
    if (const auto* listed = numeral_readings.find(std::u32string(1, s[2])))
        readings.insert(readings.end(), listed->begin() + 1, listed->end());
    size_t cut = 0;
    for (size_t p = 1; p < raw.size(); ++p) {
        if (mora_of(std::u32string_view(r).substr(0, p)) < 2 || mora_of(std::u32string_view(r).substr(p)) < 2 ||
            in_set(kNoWordStart, r[p]))
            continue;
        bool here = std::any_of(readings.begin(), readings.end(), [&](const std::u32string& n) {
            return n.size() >= 2 && p + n.size() <= raw.size() && raw.compare(p + 1, n.size() - 1, n, 1) == 0 &&
                   (raw[p] == n[0] || raw[p] == n[0] + 1 || (raw[p] == n[0] + 2 && in_set(U"ハヒフヘホ", n[0])));
        });
        if (!here) continue;
        if (cut != 0) return false;
        cut = p;
    }
    if (cut == 0) return false;
    r.insert(cut, 1, U' ');
    return true;
}

}  // namespace

void split_kanji_compound(UnitContext& c, const Token& t, Cls cls, std::u32string& r) {
    if (!nounish(cls) || r.find(U' ') != std::u32string::npos || split_old_name(t, r)) return;
    if (t.surface.size() < 3 || std::any_of(t.surface.begin(), t.surface.end(), is_numeral_char)) {
        if (t.kind() != Kind::Proper) split_paired_numerals(c, t, r);
        return;
    }
    if (t.kind() != Kind::Proper && split_status_prefix(c, t, r)) return;
    if (!all_of(t.surface, is_kanji)) {
        // Kana and kanji: the cut where the kana give way to kanji.
        if (!all_of(t.surface, [](char32_t ch) { return is_kanji(ch) || is_kana(ch); }) || !is_kanji(t.surface.back()))
            return;
        const std::u32string* seen = c.lexicon.known_split(t.surface);
        std::u32string split = seen ? *seen : c.lexicon.split_at_kanji(t.surface, r, raw_reading(t));
        if (!split.empty()) r = split;
        return;
    }
    if (t.surface.size() < 4) return;
    // A surname or a given name is one word, whatever its parts
    // (ムシャノコージ); a whole name held as one word may still split.
    if (t.cls.name != NamePart::None) return;
    // The dictionary's reading is decoded only for a compound not seen before.
    const std::u32string* seen = c.lexicon.known_split(t.surface);
    std::u32string split =
        seen ? *seen
             : c.lexicon.split_compound(t.surface, r, raw_reading(t), t.detail() != Detail::Person, t.kind() != Kind::Proper);
    if (split.empty() && t.reading_cuts) split = split_at_reading_cuts(t, r);
    if (!split.empty()) r = split;
}

namespace {

// A katakana noun cut where the reading dictionary's common nouns meet: a
// blank between parts of three morae or more, a shorter part joined to the
// part before it (the first to the one after it).
std::u32string split_at_common_cuts(std::u32string_view surface, uint32_t cuts) {
    std::vector<std::u32string_view> parts;
    size_t from = 0;
    for (size_t p = 1; p <= surface.size(); ++p) {
        if (p < surface.size() && !(p < 32 && (cuts & (1u << p)))) continue;
        std::u32string_view part = surface.substr(from, p - from);
        from = p;
        bool whole = mora_of(part) >= 3 && !in_set(kNoWordStart, part[0]);
        if (!parts.empty() && (!whole || mora_of(parts.back()) < 3))
            parts.back() = surface.substr(parts.back().data() - surface.data(), parts.back().size() + part.size());
        else
            parts.push_back(part);
    }
    if (parts.size() < 2) return {};
    std::u32string r;
    for (std::u32string_view part : parts) {
        if (!r.empty()) r += U' ';
        r += part;
    }
    return r;
}

}  // namespace

void split_katakana_compound(UnitContext& c, const Token& t, Cls cls, std::u32string& r) {
    if ((!t.noun_cuts && !t.common_cuts) || !nounish(cls) || !all_of(t.surface, is_kata)) return;
    std::u32string split = t.noun_cuts ? c.lexicon.split_katakana(t.surface, t.noun_cuts) : std::u32string();
    if (split.empty() && t.common_cuts) split = split_at_common_cuts(t.surface, t.common_cuts);
    if (!split.empty()) r = split;
}

// A word the dictionary holds whole with a particle inside (海の日,
// 狐の嫁入り, 気味が悪い, 気に入る): the particle ends a word and what
// follows it is a word of its own, when the reading has the particle's kana
// there and ends in the reading of that word (so not 天の川, アマノガワ).  A
// name splits after の only; a common noun when what comes before has two
// morae or more and what follows three (not 茶の間 チャノマ, 虎の巻
// トラノマキ); a verb or adjective after が, の or に.
void split_name_with_no(UnitContext& c, const Token& t, Cls, std::u32string& r) {
    static const std::u32string particles = U"のがに";
    bool proper = t.kind() == Kind::Proper;
    bool common = t.pos() == Pos::Noun && t.kind() == Kind::Common;
    bool inflected = t.pos() == Pos::Verb || t.pos() == Pos::Adjective;
    if (t.entry >= 0 || !(proper || common || inflected)) return;
    size_t no = std::u32string_view::npos;
    for (size_t k = 1; k + 1 < t.surface.size() && no == std::u32string_view::npos; ++k)
        if (particles.find(t.surface[k]) != std::u32string::npos && (!proper || t.surface[k] == U'の')) no = k;
    if (no == std::u32string_view::npos || !all_of(t.surface.substr(0, no), is_kanji) || !is_kanji(t.surface[no + 1]))
        return;
    std::u32string raw = raw_reading(t);
    if (raw.size() != r.size()) return;
    char32_t kana = to_katakana(t.surface[no]);
    // The cut: before the reading of the word after the particle, or (a
    // verb whose stem reads otherwise alone: 入り, ハイリ) after the reading
    // of the word before it.
    std::u32string rraw, lraw;
    std::u32string right = c.lexicon.single_word(t.surface.substr(no + 1), !inflected, nullptr, &rraw);
    size_t cut = std::u32string::npos;
    if (!right.empty() && raw.size() > rraw.size() + 1 && ends(raw, rraw) && raw[raw.size() - rraw.size() - 1] == kana)
        cut = raw.size() - rraw.size() - 1;
    else if (inflected && !c.lexicon.single_word(t.surface.substr(0, no), true, nullptr, &lraw).empty() &&
             raw.size() > lraw.size() + 2 && starts(raw, lraw) && raw[lraw.size()] == kana)
        cut = lraw.size();
    if (cut == std::u32string::npos) return;
    std::u32string left = r.substr(0, cut);
    if (common && (mora_of(left) < 2 || mora_of(std::u32string_view(r).substr(cut + 1)) < 3)) return;
    if (no >= 4) {
        std::u32string l = c.lexicon.split_compound(t.surface.substr(0, no), left, raw.substr(0, cut));
        if (!l.empty()) left = l;
    }
    r = left + kana + U" " + r.substr(cut + 1);
}

// An adjective the dictionary holds whole that is a noun and ない
// (極まりない, 遠慮ない): the adjective ない after a noun, apart
// (キワマリ ナイ, エンリョ ナイ), as where the analyser gives the two
// (カンケイ ナイ).  The noun is one a verb is made of: the continuative of
// a verb (極まり of 極まる) or a noun that takes する (遠慮); an adjective
// whose first part is no such word stays whole (スクナイ, ナサケナイ,
// モッタイナイ), and so does a verb and the auxiliary ない (モノタリナイ).
void split_noun_and_nai(UnitContext& c, const Token& t, Cls, std::u32string& r) {
    if (t.entry >= 0 || t.pos() != Pos::Adjective) return;
    std::u32string base = u32(t.base);
    if (base.size() < 4 || !ends(base, U"ない")) return;
    std::u32string stem = base.substr(0, base.size() - 2);
    if (!std::any_of(stem.begin(), stem.end(), is_kanji) || t.surface.size() <= stem.size() ||
        t.surface.substr(0, stem.size()) != stem || t.surface[stem.size()] != U'な')
        return;
    Token noun;
    if (!c.lexicon.word(stem, noun) || noun.pos() != Pos::Noun || noun.kind() == Kind::Proper || noun.reading.empty())
        return;
    std::u32string sraw = u32(noun.reading);
    static constexpr std::u32string_view i_row = U"きぎしちにびみりい", u_row = U"くぐすつぬぶむるう";
    size_t row = i_row.find(stem.back());
    bool continuative = row != std::u32string_view::npos && stem.size() >= 2 &&
                        c.lexicon.single_verb(stem.substr(0, stem.size() - 1) + u_row[row]);
    bool takes_suru = noun.kind() == Kind::Verbal;
    if (!continuative && !takes_suru) return;
    std::u32string raw = raw_reading(t);
    if (raw.size() != r.size() || sraw.size() >= raw.size() || !starts(raw, sraw) || r.find(U' ') != std::u32string::npos)
        return;
    r.insert(sraw.size(), 1, U' ');
}

// A word the dictionary holds whole that begins with 大 (大都市, 大企業),
// right after a number: 大 is "the great ones" of the count and joins it
// (⠼3ダイ), and the rest is the word counted, apart when it is a full unit
// as after 大 given alone (⠼3ダイ トシ, but ⠼3ダイガク).  The rest must be a
// noun of the dictionary whose reading ends the word's.
void split_great_after_number(UnitContext& c, const Token& t, Cls cls, std::u32string& r) {
    std::u32string_view s = t.surface;
    const Unit* number = c.last();
    if (t.entry >= 0 || !nounish(cls) || t.space_before || s.size() < 3 || s[0] != U'大' || !all_of(s, is_kanji) ||
        !number || number->cls != NUMBER || number->pieces.empty() || number->pieces.back().kind != Piece::Number ||
        r.compare(0, 2, U"ダイ") != 0 || r.find(U' ') != std::u32string::npos)
        return;
    std::u32string raw = raw_reading(t), rraw;
    std::u32string rest = c.lexicon.single_word(s.substr(1), true, nullptr, &rraw);
    if (rest.empty() || raw.size() != r.size() || rraw.size() + 2 != raw.size() || !ends(raw, rraw)) return;
    std::u32string right = r.substr(2);
    if (!full_unit(s.substr(1), right)) return;
    if (s.size() >= 5) {
        std::u32string split = c.lexicon.split_compound(s.substr(1), right, rraw);
        if (!split.empty()) right = split;
    }
    r = U"ダイ " + right;
}

// A noun the dictionary holds whole that begins with an adnominal in る
// (明くる日, あくる朝: the adnominal あくる, "the next"): the adnominal is a
// word of its own before the noun it qualifies (アクル ヒ, アクル アサ),
// short as the noun may be, as where the analyser gives the two apart
// (イワユル テンサイ).  The rest must be a noun of the dictionary whose
// reading ends the word's, and the first part's reading, in hiragana, an
// adnominal of the words' dictionary (a verb before a noun, 行く末, 寄る辺,
// makes one word and stays whole).
void split_adnominal_head(UnitContext& c, const Token& t, Cls cls, std::u32string& r) {
    std::u32string_view s = t.surface;
    if (t.entry >= 0 || !nounish(cls) || t.kind() == Kind::Proper || r.find(U' ') != std::u32string::npos) return;
    size_t p = 1;
    while (p < s.size() && !(s[p - 1] == U'る' && is_kanji(s[p]))) ++p;
    if (p < 2 || p >= s.size() || !all_of(s.substr(p), is_kanji)) return;
    std::u32string raw = raw_reading(t), rraw;
    if (c.lexicon.single_word(s.substr(p), true, nullptr, &rraw).empty() || raw.size() != r.size() ||
        rraw.size() >= raw.size() || !ends(raw, rraw))
        return;
    std::u32string left = raw.substr(0, raw.size() - rraw.size());
    if (left.back() != U'ル') return;
    left = hiragana_of(left);
    Token adnominal;
    if (!c.lexicon.word(left, adnominal) || adnominal.pos() != Pos::Other) return;
    r.insert(raw.size() - rraw.size(), 1, U' ');
}

// A verb the words' dictionary holds whole that the reading dictionary
// cuts into a noun and a verb (感極まる as 感 + 極まる, 力尽きる, 心温まる):
// the noun is the subject or object of the verb, a word of its own, and
// the two are two words (カン キワマル, チカラ ツキル), as where the text
// writes the particle (カンガ キワマル).  The noun has three morae or more
// (two if Sino-Japanese), the verb, a verb of the words' dictionary alone,
// three or more and keeps its own first sound (no rendaku: 名付ける,
// 関連づける, 所帯染みる are one verb), and the readings add up.
void split_noun_and_verb(UnitContext& c, const Token& t, Cls, std::u32string& r) {
    if (t.entry >= 0 || t.pos() != Pos::Verb || t.kind() != Kind::Other || r.find(U' ') != std::u32string::npos) return;
    std::u32string base = u32(t.base), raw = raw_reading(t);
    if (base.size() < 3 || raw.size() != r.size() || !is_kanji(base[0]) ||
        t.surface.substr(0, 1) != std::u32string_view(base).substr(0, 1))
        return;
    // Two kanji at least before the kana: a noun and a verb of its own (a
    // verb of one kanji, 食べる, has no noun in it).
    size_t lead = 0;
    while (lead < base.size() && is_kanji(base[lead])) ++lead;
    Token whole;
    if (lead < 2 || c.lexicon.reading_word(base, whole)) return;
    static constexpr std::u32string_view i_row = U"キギシジチヂニヒビピミリイ", u_row = U"くぐすずつづぬふぶぷむるう";
    for (size_t p = 1; p + 2 <= base.size() && is_kanji(base[p - 1]); ++p) {
        std::u32string_view n = std::u32string_view(base).substr(0, p), v = std::u32string_view(base).substr(p);
        Token noun, verb;
        if (!c.lexicon.reading_word(n, noun) || noun.pos() != Pos::Noun ||
            (noun.kind() != Kind::Common && noun.kind() != Kind::Verbal) || !c.lexicon.word(v, verb) ||
            verb.pos() != Pos::Verb)
            continue;
        std::u32string nr = u32(noun.reading), vr = u32(verb.reading);
        if (nr.empty() || vr.empty() || mora_of(vr) < 3 || nr.size() >= raw.size() || !starts(raw, nr) ||
            raw[nr.size()] != vr[0])
            continue;
        // A native noun of two morae joins as in a compound (味付ける,
        // 物思う); a Sino-Japanese one of two morae stands as a word (感).
        if (mora_of(nr) < (noun.origin == Origin::Sino ? 2 : 3)) continue;
        // The verb voiced where it joins (づける of 位置づける) is rendaku.
        Token form;
        if (c.lexicon.reading_word(v, form) && voiced_against_headword(form)) continue;
        // A verb's stem with its kana left out (取 of 取扱う, 押 of 押黙る) is
        // the first verb of a compound verb, one word.
        size_t row = i_row.find(nr.back());
        if (row != std::u32string_view::npos && c.lexicon.single_verb(std::u32string(n) + u_row[row])) continue;
        r.insert(nr.size(), 1, U' ');
        return;
    }
}

// A word of authorship or title right after a personal name, last of the
// nouns there (ハナコ ヤク, ホソカワ ダン, スズキ サク): a name suffix,
// apart from the name, read as the list says when the analyser took it for
// a name of its own.
bool word_after_name(UnitContext& c) {
    static const WordList& after_name = word_list("after-name-apart");
    const Token& t = c.t();
    const Token* before = c.i > 0 ? c.at(c.i - 1) : nullptr;
    if (t.entry >= 0 || t.space_before || !before || before->entry >= 0 || !person(class_of(*before)) ||
        !after_name.contains(t.surface))
        return false;
    const Token* next = c.touching_after(c.i);
    if (next && next->pos() == Pos::Noun && next->kind() != Kind::Dependent) return false;
    word_unit(c, t);
    Unit& u = c.out.back();
    u.cls = NAME_SUFFIX;
    std::u32string r = after_name.field(t.surface, 1);
    if (!r.empty()) {
        u.pieces.clear();
        u.pieces.push_back(kana_piece(r, t.begin));
        fill_size(u, t.surface);
    }
    return true;
}

namespace {

// The token at hand and the verb after it as one word, the verb, with the
// reading given.
bool verb_of_two_tokens(UnitContext& c, const Token& t, const Token& verb, const std::u32string& reading) {
    Unit u = unit_of(VERB, t);
    u.tok = &verb;
    u.pieces.push_back(kana_piece(reading, t.begin));
    fill_size(u, t.surface);
    c.out.push_back(std::move(u));
    ++c.i;
    return true;
}

}  // namespace

// A kanji alone and する after it that the dictionary knows as one verb
// (労する, though the analyser cut 労 + せ + ず): one word, the verb
// (ローセズ), as 愛する アイスル is.
bool one_kanji_and_suru(UnitContext& c) {
    const Token& t = c.t();
    const Token* s = c.touching_after(c.i);
    if (t.entry >= 0 || t.surface.size() != 1 || !is_kanji(t.surface[0]) || t.pos() != Pos::Noun || !s ||
        s->entry >= 0 || s->base != "する" || s->pos() != Pos::Verb)
        return false;
    if (!c.lexicon.single_verb(std::u32string(t.surface) + U"する")) return false;
    std::u32string kanji = braille_reading(t), rest = braille_reading(*s);
    if (kanji.empty() || rest.empty()) return false;
    return verb_of_two_tokens(c, t, *s, kanji + rest);
}

// A Sino-Japanese noun and 付ける or 付く right after it that the analyser
// cut as two words (勇気 + 付ける, 関連 + 付け): a verb made of the noun,
// its 付 voiced where the two join (rendaku), and so one word (ユーキヅケル,
// カンレンヅケ), as the dictionary's own 位置付ける イチヅケル is.  Not after
// a native noun, where the verb may keep its sound (傷付ける キズツケル).
bool noun_and_voiced_tsuku(UnitContext& c) {
    const Token& t = c.t();
    const Token* v = c.touching_after(c.i);
    if (t.entry >= 0 || t.pos() != Pos::Noun || t.kind() == Kind::Proper || t.origin != Origin::Sino ||
        t.surface.size() > 3 || !all_of(t.surface, is_kanji) || !v || v->entry >= 0 || v->pos() != Pos::Verb ||
        (v->base != "付ける" && v->base != "付く") || v->surface.empty() || v->surface[0] != U'付')
        return false;
    std::u32string noun = braille_reading(t), verb = braille_reading(*v);
    if (noun.empty() || verb.empty() || (verb[0] != U'ツ' && verb[0] != U'ヅ') || noun.find(U' ') != std::u32string::npos)
        return false;
    verb[0] = U'ヅ';
    return verb_of_two_tokens(c, t, *v, noun + verb);
}

}  // namespace translate
