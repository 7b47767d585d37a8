// Kana words: tokens of hiragana or katakana that the analyser cut where
// braille sees one word, or read as particles where they are none.  Tokens
// in, units out (or kana added to the unit before).
#include <algorithm>

#include "translate/kana.h"
#include "translate/readings.h"
#include "translate/text.h"
#include "translate/units.h"

namespace translate {

namespace {

// Reading as written with no pronunciation to go by: an う after an お- or
// う-row kana is the long vowel.  `before` is the kana before the first
// (0 for none).
void lengthen_u(std::u32string& k, char32_t before) {
    for (size_t j = 0; j < k.size(); ++j) {
        char32_t b = j > 0 ? k[j - 1] : before;
        if (k[j] == U'ウ' && in_set(kOURowKana, b)) k[j] = U'ー';
    }
}

// The vowel a kana ends in (ア イ ウ エ オ), 0 for none (ン, ッ, ー).
char32_t vowel_of(char32_t k) {
    static constexpr std::u32string_view rows[] = {
        U"アカサタナハマヤラワガザダバパァャヮ", U"イキシチニヒミリギジヂビピィ", U"ウクスツヌフムユルグズヅブプゥュヴ",
        U"エケセテネヘメレゲゼデベペェ", U"オコソトノホモヨロヲゴゾドボポォョ"};
    static constexpr std::u32string_view vowels = U"アイウエオ";
    for (size_t r = 0; r < 5; ++r)
        if (in_set(rows[r], k)) return vowels[r];
    return 0;
}

// The character of the text as written that became character k of the
// normalised text (0 when it is none of one character).
char32_t written_char(const Analysis& a, size_t k) {
    const size_t src = a.text.src[k];
    auto at = std::lower_bound(a.raw.src.begin(), a.raw.src.end(), src);
    return at != a.raw.src.end() && *at == src ? a.raw.chars[static_cast<size_t>(at - a.raw.src.begin())] : 0;
}

// The text of tokens i to j, which touch (a view of the line's text).
std::u32string_view run_text(UnitContext& c, size_t i, size_t j) {
    const Token& a = c.tk()[i];
    const Token& b = c.tk()[j];
    return std::u32string_view(c.a.text.chars.data() + a.begin, b.begin + b.surface.size() - a.begin);
}

// A token that no word begins with: a particle, an auxiliary, a filler, or
// a dependent verb or adjective.
bool cannot_begin_word(const Token& t) {
    return t.pos() == Pos::Particle || t.pos() == Pos::AuxVerb || t.pos() == Pos::Filler ||
           ((t.pos() == Pos::Verb || t.pos() == Pos::Adjective) && (t.kind() == Kind::Suffix || t.kind() == Kind::Dependent));
}

// A token that may go on a hiragana word cut in pieces.
bool piece_of_word(const Token& x) {
    return x.entry < 0 && !x.space_before && all_of(x.surface, is_hira) &&
           ((x.pos() == Pos::Noun && x.kind() != Kind::Dependent) || x.pos() == Pos::Adverb ||
            (x.pos() == Pos::Particle && x.surface == U"ん"));
}

// Two units of one token, cut after `cut` characters of its surface and
// `rcut` of its reading: the first of class `first`, the rest `rest`.
void two_units(UnitContext& c, const Token& t, const std::u32string& r, size_t cut, size_t rcut, Cls first, Cls rest) {
    Unit u = unit_of(first, t);
    u.tok = &t;
    add_reading(u, r.substr(0, rcut), t.begin);
    fill_size(u, t.surface.substr(0, cut));
    c.out.push_back(std::move(u));
    Unit v = unit_of(rest, t);
    v.tok = &t;
    v.begin = t.begin + cut;
    v.space_before = false;
    add_reading(v, r.substr(rcut), t.begin + cut);
    fill_size(v, t.surface.substr(cut));
    c.out.push_back(std::move(v));
}

// One unit of class `cls` for tokens first to last, read `k` (kana as
// written, blanks for word blanks); the rules go on after the last.
void written_unit(UnitContext& c, Cls cls, size_t first, size_t last, std::u32string_view k) {
    const Token& t = c.tk()[first];
    Unit u = unit_of(cls, t);
    u.tok = &c.tk()[last];
    add_reading(u, k, t.begin);
    fill_size(u, k);
    c.out.push_back(std::move(u));
    c.i = last;
}

}  // namespace

// いう ending a word the analyser holds whole (そういう, こういう, the
// particles とかいう, っていう) is the verb, a word of its own: ソー イウ,
// タワートカ イウ.
bool iu_stands_apart(UnitContext& c) {
    const Token& t = c.t();
    std::u32string_view s = t.surface;
    bool holder = t.pos() == Pos::Other || (t.pos() == Pos::Particle && t.detail() == Detail::Phrase);
    if (t.entry >= 0 || !holder || s.size() < 3 || s.substr(s.size() - 2) != U"いう" || !all_of(s, is_hira)) return false;
    std::u32string r = braille_reading(t);
    if (r.size() < 3 || r.substr(r.size() - 2) != U"イウ") return false;
    two_units(c, t, r, s.size() - 2, r.size() - 2, t.pos() == Pos::Particle ? PARTICLE : OTHER, VERB);
    return true;
}

// なくなる right after the く of an adjective or of たい is the adjective
// ない and the verb なる, each a word (タベタク ナク ナル); elsewhere it is
// the verb "be lost" (サイフガ ナクナル).
bool naku_naru_after_ku(UnitContext& c) {
    const Token& t = c.t();
    const Token* before = c.i > 0 ? c.at(c.i - 1) : nullptr;
    if (t.entry >= 0 || t.base != "なくなる" || t.surface.substr(0, 3) != U"なくな" || t.space_before || !before)
        return false;
    bool ku = (before->pos() == Pos::Adjective || before->pos() == Pos::AuxVerb) && !before->surface.empty() &&
              before->surface.back() == U'く';
    std::u32string r = braille_reading(t);
    if (!ku || r.substr(0, 3) != U"ナクナ") return false;
    two_units(c, t, r, 2, 2, ADJ, VERB);
    return true;
}

// A word written in hiragana that the analyser cut into pieces it cannot
// begin with (がっ + こう, べ + ん + きょう: a particle, an auxiliary or a
// dependent verb first in a word, or a filler before a noun, え + いが):
// the pieces are one word, read as written.  Not を, which is no piece of
// a word where it is no お (word-initial-wo), but the particle (a wrapped
// line that begins をそれぞれ: ヲ ソレゾレ).
bool hiragana_pieces(UnitContext& c) {
    const std::vector<Token>& tk = c.tk();
    const Token& t = c.t();
    std::u32string_view s = t.surface;
    const size_t i = c.i, n = c.n();
    if (s.empty() || s.size() > 2 || !is_hira(s[0]) || i + 1 >= n || t.entry >= 0 || !all_of(s, is_hira)) return false;
    if (s == U"を") return false;
    bool word_before = i > 0 && !t.space_before && !tk[i - 1].surface.empty() && is_word_char(tk[i - 1].surface.back());
    if (word_before || !cannot_begin_word(t)) return false;
    size_t j = i;
    while (j + 1 < n && piece_of_word(tk[j + 1])) ++j;
    if (j == i || tk[j].pos() == Pos::Particle) return false;
    std::u32string k;
    for (size_t m = i; m <= j; ++m) k += katakana_of(tk[m].surface);
    lengthen_u(k, U'\0');
    written_unit(c, NOUN, i, j, k);
    return true;
}

// A hiragana word said twice that the analyser cut into pieces (め + えめ +
// え, ぶ + ぶ), the second time perhaps voiced (ふ + ぶ): one word, as
// written (メエメエ, フブ, チューチュー).  The run holds no particle or
// auxiliary, but where it begins with one or with a filler or an
// interjection: a word of two kana said twice, cut into particles and
// fillers, interjections or verbs that no word of the text is (か + あ +
// か + あ of かあかあ, が + あ + が + あ, も + うも + う of もうもう).  Not a
// run of particles alone (で + は + で + は), nor one with a noun or an
// adverb (それはそれは, すもももも).  A word of the dictionary said twice
// (では + では, the conjunction) keeps its reading each time (デワデワ).
namespace {

// A vowel said again and again (あ + あっ, え + ええ, う + うっ) that the
// analyser cut: one word, each vowel as written (アアッ, エエエ, ウウッ; no
// long vowel, as in ううん), a small っ after the last.  Tokens i to the
// last whose surfaces are one vowel kana only, the last perhaps ending in
// っ.
bool vowel_said_again(UnitContext& c) {
    const std::vector<Token>& tk = c.tk();
    const size_t i = c.i, n = c.n();
    const std::u32string_view s = tk[i].surface;
    if (s.empty() || !in_set(U"あいうえお", s[0]) || tk[i].entry >= 0) return false;
    const char32_t v = s[0];
    auto vowels = [v](std::u32string_view x, bool last) {
        if (last && x.size() > 1 && x.back() == U'っ') x.remove_suffix(1);
        return all_of(x, [v](char32_t ch) { return ch == v; });
    };
    if (!vowels(s, false)) return false;
    size_t j = i;
    while (j + 1 < n && !tk[j + 1].space_before && tk[j + 1].entry < 0 && vowels(tk[j + 1].surface, true)) {
        ++j;
        if (tk[j].surface.back() == U'っ') break;
    }
    if (j == i) return false;
    std::u32string_view run = run_text(c, i, j);
    Unit u = unit_of(OTHER, tk[i]);
    u.tok = &tk[j];
    add_reading(u, katakana_of(run), tk[i].begin);
    fill_size(u, run);
    c.out.push_back(std::move(u));
    c.i = j;
    return true;
}

// A laugh or a sound that the analyser cut into words (ほほ + ほ, あ + は +
// は, い + ひひ): one kana said three times or more (ほほほ, くくく), or a
// vowel (or わ) and the は-row kana of its column said twice or more (あはは, えへへ,
// おほほほ).  One word, as written.  Not where a noun or a pronoun is among
// the pieces (もも + も of すもももも, ここ + ここ: words and particles).
bool laugh_cut_up(UnitContext& c) {
    const std::vector<Token>& tk = c.tk();
    const size_t i = c.i, n = c.n();
    auto piece = [](const Token& x) {
        return x.entry < 0 && !x.surface.empty() && all_of(x.surface, is_plain_hira) && x.pos() != Pos::Noun;
    };
    auto laugh = [](std::u32string_view r) {
        if (r.size() < 3) return false;
        const char32_t k = r.back();
        if (!all_of(r.substr(1), [k](char32_t ch) { return ch == k; })) return false;
        if (r[0] == k) return true;
        const char32_t kk = to_katakana(k);
        return in_set(U"ハヒフヘホ", kk) && in_set(U"あいうえおわ", r[0]) && vowel_of(to_katakana(r[0])) == vowel_of(kk);
    };
    // The first piece may be one kana the analyser took for a noun (わ 輪).
    const bool head = tk[i].entry < 0 && tk[i].surface.size() == 1 && is_plain_hira(tk[i].surface[0]);
    if (!(piece(tk[i]) || head) || (i > 0 && !tk[i].space_before && !tk[i - 1].surface.empty() && is_hira(tk[i - 1].surface.back())))
        return false;
    // The last kana and the particle と after it may be one noun to the
    // analyser (ひひ + ひと, は + は + はと): the laugh, then と.
    size_t last = i;
    bool and_to = false;
    for (size_t j = i + 1; j < n && j < i + 6 && !tk[j].space_before; ++j) {
        const std::u32string_view x = tk[j].surface;
        if (tk[j].entry < 0 && x.size() == 2 && x[1] == U'と' &&
            laugh(std::u32string(run_text(c, i, j - 1)) + x[0])) {
            last = j;
            and_to = true;
            break;
        }
        if (!piece(tk[j])) break;
        if (laugh(run_text(c, i, j))) last = j;
    }
    if (last == i) return false;
    const Token* after = c.touching_after(last);
    std::u32string_view run = run_text(c, i, last);
    if (and_to) run.remove_suffix(1);
    else if (after && !after->surface.empty() && after->surface[0] == run.back()) return false;
    Unit u = unit_of(OTHER, tk[i]);
    u.tok = &tk[last];
    add_reading(u, katakana_of(run), tk[i].begin);
    fill_size(u, run);
    c.out.push_back(std::move(u));
    if (and_to) {
        Unit to = unit_of(PARTICLE, tk[last]);
        to.begin = tk[last].begin + 1;
        add_reading(to, U"ト", to.begin);
        fill_size(to, U"と");
        c.out.push_back(std::move(to));
    }
    c.i = last;
    return true;
}

}  // namespace

bool hiragana_said_twice(UnitContext& c) {
    if (vowel_said_again(c) || laugh_cut_up(c)) return true;
    const std::vector<Token>& tk = c.tk();
    const size_t i = c.i, n = c.n();
    auto bound = [](const Token& x) { return x.pos() == Pos::Particle || x.pos() == Pos::AuxVerb; };
    auto fragment = [](const Token& x) {
        return x.pos() == Pos::Filler || x.pos() == Pos::Other || x.pos() == Pos::Verb;
    };
    const bool cut_up = bound(tk[i]) || tk[i].pos() == Pos::Filler || tk[i].pos() == Pos::Other;
    auto piece = [&](const Token& x) {
        return x.entry < 0 && all_of(x.surface, is_plain_hira) && (cut_up ? bound(x) || fragment(x) : !bound(x));
    };
    if (!piece(tk[i]) || tk[i].surface.size() > 2) return false;
    std::u32string run(tk[i].surface);
    bool all_bound = bound(tk[i]), any_bound = all_bound;
    for (size_t j = i + 1; j < n && j < i + 4 && piece(tk[j]) && !tk[j].space_before; ++j) {
        run += tk[j].surface;
        all_bound = all_bound && bound(tk[j]);
        any_bound = any_bound || bound(tk[j]);
        if (run.size() % 2 != 0 || run.size() > 8 || all_bound || (any_bound && run.size() != 4)) continue;
        size_t h = run.size() / 2;
        char32_t first = run[0], again = run[h];
        bool voiced = in_set(kVoiceable, to_katakana(first)) && again == first + 1;
        if (run.compare(h + 1, h - 1, run, 1, h - 1) != 0 || (again != first && !voiced)) continue;
        Unit u = unit_of(OTHER, tk[i]);
        u.tok = &tk[j];
        std::u32string k = katakana_of(run);
        lengthen_u(k, U'\0');
        // A word of the dictionary said twice, the first time a token of its
        // own and no particle (では + では, では + で + は): read as the tokens
        // read, the は of では ワ (デワデワ).
        if (!bound(tk[i]) && tk[i].surface.size() == h) {
            std::u32string read;
            for (size_t m = i; m <= j; ++m) {
                std::u32string r = braille_reading(tk[m]);
                if (r.size() != tk[m].surface.size()) break;
                read += r;
            }
            if (read.size() == run.size() && read.compare(0, h, read, h, h) == 0) k = read;
        }
        add_reading(u, k, tk[i].begin);
        fill_size(u, run);
        c.out.push_back(std::move(u));
        c.i = j;
        return true;
    }
    return false;
}

// A token that begins with a small kana (り + ょこう from りょこう): the
// analyser cut a sound in two.  Its kana go on with the word before, as
// written.
bool small_kana_goes_on(UnitContext& c) {
    const Token& t = c.t();
    std::u32string_view s = t.surface;
    // A small vowel written after a hiragana that the normalisation made
    // full size (おかァ おかあ, 母さァん) and the analyser took for the head
    // of a word of its own.
    const bool written_small = !s.empty() && in_set(U"アイウエオ", to_katakana(s[0])) &&
                               in_set(U"ァィゥェォぁぃぅぇぉ", written_char(c.a, t.begin));
    if (s.empty() || (!written_small && !((s[0] >= U'ぁ' && s[0] <= U'ょ') || (s[0] >= U'ァ' && s[0] <= U'ョ'))) ||
        (!written_small && !in_set(kSmallKana, to_katakana(s[0]))) || t.space_before || !all_of(s, is_kana))
        return false;
    Piece* p = c.last_kana();
    if (!p || p->text.empty()) return false;
    std::u32string k = katakana_of(s);
    lengthen_u(k, p->text.back());
    Unit& before = c.out.back();
    // A small vowel right after a kanji makes no sound with the reading
    // before it: it is the vowel drawn out, written full size (君ィ キミイ).
    // Where the reading ends in that vowel made long (センセイ, トー), it
    // writes out the long vowel (先生ぇ センセエ).
    if (in_set(U"ァィゥェォ", k[0]) && t.begin > 0 && is_kanji(c.a.text.chars[t.begin - 1])) {
        ++k[0];
        std::u32string& r = p->text;
        const char32_t end = r.back(), v = r.size() > 1 ? vowel_of(r[r.size() - 2]) : 0;
        if (v == k[0] && (end == U'ー' || (end == U'イ' && v == U'エ') || (end == U'ウ' && (v == U'オ' || v == U'ウ')))) {
            r.pop_back();
            --before.mora;
        }
    }
    before.mora += mora_of(k);
    before.full = before.full || before.mora >= 3;
    p->text += k;
    return true;
}

// The same particle twice running is no particle but a word said over
// (ははは, a laugh): ハ as written.
bool particle_said_twice(UnitContext& c) {
    const std::vector<Token>& tk = c.tk();
    const Token& t = c.t();
    std::u32string_view s = t.surface;
    if (s.size() != 1 || (s[0] != U'は' && s[0] != U'へ') || t.pos() != Pos::Particle) return false;
    bool twice = (c.i > 0 && tk[c.i - 1].surface == s && !t.space_before) ||
                 (c.i + 1 < c.n() && tk[c.i + 1].surface == s && !tk[c.i + 1].space_before);
    if (!twice) return false;
    Unit u = unit_of(OTHER, t);
    u.tok = &t;
    add_reading(u, katakana_of(s), t.begin);
    u.mora = 1;
    c.out.push_back(std::move(u));
    return true;
}

// A lone う after an お-row kana lengthens it (あのう, 行こう).
bool lone_u_lengthens(UnitContext& c) {
    const Token& t = c.t();
    Piece* p = c.last_kana();
    if (t.surface.size() != 1 || t.surface[0] != U'う' || !p || t.space_before || p->text.empty() || !in_set(kORowKana, p->text.back()))
        return false;
    Unit u;
    u.cls = AUX;
    u.tok = &t;
    u.begin = t.begin;
    add_reading(u, U"ー", t.begin);
    c.out.push_back(std::move(u));
    return true;
}

}  // namespace translate

namespace translate {

namespace {

// A token of hiragana, not an entry of the tables, that touches the one
// before it.
bool touching_hiragana(const Token& x) {
    return x.entry < 0 && !x.space_before && all_of(x.surface, is_hira);
}

}  // namespace

// Words in the old kana use, that write ず and じ as づ and ぢ (まづ, 一つ
// づつ, わづか): the analyser does not know them, or cuts them up.  Where
// the same kana with ず and じ are one word of the dictionary, the tokens
// are that word, read as it is read (マズ, ズツ, ワズカ).  Words that write
// づ where braille does (つづく, 三日月) are words of the dictionary as they
// are, and the same kana with ず are none.
namespace {

// Kana in the modern use: ず for づ, じ for ぢ.
std::u32string modern_kana(std::u32string_view old) {
    std::u32string modern(old);
    for (char32_t& ch : modern) {
        if (ch == U'づ') ch = U'ず';
        if (ch == U'ぢ') ch = U'じ';
    }
    return modern;
}

// Token t becomes dictionary word w, written `surface`.
void take_word(Token& t, const Token& w, std::u32string_view surface) {
    t.surface = surface;
    t.cls = w.cls;
    t.form = w.form;
    t.origin = w.origin;
    t.reading = w.reading;
    t.pron = w.pron;
    t.base = w.base;
    t.lemma = w.lemma;
    t.lemma_reading = w.lemma_reading;
    t.unknown = false;
}

// A verb of the old conjugation of the ダ row (出づ, 詣づ, 撫づ): no verb of
// today ends in づ, and today's kana write its づ as ず (いづる イズル).
bool old_da_row_verb(const Token& t) {
    static constexpr std::string_view zu = "づ";
    return t.pos() == Pos::Verb && t.base.size() > zu.size() && t.base.substr(t.base.size() - zu.size()) == zu;
}

// A kanji numeral the analyser cut from the counter つ of native counting,
// joining the つ to an old-kana づつ after it (三 + つづ + つ of 三つづつ):
// when the numeral with the つ and the rest with ず are words of the
// dictionary (三つ, ずつ), the tokens are those two words.
bool count_before_old_zutsu(UnitContext& c) {
    std::vector<Token>& tk = c.tk();
    const size_t i = c.i;
    const Token& num = tk[i];
    if (num.entry >= 0 || num.kind() != Kind::Numeral || num.surface.size() != 1 || kanji_digit(num.surface[0]) < 1 ||
        i + 1 >= c.n() || !touching_hiragana(tk[i + 1]) || tk[i + 1].surface.size() < 2 || tk[i + 1].surface[0] != U'つ')
        return false;
    size_t j = i + 1;
    while (j + 1 < c.n() && j < i + 3 && touching_hiragana(tk[j + 1]) && run_text(c, i + 1, j).size() < 3) ++j;
    std::u32string_view run = run_text(c, i, j), rest = run.substr(2);
    if (rest.find(U'づ') == std::u32string_view::npos) return false;
    Token count, zutsu;
    if (!c.lexicon.word(run.substr(0, 2), count) || count.reading.empty() || count.pos() != Pos::Noun ||
        !c.lexicon.word(modern_kana(rest), zutsu) || zutsu.reading.empty() || zutsu.pos() != Pos::Particle)
        return false;
    take_word(tk[i], count, run.substr(0, 2));
    take_word(tk[i + 1], zutsu, rest);
    tk[i + 1].begin = num.begin + 2;
    word_unit(c, tk[i]);
    word_unit(c, tk[i + 1]);
    c.i = j;
    return true;
}

}  // namespace

bool historical_zu(UnitContext& c) {
    std::vector<Token>& tk = c.tk();
    const size_t i = c.i, n = c.n();
    if (count_before_old_zutsu(c)) return true;
    if (tk[i].entry >= 0 || !all_of(tk[i].surface, is_hira)) return false;
    size_t last = i;
    while (last + 1 < n && last < i + 3 && touching_hiragana(tk[last + 1])) ++last;
    const bool old_verb = old_da_row_verb(tk[i]);
    for (size_t j = last + 1; j-- > i;) {
        bool unknown = false;
        for (size_t m = i; m <= j; ++m) unknown = unknown || tk[m].unknown;
        std::u32string_view old = run_text(c, i, j);
        if ((!unknown && !old_verb && j == i) || old.find_first_of(U"づぢ") == std::u32string_view::npos) continue;
        // The words' dictionary first, then the reading dictionary, which
        // knows more words in kana (みずうみ).
        Token w;
        const std::u32string modern = modern_kana(old);
        if ((!c.lexicon.word(modern, w) || w.reading.empty()) && (!c.lexicon.reading_word(modern, w) || w.reading.empty()))
            continue;
        // A particle or an auxiliary goes on a word: alone (づゝ) it is none.
        bool word_before = i > 0 && !tk[i].space_before && !tk[i - 1].surface.empty() && is_word_char(tk[i - 1].surface.back());
        if (cannot_begin_word(w) && !word_before) continue;
        take_word(tk[i], w, old);
        word_unit(c, tk[i]);
        c.i = j;
        return true;
    }
    // An old verb whose form with ず is no word of its own (いづる): the
    // verb, its づ read ズ.
    if (!old_verb) return false;
    word_unit(c, tk[i]);
    for (Piece& p : c.out.back().pieces)
        if (p.kind == Piece::Kana) std::replace(p.text.begin(), p.text.end(), U'ヅ', U'ズ');
    return true;
}

// を in the old kana use at the head of a word (をどり, をりがみ, をんな):
// no particle, but the お of a word, read with the hiragana that follow as
// written (オドリ), a word of its own.  The word is the longest run of the
// hiragana after it, up to a particle を, は or へ, that makes with お a
// word of either dictionary (をどりの: おどり; をんなも: おんな); none, and
// it is the particle.  And it is such an お only where を cannot be the
// particle: nothing before it could take one (the line's start, an opening
// bracket or a punctuation mark, with or without blanks after it), or
// nothing after it could follow one (an auxiliary, a dependent verb, a
// suffix, a word the dictionary does not know).  After a word of any
// kind, with a blank between or not (MD をかりる, ファイル をひらく; a
// closing bracket or a sign such as ○ takes a particle too), and before a
// word a particle may stand before, it is the particle.
bool word_initial_wo(UnitContext& c) {
    const std::vector<Token>& tk = c.tk();
    const Token& t = c.t();
    const size_t i = c.i, n = c.n();
    if (t.entry >= 0 || t.surface != U"を" || i + 1 >= n || !touching_hiragana(tk[i + 1])) return false;
    const Token& next = tk[i + 1];
    bool no_word_before = i == 0 || tk[i - 1].surface.empty() ||
                          in_set(U"「『（(〔［[【〈《“‘、。，,・！？!?", tk[i - 1].surface.back());
    bool cannot_follow = next.unknown || next.pos() == Pos::AuxVerb ||
                         ((next.pos() == Pos::Verb || next.pos() == Pos::Adjective) &&
                          (next.kind() == Kind::Dependent || next.kind() == Kind::Suffix)) ||
                         (next.pos() == Pos::Noun && next.kind() == Kind::Suffix);
    if (!(no_word_before && next.pos() != Pos::Particle) && !cannot_follow) return false;
    size_t last = i + 1;
    while (last + 1 < n && touching_hiragana(tk[last + 1])) {
        const Token& x = tk[last + 1];
        if (x.pos() == Pos::Particle && (x.surface == U"を" || x.surface == U"は" || x.surface == U"へ")) break;
        ++last;
    }
    for (size_t j = last; j > i; --j) {
        const std::u32string o = U"お" + std::u32string(run_text(c, i + 1, j));
        Token w;
        bool known = (c.lexicon.word(o, w) && !w.reading.empty() && !cannot_begin_word(w)) ||
                     (c.lexicon.reading_word(o, w) && !w.unknown && !w.reading.empty() && !cannot_begin_word(w));
        if (!known) continue;
        std::u32string k = U"オ" + katakana_of(run_text(c, i + 1, j));
        lengthen_u(k, U'\0');
        written_unit(c, NOUN, i, j, k);
        return true;
    }
    return false;
}

// A loanword that writes a long vowel as the vowel again (ヘリコプタア,
// テエブル) and that the dictionary does not know so: where the word with ー
// for each vowel that repeats the one before is a word of the dictionary,
// it is written with ー (ヘリコプター).  Words the dictionary knows as written
// (ボウリング, カルシウム) are kept.
bool vowel_for_long_vowel(UnitContext& c) {
    const Token& t = c.t();
    std::u32string_view s = t.surface;
    if (t.entry >= 0 || !t.unknown || s.size() < 3 || !all_of(s, is_kata)) return false;
    std::u32string longer(s);
    bool changed = false;
    for (size_t j = 1; j < longer.size(); ++j) {
        if (in_set(U"アイウエオ", longer[j]) && vowel_of(longer[j - 1]) == longer[j]) {
            longer[j] = U'ー';
            changed = true;
        }
    }
    Token w;
    if (!changed || !c.lexicon.word(longer, w) || w.reading.empty() || w.pos() != Pos::Noun) return false;
    written_unit(c, class_of(w), c.i, c.i, longer);
    return true;
}

// ヱ and ヰ in a loanword of the old kana use (ヱルテル) stand for the
// sounds ウェ and ウィ; the normalisation made them エ and イ for the
// analyser.  A word the dictionaries know with エ or イ, whole or in parts,
// in katakana or in hiragana (ヱビス, えびす, a Japanese name; ヱビス
// ビール), keeps them; one they do not know is a loanword, written with the
// special sounds (ウェルテル).
bool old_kana_loanword(UnitContext& c) {
    const Token& t = c.t();
    std::u32string_view s = t.surface;
    if (t.entry >= 0 || !t.unknown || t.noun_cuts || t.common_cuts || !all_of(s, is_kata)) return false;
    std::u32string k;
    bool old = false;
    for (size_t m = 0; m < s.size(); ++m) {
        char32_t r = written_char(c.a, t.begin + m);
        if ((r == U'ヱ' && s[m] == U'エ') || (r == U'ヰ' && s[m] == U'イ')) {
            k += U'ウ';
            k += s[m] == U'エ' ? U'ェ' : U'ィ';
            old = true;
        } else {
            k += s[m];
        }
    }
    if (!old) return false;
    // A Japanese word written in katakana is a word in hiragana too.
    Token native;
    if (c.lexicon.word(hiragana_of(s), native) && !native.reading.empty()) return false;
    written_unit(c, NOUN, c.i, c.i, k);
    return true;
}

}  // namespace translate
