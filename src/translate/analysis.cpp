// Analysis: a line of text in; the normalised text and its tokens out.
// MeCab analyses it in pieces of about 512 characters, with the surfaces of
// the exceptions table kept whole by boundary constraints; the dictionary's
// adapter turns each node's feature into the token record.
#include "translate/analysis.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>

#include "translate/cells.h"
#include "translate/kana.h"
#include "translate/words.h"

#ifdef KIV_HAVE_MECAB
#include <mecab.h>
#endif
// The Debian packages of the dictionaries (scripts/deps, through the build).
#ifndef KIV_WORDS_PACKAGE
#define KIV_WORDS_PACKAGE "mecab-ipadic-utf8"
#endif
#ifndef KIV_READINGS_PACKAGE
#define KIV_READINGS_PACKAGE "unidic-mecab"
#endif

namespace translate {

struct Analyser::MeCab {
#ifdef KIV_HAVE_MECAB
    mecab_t* tagger = nullptr;
    mecab_lattice_t* lattice = nullptr;
    mecab_lattice_t* lookup = nullptr;
    mecab_t* reader = nullptr;  // the reading dictionary
    mecab_lattice_t* reading = nullptr;
    ~MeCab() {
        if (reading) mecab_lattice_destroy(reading);
        if (reader) mecab_destroy(reader);
        if (lookup) mecab_lattice_destroy(lookup);
        if (lattice) mecab_lattice_destroy(lattice);
        if (tagger) mecab_destroy(tagger);
    }
#endif
};

Analyser::Analyser() : mecab_(std::make_unique<MeCab>()) {}
Analyser::~Analyser() = default;

namespace {

[[maybe_unused]] bool usable_dicdir(const std::string& dir) {
    std::ifstream f(dir + "/sys.dic", std::ios::binary);
    return static_cast<bool>(f);
}

// The directories tried for the dictionary, in order.
[[maybe_unused]] std::vector<std::string> dictionary_dirs(const std::string& dicdir) {
    if (!dicdir.empty()) return {dicdir};
    std::vector<std::string> dirs;
    if (const char* env = std::getenv("KIV_MECAB_DICDIR")) dirs.push_back(env);
    dirs.push_back("/var/lib/mecab/dic/ipadic-utf8");
#ifdef KIV_MECAB_DICDIR
    dirs.push_back(std::string(KIV_MECAB_DICDIR) + "/ipadic-utf8");
    dirs.push_back(KIV_MECAB_DICDIR);
#endif
    dirs.push_back("/usr/lib/x86_64-linux-gnu/mecab/dic/ipadic-utf8");
    dirs.push_back("/usr/share/mecab/dic/ipadic");
    dirs.push_back("/usr/lib/mecab/dic/ipadic-utf8");
    return dirs;
}

// The directories tried for the reading dictionary, in order; empty when
// it is turned off.
[[maybe_unused]] std::vector<std::string> reading_dictionary_dirs() {
    std::vector<std::string> dirs;
    // One named is the only one tried: a wrong name is not passed over.
    if (const char* env = std::getenv("KIV_MECAB_READING_DICDIR")) {
        if (std::strcmp(env, "none") != 0) dirs.push_back(env);
        return dirs;
    }
    dirs.push_back("/var/lib/mecab/dic/unidic");
#ifdef KIV_MECAB_DICDIR
    dirs.push_back(std::string(KIV_MECAB_DICDIR) + "/unidic");
#endif
    dirs.push_back("/usr/lib/x86_64-linux-gnu/mecab/dic/unidic");
    dirs.push_back("/usr/share/mecab/dic/unidic");
    return dirs;
}

[[maybe_unused]] std::string file_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

bool Analyser::open(const std::string& dicdir, std::string* error) {
#ifndef KIV_HAVE_MECAB
    (void)dicdir;
    *error = "translation needs MeCab, and this kiv was built without it "
             "(install the packages of: sh scripts/deps translator, then build again)";
    return false;
#else
    auto first_usable = [](const std::vector<std::string>& dirs) {
        for (const std::string& d : dirs)
            if (usable_dicdir(d)) return d;
        return std::string();
    };
    // The dictionary's own dicrc serves as the resource file, so that no
    // mecabrc is needed; it also tells the layout of the features.
    auto open_tagger = [error](const std::string& dir, mecab_t*& tagger) {
        std::string arg = "-r " + dir + "/dicrc -d " + dir;
        tagger = mecab_new2(arg.c_str());
        if (!tagger) {
            *error = std::string("MeCab could not open the dictionary in ") + dir + ": " + mecab_strerror(nullptr);
            return false;
        }
        const mecab_dictionary_info_t* info = mecab_dictionary_info(tagger);
        if (!info || (std::strcmp(info->charset, "utf-8") != 0 && std::strcmp(info->charset, "utf8") != 0 &&
                      std::strcmp(info->charset, "UTF-8") != 0)) {
            *error = "the MeCab dictionary in " + dir + " is not UTF-8";
            return false;
        }
        return true;
    };
    std::vector<std::string> dirs = dictionary_dirs(dicdir);
    std::string dir = first_usable(dirs);
    std::vector<std::string> reading_dirs = reading_dictionary_dirs();
    std::string reading_dir = first_usable(reading_dirs);
    if (dir.empty() || (!reading_dirs.empty() && reading_dir.empty())) {
        // Both are named when both are missing, each with its package.
        std::string missing;
        if (dir.empty()) missing = "the dictionary for the words (tried " + dirs.front() + " and others; Debian package " KIV_WORDS_PACKAGE ")";
        if (!reading_dirs.empty() && reading_dir.empty())
            missing += (missing.empty() ? "" : " and ") + std::string("the dictionary for the readings (tried ") +
                       reading_dirs.front() + (reading_dirs.size() > 1 ? " and others" : "") + "; Debian package " KIV_READINGS_PACKAGE
                       ", or KIV_MECAB_READING_DICDIR=none to do without)";
        *error = "MeCab dictionary missing: " + missing;
        return false;
    }
    if (!open_tagger(dir, mecab_->tagger)) return false;
    layout_ = layout_of_dicrc(file_text(dir + "/dicrc"));
    if (!reading_dir.empty()) {
        std::unique_ptr<DictionaryLayout> reading_layout = layout_of_dicrc(file_text(reading_dir + "/dicrc"));
        // The words' dictionary is the reading one already: one is enough.
        if (std::strcmp(reading_layout->name(), layout_->name()) != 0) {
            if (!open_tagger(reading_dir, mecab_->reader)) return false;
            reading_layout_ = std::move(reading_layout);
            mecab_->reading = mecab_lattice_new();
            if (!mecab_->reading) {
                *error = "MeCab could not make a lattice";
                return false;
            }
        }
    }
    mecab_->lattice = mecab_lattice_new();
    mecab_->lookup = mecab_lattice_new();
    if (!mecab_->lattice || !mecab_->lookup) {
        *error = "MeCab could not make a lattice";
        return false;
    }
    return true;
#endif
}

void Analyser::open_lexicon(const std::string& path) {
    if (path.empty()) return;
    std::string error;
    if (lexicon_.load(path, &error)) return;
    static bool said = false;  // one note a run, however many translators
    if (!said)
        std::fprintf(stderr,
                     "kiv: the reading lexicon is missing (%s; Debian package skkdic, then build again): "
                     "words are read without it\n",
                     error.c_str());
    said = true;
}

void Analyser::read_feature(const char* feature, Token& t) {
    CachedFeature& slot = feature_cache_[(reinterpret_cast<uintptr_t>(feature) >> 3) % feature_cache_.size()];
    std::string_view* texts[4] = {&t.reading, &t.pron, &t.base, &t.lemma};
    if (slot.feature != feature) {
        Token r;
        std::string_view f(feature);
        layout_->read(f, r);
        slot.feature = feature;
        slot.cls = r.cls;
        slot.form = r.form;
        slot.origin = r.origin;
        slot.no_reading = r.unknown;
        const std::string_view* from[4] = {&r.reading, &r.pron, &r.base, &r.lemma};
        for (int k = 0; k < 4; ++k) {
            bool fits = f.size() < 0xFFFF;
            slot.at[k] = fits && !from[k]->empty() ? static_cast<uint16_t>(from[k]->data() - feature) : 0;
            slot.len[k] = fits ? static_cast<uint16_t>(from[k]->size()) : 0;
        }
        if (f.size() >= 0xFFFF) slot.feature = nullptr;  // too long to keep: read each time
        if (!slot.feature) {
            t.cls = r.cls, t.form = r.form, t.origin = r.origin;
            for (int k = 0; k < 4; ++k) *texts[k] = *from[k];
            if (r.unknown) t.unknown = true;
            return;
        }
    }
    t.cls = slot.cls;
    t.form = slot.form;
    t.origin = slot.origin;
    for (int k = 0; k < 4; ++k) *texts[k] = std::string_view(feature + slot.at[k], slot.len[k]);
    if (slot.no_reading) t.unknown = true;
}

namespace {

// A small hiragana vowel after a hiragana with which it makes no sound
// (さぁ, ねぇ, よぉ; not ふぁ, てぃ): the vowel drawn out in speech.  The
// analyser knows the word without it (にいさん, すごい, おはよ), and cuts
// the word into pieces where it is written (に + い + さ + ぁん), so it is
// analysed without the vowel, which braille then writes out in full
// (ニイサアン).
constexpr std::u32string_view kSmallHiraVowels = U"ぁぃぅぇぉ";

bool drawn_vowel(std::u32string_view s, size_t i) {
    if (i == 0 || !in_set(kSmallHiraVowels, s[i])) return false;
    if (in_set(kSmallHiraVowels, s[i - 1])) return drawn_vowel(s, i - 1);  // さぁぁん
    return is_plain_hira(s[i - 1]) && !one_sound(s[i - 1], s[i]);
}

// Reading (or pronunciation) r of a token with the drawn vowel at `at` in
// its surface put back: before the kana that follow it in the surface when
// r ends in them, else at the end.
std::string with_vowel(std::string_view r8, std::u32string_view surface, size_t at, char32_t vowel) {
    std::u32string r = u32(r8), tail;
    for (size_t k = at + 1; k < surface.size(); ++k)
        if (!drawn_vowel(surface, k)) tail += to_katakana(surface[k]);
    size_t pos = r.size();
    if (tail.size() <= r.size() && r.compare(r.size() - tail.size(), tail.size(), tail) == 0) pos = r.size() - tail.size();
    r.insert(pos, 1, to_katakana(vowel));
    return utf8(r);
}

}  // namespace

// The readings of the tokens that hold drawn vowels, with the vowels put
// back (in the surfaces they are already): after the reading dictionary's,
// which they amend.  Tokens read from the surface (no reading) and the
// exceptions' entries are left as they are.
void Analyser::restore_drawn_vowels(Analysis& a) {
    size_t j = 0;
    for (size_t v : a.drawn_vowels) {
        while (j < a.tokens.size() && a.tokens[j].begin + a.tokens[j].surface.size() <= v) ++j;
        if (j == a.tokens.size()) break;
        const Token& t = a.tokens[j];
        if (t.begin > v || t.entry >= 0 || t.reading.empty() || t.reading == "*") continue;
        std::string reading(t.reading), pron(t.pron.empty() ? t.reading : t.pron);
        for (const Analysis::Reread& r : a.rereads)
            if (r.token == j) {
                reading = a.read_texts.substr(r.reading_at, r.reading_len);
                pron = a.read_texts.substr(r.pron_at, r.pron_len);
            }
        const size_t at = v - t.begin;
        reading = with_vowel(reading, t.surface, at, a.text.chars[v]);
        pron = with_vowel(pron, t.surface, at, a.text.chars[v]);
        Analysis::Reread rr{j, a.read_texts.size(), reading.size(), 0, pron.size()};
        a.read_texts += reading;
        rr.pron_at = a.read_texts.size();
        a.read_texts += pron;
        a.rereads.push_back(rr);
    }
}

void Analyser::run(std::string_view utf8_text, const Exceptions& exceptions, Analysis& a) {
    decode_utf8(utf8_text, a.raw);
    normalize(a.raw, a.text);
    // The analyser's input and, for each of its bytes, the character it
    // belongs to: written through pointers into room for four bytes a
    // character (buffers that only grow, so that they are not cleared for
    // every line).
    const size_t n = a.text.chars.size();
    if (a.input.size() < n * 4) a.input.resize(n * 4);
    if (a.char_of.size() < n * 4 + 1) a.char_of.resize(n * 4 + 1);
    char* out = a.input.data();
    size_t* of = a.char_of.data();
    size_t len = 0;
    a.drawn_vowels.clear();
    for (size_t i = 0; i < n; ++i) {
        if (drawn_vowel(a.text.chars, i)) {
            a.drawn_vowels.push_back(i);
            continue;
        }
        size_t k = encode_utf8(a.text.chars[i], out + len);
        for (size_t b = 0; b < k; ++b) of[len + b] = i;
        len += k;
    }
    of[len] = n;
    a.input_size = len;

    a.tokens.clear();
    a.read_texts.clear();
    a.rereads.clear();
    const std::u32string& s = a.text.chars;
    // Long lines are analysed in pieces cut after a mark or a blank, so
    // that the analyser's lattice stays small.
    const size_t kPiece = 512;
    size_t begin = 0;
    while (begin < s.size()) {
        size_t end = s.size();
        if (end - begin > kPiece) {
            end = begin + kPiece;
            for (size_t k = end; k > begin + kPiece / 2; --k) {
                char32_t c = s[k - 1];
                if (c == U'。' || c == U'、' || c == U' ' || c == U'!' || c == U'?' || c == U'.') {
                    end = k;
                    break;
                }
            }
        }
        size_t first = a.tokens.size();
        analyse_piece(a, begin, end, exceptions);
        reread_piece(a, begin, end, first);
        begin = end;
    }
    restore_drawn_vowels(a);
    for (const Analysis::Reread& r : a.rereads) {
        Token& t = a.tokens[r.token];
        t.reading = std::string_view(a.read_texts.data() + r.reading_at, r.reading_len);
        t.pron = std::string_view(a.read_texts.data() + r.pron_at, r.pron_len);
    }
}

namespace {

// A katakana noun long enough to be a compound of two words of three morae
// (known to the dictionary or not).
bool long_katakana_noun(const Token& t) {
    return t.entry < 0 && t.surface.size() >= 6 && t.surface.size() < 32 && t.pos() == Pos::Noun &&
           (t.kind() == Kind::Common || t.kind() == Kind::Proper) && all_of(t.surface, is_kata);
}

}  // namespace

#ifdef KIV_HAVE_MECAB
namespace {

// The first byte of a character in the MeCab input (char_of rises).
size_t first_byte(const Analysis& a, size_t ch) {
    size_t lo = 0, hi = a.input_size;
    while (lo < hi) {
        size_t mid = (lo + hi) / 2;
        if (a.char_of[mid] < ch) lo = mid + 1;
        else hi = mid;
    }
    return lo;
}

// A long katakana noun: the places where it could be cut into two nouns of
// the dictionary, read off the lattice (which holds every word that begins
// where another ends), for the compound rule.
uint32_t noun_cuts(mecab_lattice_t* lattice, const mecab_node_t* n, size_t start, size_t chars,
                   const DictionaryLayout& layout) {
    auto noun = [&](size_t from, size_t to) {
        for (const mecab_node_t* m = mecab_lattice_get_begin_nodes(lattice, from); m; m = m->bnext)
            if (m->stat == MECAB_NOR_NODE && m->rlength == m->length && from + m->length == to &&
                layout.is_noun(m->feature))
                return true;
        return false;
    };
    uint32_t cuts = 0;
    for (size_t p = 3; p + 3 <= chars; ++p)
        if (noun(start, start + 3 * p) && noun(start + 3 * p, start + n->length)) cuts |= 1u << p;
    return cuts;
}

}  // namespace
#endif

void Analyser::analyse_piece(Analysis& a, size_t begin, size_t end, const Exceptions& exceptions) {
#ifdef KIV_HAVE_MECAB
    mecab_lattice_t* lattice = mecab_->lattice;
    const size_t b0 = first_byte(a, begin), b1 = first_byte(a, end);
    const char* base = a.input.data() + b0;
    mecab_lattice_set_sentence2(lattice, base, b1 - b0);
    std::vector<Span>& spans = a.spans;
    exceptions.find(a.text.chars, begin, end, spans);
    for (const Span& sp : spans) {
        mecab_lattice_set_boundary_constraint(lattice, first_byte(a, sp.from) - b0, MECAB_TOKEN_BOUNDARY);
        mecab_lattice_set_boundary_constraint(lattice, first_byte(a, sp.to) - b0, MECAB_TOKEN_BOUNDARY);
    }
    if (!mecab_parse_lattice(mecab_->tagger, lattice)) {
        // The analyser failed: every character becomes a token of its own.
        for (size_t i = begin; i < end; ++i) {
            Token t;
            t.surface = std::u32string_view(a.text.chars).substr(i, 1);
            t.begin = i;
            t.unknown = true;
            a.tokens.push_back(std::move(t));
        }
        return;
    }
    size_t span_i = 0;
    for (const mecab_node_t* n = mecab_lattice_get_bos_node(lattice); n; n = n->next) {
        if (n->stat == MECAB_BOS_NODE || n->stat == MECAB_EOS_NODE) continue;
        size_t off = static_cast<size_t>(n->surface - a.input.data());
        size_t ch = a.char_of[off];
        size_t ch_end = a.char_of[off + n->length];
        while (span_i < spans.size() && spans[span_i].to <= ch) ++span_i;
        Token t;
        t.begin = ch;
        // The blanks of the text before it, counted on the text (a piece
        // of a long line may begin after one).
        for (size_t b = ch; b > 0 && a.text.chars[b - 1] == U' '; --b) ++t.space_before;
        if (span_i < spans.size() && spans[span_i].from <= ch && ch < spans[span_i].to) {
            // Inside an entry's surface: the first token stands for it.
            if (ch != spans[span_i].from) continue;
            const Entry& e = exceptions[spans[span_i].entry];
            t.surface = e.surface;
            t.entry = spans[span_i].entry;
            t.cls = e.cls;
            a.tokens.push_back(std::move(t));
            continue;
        }
        t.surface = std::u32string_view(a.text.chars).substr(ch, ch_end - ch);
        t.unknown = n->stat == MECAB_UNK_NODE;
        read_feature(n->feature, t);
        if (n->stat == MECAB_NOR_NODE && long_katakana_noun(t) && n->length == 3 * t.surface.size())
            t.noun_cuts = noun_cuts(lattice, n, static_cast<size_t>(n->surface - base), t.surface.size(), *layout_);
        a.tokens.push_back(std::move(t));
    }
#else
    (void)a;
    (void)begin;
    (void)end;
    (void)exceptions;
#endif
}

namespace {

bool has_kanji(std::u32string_view s) {
    for (char32_t c : s)
        if (is_kanji(c)) return true;
    return false;
}

// A kanji the words' dictionary reads as a common noun of its own inside a
// run of kanji (柵 of 電気柵 as シガラミ, 年 of 年回忌 as トシ), or as a
// name the reading dictionary does not take it for there (章 of 章番号 as
// アキラ, 智 of 世間智 as サトシ), takes the
// reading dictionary's reading there when that is a Sino-Japanese one: in
// a compound a kanji is usually read on.  So does a kanji both take for a
// suffix after another kanji, whatever its origin, where the words'
// dictionary's suffix is another one (形 of 相似形 ケイ, not ガタ; 焼 of
// 南蛮焼 ヤキ, not ショウ): the reading dictionary has read the word before.
// A common noun of one kanji bound to an abbreviation in Latin letters (響 of
// N響, 旗 of UN旗) is such an element too: letters touching it count as the
// run.  Not katakana: beside a loanword a kanji is as often read native
// (ゴム底 ソコ, ハワイ島 トー), and the reading dictionary's choice there is
// no better than the other's; nor for the suffixes (形 of ハート形, ガタ).
bool binds_kanji(char32_t c) { return is_kanji(c) || is_letter(c); }

bool one_kanji_in_run(const Analysis& a, size_t j, const Token& r) {
    const Token& t = a.tokens[j];
    if (t.surface.size() != 1 || !is_kanji(t.surface[0]) || t.pos() != Pos::Noun) return false;
    if (r.pos() != Pos::Noun && r.pos() != Pos::Prefix) return false;
    const std::u32string& s = a.text.chars;
    if (t.kind() == Kind::Suffix && t.detail() == Detail::None && r.kind() == Kind::Suffix &&
        (r.origin == Origin::Sino || r.origin == Origin::Native))
        return t.begin > 0 && is_kanji(s[t.begin - 1]);
    if (t.kind() != Kind::Common && t.kind() != Kind::Proper) return false;
    if (r.kind() == Kind::Proper || r.origin != Origin::Sino) return false;
    return (t.begin > 0 && binds_kanji(s[t.begin - 1])) || (t.begin + 1 < s.size() && binds_kanji(s[t.begin + 1]));
}

// What shows the word before it to be a name: a suffix of people or places
// (さん, 氏, 市, 町, 駅), a personal name (the given name after a surname),
// or a title or a place suffix of the list (先生, 教授, 線).
bool name_goes_on(const Token* next) {
    static const WordList& titles = word_list("titles-after-name");
    if (!next || next->pos() != Pos::Noun) return false;
    if (next->kind() == Kind::Suffix && (next->detail() == Detail::Person || next->detail() == Detail::Place))
        return true;
    if (next->kind() == Kind::Proper && next->detail() == Detail::Person) return true;
    return titles.contains(next->surface);
}

// A word the reading dictionary holds as one common noun where the words'
// dictionary holds the same characters as a place name (葛籠 as a place
// ツヅロ) or as a verb's continuative form (入り ハイリ of 入り小作, with
// no kana ending after it): the place names and the verb forms are the
// words' dictionary's guesses for a word it lacks, and the reading
// dictionary's common noun reads better; the token becomes that noun.
// Not a form of the noun read otherwise than its headword (本当 as ホント),
// and not a surname or a place name before what only follows a name (大山
// 先生, 高山市, 出口さん): there it is the name.
bool common_noun_reads_better(const Token& t, const Token& r, const Token* next) {
    if (r.pos() != Pos::Noun || r.kind() != Kind::Common || r.origin == Origin::Name || r.unknown) return false;
    if (t.reading == r.reading || r.reading.empty() || r.lemma_reading != r.reading) return false;
    const bool name = t.pos() == Pos::Noun && t.kind() == Kind::Proper && !name_goes_on(next);
    const bool place = name && t.detail() == Detail::Place;
    const bool surname = name && t.cls.name == NamePart::Surname;
    const bool verb = t.pos() == Pos::Verb && t.form == Form::Continuative && next && !next->space_before &&
                      next->pos() == Pos::Noun && has_kanji(next->surface);
    return place || verb || surname;
}

// The second word of a compound that the reading dictionary reads with its
// first kana voiced where the words' dictionary reads it plain (不足 ブソク
// of 人手不足, 小屋 ゴヤ of 鳩小屋, 惚れ ボレ of 一目惚れ): the voicing where
// two words join (連濁).  The reading dictionary's connections know where
// it happens; the words' dictionary reads each word as it stands alone.
// Only after a noun (a prefix such as お seldom voices what follows), only
// a common noun or a verb's continuative form of native origin or a noun
// of the verbal kind (サ変), and only the voicing mark (泊 as パク is not
// this).
bool voiced_where_joined(const Analysis& a, size_t j, size_t first, const Token& r) {
    const Token& t = a.tokens[j];
    if (j == first || t.space_before || r.unknown || t.unknown) return false;
    const Token& before = a.tokens[j - 1];
    if (before.pos() != Pos::Noun || before.kind() == Kind::Numeral || before.entry >= 0 ||
        before.begin + before.surface.size() != t.begin)
        return false;
    const bool native_noun = t.pos() == Pos::Noun && t.kind() == Kind::Common && r.origin == Origin::Native;
    const bool verbal_noun = t.pos() == Pos::Noun && (t.kind() == Kind::Verbal || t.kind() == Kind::Other) &&
                             t.detail() == Detail::None &&
                             r.pos() == Pos::Noun && r.origin == Origin::Sino;
    const bool verb_form = t.pos() == Pos::Verb && t.form == Form::Continuative && r.origin == Origin::Native;
    if (!native_noun && !verbal_noun && !verb_form) return false;
    std::u32string plain = u32(t.reading), voiced = u32(r.reading);
    if (plain.empty() || plain.size() != voiced.size() || plain.compare(1, std::u32string::npos, voiced, 1) != 0)
        return false;
    return in_set(kVoiceable, plain[0]) && voiced[0] == plain[0] + 1;
}

// A word whose pronunciation in the words' dictionary only repeats its
// reading (量 リョウ as a suffix, 多重 タジュウ) where the reading dictionary,
// reading it the same, says the ウ long (リョー): the pronunciation is
// taken from the reading dictionary.  Only for Sino-Japanese words, where
// such a ウ is the long vowel of one kanji's reading (in 小内 コ + ウチ it
// begins the second), and nothing else may differ, so that a ウ that
// begins an element (宿運 シュクウン) stays as the first says it.
bool pron_only_repeats_reading(const Token& t, const Token& r) {
    if (t.unknown || r.unknown || r.origin != Origin::Sino || t.reading != r.reading || t.pron != t.reading || r.pron == r.reading) return false;
    std::u32string mine = u32(t.pron), theirs = u32(r.pron);
    if (mine.size() != theirs.size()) return false;
    for (size_t i = 0; i < mine.size(); ++i)
        if (mine[i] != theirs[i] && !(mine[i] == U'ウ' && theirs[i] == U'ー')) return false;
    return true;
}

// The token becomes the reading dictionary's word: its class, no
// inflection, and no base or lemma of the words' dictionary.
void take_class_of(Token& t, const Token& r) {
    t.cls = r.cls;
    t.form = Form::Other;
    t.base = t.lemma = std::string_view();
}

// A verb or an adjective written as a bare kanji, without its kana ending,
// inside a run of kanji (与 of 与死球 as アズカ, 暗 of 暗反応 as クラ) is
// no verb there but a piece of the compound: where the reading dictionary
// reads it as a Sino-Japanese noun, prefix or suffix, the token becomes
// that word.
bool bare_kanji_in_run(const Analysis& a, size_t j, const Token& r) {
    const Token& t = a.tokens[j];
    if (t.surface.size() != 1 || !is_kanji(t.surface[0]) || t.unknown || r.unknown) return false;
    if (t.pos() != Pos::Verb && t.pos() != Pos::Adjective) return false;
    if ((r.pos() != Pos::Noun && r.pos() != Pos::Prefix) || r.kind() == Kind::Proper || r.origin != Origin::Sino)
        return false;
    const std::u32string& s = a.text.chars;
    const bool before = t.begin > 0 && is_kanji(s[t.begin - 1]);
    const bool after = t.begin + 1 < s.size() && is_kanji(s[t.begin + 1]);
    const bool ending = t.begin + 1 < s.size() && is_kana(s[t.begin + 1]);
    return after || (before && !ending);
}

// A one-kanji noun ending a compound right after a noun that takes する
// (祝 of 卒業祝, 届 of 結婚届): the native noun written without its kana
// ending (祝い, 届け), as such nouns are in compounds of this kind, where
// the reading dictionary holds the bare kanji as that noun, its headword
// the kanji and the ending.  Not after other nouns, where a kanji so known
// is as often read on (関節包 ホウ, 鉄筋工 コウ), nor for a noun whose
// headword has no ending (戦 イクサ, 選挙戦 セン).
bool bare_native_noun_after_verbal(const Analysis& a, size_t j, size_t first) {
    const Token& t = a.tokens[j];
    if (j == first || t.surface.size() != 1 || !is_kanji(t.surface[0]) || t.entry >= 0 || t.unknown ||
        t.space_before || t.pos() != Pos::Noun || (t.kind() != Kind::Common && t.kind() != Kind::Verbal))
        return false;
    const std::u32string& s = a.text.chars;
    if (t.begin + 1 < s.size() && is_kanji(s[t.begin + 1])) return false;
    const Token& before = a.tokens[j - 1];
    return before.entry < 0 && before.pos() == Pos::Noun && before.kind() == Kind::Verbal &&
           before.begin + before.surface.size() == t.begin && all_of(before.surface, is_kanji);
}

// The reading dictionary's word for the bare kanji of such a noun: a
// common noun of native origin whose headword is the kanji and kana, read
// as its headword is (or with its first kana voiced where it joins: 払
// バライ), not in an old or spoken form of it (例 read タトイ for 例え).
bool native_noun_without_ending(const Token& r, char32_t kanji) {
    if (r.unknown || r.pos() != Pos::Noun || r.kind() == Kind::Proper || r.origin != Origin::Native ||
        r.reading.empty())
        return false;
    std::u32string lemma = u32(r.lemma), reading = u32(r.reading), headword = u32(r.lemma_reading);
    if (reading.size() != headword.size() || reading.compare(1, std::u32string::npos, headword, 1) != 0 ||
        (reading[0] != headword[0] && reading[0] != headword[0] + 1))
        return false;
    return lemma.size() >= 2 && lemma[0] == kanji && all_of(std::u32string_view(lemma).substr(1), is_hira);
}

// A reading with its voicing marks taken off (ガ as カ, パ as ハ).
std::u32string unvoiced(std::u32string_view r) {
    std::u32string x(r);
    for (char32_t& c : x)
        if (in_set(kVoiceable, c - 1)) c -= 1;
        else if (in_set(kVoiceable, c - 2) && c >= U'パ' && c <= U'ポ') c -= 2;
    return x;
}

// The pronunciation of a reading the dictionaries do not give: an ウ after
// an お- or う-row kana is the long vowel (ヒョウ ヒョー), as in the readings
// of the kanji of compounds.
std::u32string long_vowels(std::u32string r) {
    for (size_t i = 1; i < r.size(); ++i)
        if (r[i] == U'ウ' && in_set(kOURowKana, r[i - 1])) r[i] = U'ー';
    return r;
}

// A piece of a run of kanji for the lexicon: a noun or prefix of kanji
// only, no numeral (the numbers' rules read those) and no name (a name's
// reading is the person's, and its pieces are set apart).
// An adjective written without its okurigana inside a run of kanji (遠 of
// 遠赤外線) is an element of the compound, not a word of its own.
bool bare_stem(const Token& t) { return t.pos() == Pos::Adjective && all_of(t.surface, is_kanji); }

bool lexicon_piece(const Token& t) {
    return t.entry < 0 && !t.unknown && !t.surface.empty() && all_of(t.surface, is_kanji) &&
           (t.pos() == Pos::Noun || t.pos() == Pos::Prefix || bare_stem(t)) && t.kind() != Kind::Numeral &&
           t.kind() != Kind::Proper;
}

}  // namespace

// Where the reading dictionary holds as one word what the words'
// dictionary cuts into pieces it reads as names or kun readings (泉質 as
// イズミ + タダシ, 笑点, 合わせ鏡), the pieces become that one word: the
// reading dictionary knows the word, the other only guessed its parts.
// Numbers stay as they are cut (the numbers' rules read their pieces).
void Analyser::merge_reading_words(Analysis& a, size_t first) {
    std::vector<Token>& tk = a.tokens;
    size_t k = 0;
    for (size_t j = first; j < tk.size(); ++j) {
        while (k < reading_words_.size() && reading_words_[k].begin < tk[j].begin) ++k;
        if (k == reading_words_.size()) break;
        const ReadingWord& w = reading_words_[k];
        if (w.begin != tk[j].begin || w.end <= tk[j].begin + tk[j].surface.size() || w.t.unknown ||
            w.t.kind() == Kind::Numeral || w.t.pos() == Pos::Symbol || w.t.pos() == Pos::Verb ||
            w.t.pos() == Pos::Adjective || w.t.pos() == Pos::AuxVerb || w.t.pos() == Pos::Particle)
            continue;
        // A given name right after a surname is the name even where the
        // words' dictionary cut a numeral out of it (晋 + 三 of 晋三).
        bool name = w.t.kind() == Kind::Proper && w.t.cls.name == NamePart::Given && j > first &&
                    tk[j - 1].cls.name == NamePart::Surname && tk[j - 1].entry < 0;
        // So is a person's name that ends in a numeral and a one-kanji noun
        // the words' dictionary cut apart (四 + 郎 of 四郎, 熊 + 五 + 郎).
        if (w.t.kind() == Kind::Proper && w.t.cls.detail == Detail::Person && w.t.cls.name != NamePart::Surname) {
            size_t e = j;
            while (e + 1 < tk.size() && tk[e].begin + tk[e].surface.size() < w.end) ++e;
            const Token& last = tk[e];
            name = name || (e > j && last.begin + 1 == w.end && is_kanji(last.surface[0]) &&
                            last.pos() == Pos::Noun && last.kind() == Kind::Common &&
                            tk[e - 1].kind() == Kind::Numeral);
        }
        auto piece = [&](const Token& p) { return p.entry < 0 && (name || p.kind() != Kind::Numeral); };
        size_t j2 = j;
        bool fits = true;
        while (j2 < tk.size() && tk[j2].begin + tk[j2].surface.size() < w.end) {
            fits = fits && piece(tk[j2]);
            ++j2;
        }
        if (j2 == tk.size() || tk[j2].begin + tk[j2].surface.size() != w.end || !piece(tk[j2]) || !fits)
            continue;
        std::u32string_view surface = std::u32string_view(a.text.chars).substr(w.begin, w.end - w.begin);
        if (!has_kanji(surface)) continue;
        Token& t = tk[j];
        t.surface = surface;
        t.unknown = false;
        t.noun_cuts = 0;
        t.cls = w.t.cls;
        t.form = w.t.form;
        t.origin = w.t.origin;
        t.reading = w.t.reading;
        t.pron = w.t.pron;
        t.base = w.t.base;
        t.lemma = w.t.lemma;
        tk.erase(tk.begin() + static_cast<std::ptrdiff_t>(j) + 1, tk.begin() + static_cast<std::ptrdiff_t>(j2) + 1);
    }
    merge_crossing_words(a, first);
}

namespace {

bool noun_piece(const Token& t) {
    return !t.unknown && t.entry < 0 && t.kind() != Kind::Numeral &&
           (t.pos() == Pos::Noun || t.pos() == Pos::Prefix);
}

}  // namespace

// A long katakana noun that the reading dictionary cuts into common nouns
// (スター + キング, ロープ + ウエイ, where the words' dictionary knows neither
// the whole nor its parts as common nouns), or into a common noun and the
// names after it (キング + ギドラ): the places of those cuts, for the
// compound rule.  A name first may be a piece of one loanword (アルファ of
// アルファベット).
void Analyser::set_common_cuts(Analysis& a, size_t first) {
    size_t k = 0;
    for (size_t j = first; j < a.tokens.size(); ++j) {
        Token& t = a.tokens[j];
        while (k < reading_words_.size() && reading_words_[k].begin < t.begin) ++k;
        if (k == reading_words_.size()) break;
        if (!long_katakana_noun(t) || reading_words_[k].begin != t.begin) continue;
        const size_t t_end = t.begin + t.surface.size();
        uint32_t cuts = 0;
        bool common = true;
        size_t m = k;
        for (; m < reading_words_.size() && reading_words_[m].end <= t_end && common; ++m) {
            const Token& w = reading_words_[m].t;
            common = !w.unknown && w.pos() == Pos::Noun && (w.kind() == Kind::Common || (w.kind() == Kind::Proper && m > k));
            if (reading_words_[m].end < t_end) cuts |= 1u << (reading_words_[m].end - t.begin);
        }
        if (common && m > k && reading_words_[m - 1].end == t_end) t.common_cuts = cuts;
    }
}

// A noun of four kanji or more that the words' dictionary holds whole and
// the reading dictionary cuts into common nouns read as the whole is read
// (単刀直入 as 単刀 + 直入, whose halves alone the first reads as names):
// the places of those cuts, in the surface and in the reading, for the
// compound rule.  A piece that is a prefix or a suffix to it (立 of
// 立候補者), or one voiced where it joins, leaves the word as it is.
void Analyser::set_kanji_cuts(Analysis& a, size_t first) {
    size_t k = 0;
    for (size_t j = first; j < a.tokens.size(); ++j) {
        Token& t = a.tokens[j];
        while (k < reading_words_.size() && reading_words_[k].begin < t.begin) ++k;
        if (k == reading_words_.size()) break;
        if (t.entry >= 0 || t.unknown || t.pos() != Pos::Noun || t.kind() == Kind::Proper || t.surface.size() < 4 ||
            t.surface.size() >= 32 || !all_of(t.surface, is_kanji) || reading_words_[k].begin != t.begin)
            continue;
        const size_t t_end = t.begin + t.surface.size();
        uint32_t cuts = 0, rcuts = 0;
        int ncuts = 0, nrcuts = 0;
        std::string reading;
        bool common = true;
        size_t m = k;
        for (; m < reading_words_.size() && reading_words_[m].end <= t_end && common; ++m) {
            const Token& w = reading_words_[m].t;
            // A piece voiced where it joins (日和 ビヨリ of 小春日和) makes
            // one word with the piece before it: rendaku.
            common = !w.unknown && w.pos() == Pos::Noun && w.kind() == Kind::Common && !w.reading.empty() &&
                     !voiced_against_headword(w);
            reading += w.reading;
            if (reading_words_[m].end < t_end) {
                cuts |= 1u << (reading_words_[m].end - t.begin);
                ++ncuts;
                size_t q = u32(reading).size();
                if (q < 32) {
                    rcuts |= 1u << q;
                    ++nrcuts;
                }
            }
        }
        if (common && m > k + 1 && reading_words_[m - 1].end == t_end && reading == t.reading &&
            ncuts == nrcuts) {
            t.common_cuts = cuts;
            t.reading_cuts = rcuts;
        }
    }
}

// Token j read as the reading dictionary's words k to last read: their
// readings and pronunciations one after the other.
void Analyser::reread(Analysis& a, size_t j, size_t k, size_t last) {
    Analysis::Reread r{j, a.read_texts.size(), 0, 0, 0};
    for (size_t i = k; i <= last; ++i) a.read_texts += reading_words_[i].t.reading;
    r.reading_len = a.read_texts.size() - r.reading_at;
    r.pron_at = a.read_texts.size();
    for (size_t i = k; i <= last; ++i) a.read_texts += reading_words_[i].t.pron;
    r.pron_len = a.read_texts.size() - r.pron_at;
    a.rereads.push_back(r);
}

// Token j read as given (texts kept in the analysis).
void Analyser::reread_as(Analysis& a, size_t j, std::string_view reading, std::string_view pron) {
    Analysis::Reread r{j, a.read_texts.size(), reading.size(), 0, pron.size()};
    a.read_texts += reading;
    r.pron_at = a.read_texts.size();
    a.read_texts += pron;
    a.rereads.push_back(r);
}

// A word of two characters or more that both dictionaries hold and read
// differently (自分勝手 ジブンガッテ against ジブンカッテ, 有り難う): where
// the reading lexicon holds the written form with the reading dictionary's
// reading and not the other's, the word takes it.  Not one kanji alone: the
// lexicon lists every reading of a kanji.
bool Analyser::lexicon_picks_reading(const Token& t, size_t k, size_t m) const {
    if (lexicon_.empty() || t.surface.size() < 2 || t.reading.empty()) return false;
    // Most words read the same in both: that is told without copying.
    size_t at = 0;
    bool same = true;
    for (size_t i = k; i <= m && same; ++i) {
        std::string_view r = reading_words_[i].t.reading;
        same = t.reading.compare(at, r.size(), r) == 0 && at + r.size() <= t.reading.size();
        at += r.size();
    }
    if (same && at == t.reading.size()) return false;
    std::string theirs;
    for (size_t i = k; i <= m; ++i) theirs += reading_words_[i].t.reading;
    std::string_view listed = lexicon_.readings(utf8(t.surface));
    return ReadingLexicon::lists(listed, theirs) && !ReadingLexicon::lists(listed, t.reading);
}

// The reading dictionary's reading of a token, where its words cover the
// token exactly.
bool Analyser::their_reading(const Token& t, std::string& r, std::string& p) const {
    const size_t end = t.begin + t.surface.size();
    r.clear();
    p.clear();
    auto w = std::lower_bound(reading_words_.begin(), reading_words_.end(), t.begin,
                              [](const ReadingWord& x, size_t b) { return x.begin < b; });
    if (w == reading_words_.end() || w->begin != t.begin) return false;
    for (; w != reading_words_.end() && w->end <= end && !w->t.unknown; ++w) {
        r += w->t.reading;
        p += w->t.pron;
        if (w->end == end) return !r.empty();
    }
    return false;
}

// A run of kanji that neither dictionary holds whole, cut into two words or
// more (表 + 計算, 大 + 旦那, 仮名 + 入力), that the reading lexicon holds
// whole with one reading (ヒョウケイサン): the pieces keep their cut (the
// blanks are the spacing rules' to set) and are read as the lexicon reads
// the whole.  Each piece but one must read as one of the two dictionaries
// reads it, in order from either end; the one left takes the rest of the
// reading (表 ヒョウ, not オモテ).  Not where a piece would change only in
// its voicing (所 ショ against ジョ: the lexicon lists one of the two where
// both are said), nor a run beside a digit (4分音符: a counter).  The
// pieces so read are in `decided`, for the rules after to leave alone.
void Analyser::lexicon_reads_runs(Analysis& a, size_t first, std::vector<size_t>& decided) {
    if (lexicon_.empty()) return;
    std::vector<Token>& tk = a.tokens;
    const std::u32string& s = a.text.chars;
    auto bound = [&](size_t i) { return is_kanji(s[i]) || is_digit(s[i]); };
    auto theirs = [this](const Token& t, std::string& r, std::string& p) { return their_reading(t, r, p); };
    struct Piece {
        std::string mine, their_reading, their_pron;
        bool have_theirs = false;
        int take = -1;  // 0: the words' dictionary's reading, 1: the reading dictionary's, -1: the rest
    };
    std::vector<Piece> pieces;
    for (size_t j = first; j < tk.size(); ++j) {
        if (!lexicon_piece(tk[j]) || (tk[j].begin > 0 && bound(tk[j].begin - 1))) continue;
        size_t j2 = j;
        while (j2 + 1 < tk.size() && lexicon_piece(tk[j2 + 1]) && !tk[j2 + 1].space_before &&
               tk[j2 + 1].begin == tk[j2].begin + tk[j2].surface.size())
            ++j2;
        const size_t end = tk[j2].begin + tk[j2].surface.size();
        // A bare adjective stem is an element only before another (柴多,
        // 複重 end in one: a name, a word the spacing rules join).
        if (j2 == j || (end < s.size() && bound(end)) || bare_stem(tk[j2])) {
            j = j2;
            continue;
        }
        std::string_view listed = lexicon_.readings(utf8(std::u32string_view(s).substr(tk[j].begin, end - tk[j].begin)));
        const size_t n = j2 - j + 1;
        if (ReadingLexicon::count(listed) != 1) {
            j = j2;
            continue;
        }
        const std::string_view whole = listed;
        pieces.assign(n, Piece());
        std::string mine;
        for (size_t i = 0; i < n; ++i) {
            pieces[i].mine = tk[j + i].reading;
            mine += pieces[i].mine;
            pieces[i].have_theirs = theirs(tk[j + i], pieces[i].their_reading, pieces[i].their_pron);
        }
        // From the left, then from the right, each piece read as one of
        // the dictionaries reads it.
        size_t from = 0, to = whole.size(), l = 0, r = n;
        auto fits_at = [&](const std::string& x, size_t at) {
            return !x.empty() && at + x.size() <= to && whole.compare(at, x.size(), x) == 0;
        };
        for (; l < n; ++l) {
            Piece& p = pieces[l];
            if (fits_at(p.mine, from)) p.take = 0, from += p.mine.size();
            else if (p.have_theirs && fits_at(p.their_reading, from)) p.take = 1, from += p.their_reading.size();
            else break;
        }
        for (; r > l; --r) {
            Piece& p = pieces[r - 1];
            if (p.mine.size() <= to - from && fits_at(p.mine, to - p.mine.size())) p.take = 0, to -= p.mine.size();
            else if (p.have_theirs && p.their_reading.size() <= to - from &&
                     fits_at(p.their_reading, to - p.their_reading.size()))
                p.take = 1, to -= p.their_reading.size();
            else break;
        }
        const bool all_fit = l == n && from == whole.size();
        // The piece left: a noun both dictionaries read alike is a word of
        // its own and keeps that reading (竹 タケ of 竹柵); a prefix is read
        // by the word it is put to (大 オオ of 大旦那, ダイ of 大舞台), which
        // neither dictionary saw whole.
        const Piece& rest = pieces[l < n ? l : 0];
        // Not a word of two kanji or more whose agreed reading the lexicon,
        // holding the word alone, does not list (鍛冶 タンヤ: it lists カジ).
        auto unlisted = [&](const Token& t, std::string_view r) {
            if (t.surface.size() < 2) return false;
            std::string_view alone = lexicon_.readings(utf8(t.surface));
            return ReadingLexicon::count(alone) > 0 && !ReadingLexicon::lists(alone, r);
        };
        const bool agreed = l < n && tk[j + l].pos() != Pos::Prefix && !bare_stem(tk[j + l]) && rest.have_theirs &&
                            rest.mine == rest.their_reading && !unlisted(tk[j + l], rest.mine);
        const bool one_left = r == l + 1 && to > from && !agreed;
        bool voicing = mine == whole;  // nothing to change
        for (size_t i = 0; i < n && (all_fit || one_left); ++i) {
            const Piece& p = pieces[i];
            if (p.take == 0) continue;
            std::u32string now = u32(p.take == 1 ? std::string_view(p.their_reading) : whole.substr(from, to - from));
            std::u32string before = u32(p.mine);
            voicing = voicing || (now != before && unvoiced(now) == unvoiced(before));
        }
        if ((!all_fit && !one_left) || voicing) {
            j = j2;
            continue;
        }
        for (size_t i = 0; i < n; ++i) {
            const Piece& p = pieces[i];
            if (p.take == 0) reread_as(a, j + i, tk[j + i].reading, tk[j + i].pron);
            else if (p.take == 1) reread_as(a, j + i, p.their_reading, p.their_pron);
            else reread_as(a, j + i, whole.substr(from, to - from), utf8(long_vowels(u32(whole.substr(from, to - from)))));
            // A bare adjective stem read as an element of the whole is put
            // to the word after, as a prefix is.
            if (bare_stem(tk[j + i])) tk[j + i].cls = WordClass{Pos::Prefix, Kind::Other, Detail::None, NamePart::None};
            decided.push_back(j + i);
        }
        j = j2;
    }
}

// A written form with kana inside that the reading lexicon holds whole with
// one reading: kanji and katakana (陽イオン ヨウイオン), a set phrase with
// の (海の幸 ウミノサチ), a noun with okurigana (漁り アサリ).  The words
// keep their cut (the blanks are the spacing rules' to set), and the kanji
// of each word read as the lexicon reads the whole, its kana standing where
// they stand in the reading (海 ウミ, 幸 サチ, not コウ, after の).  Where
// the kana leave more than one way to share the reading among the kanji,
// the way in which most words read as a dictionary reads them is taken, and
// none where two ways tie.  The form ends in a noun and does not begin with
// a particle or an auxiliary (時に, た行 are other words); a form of two
// words or more is not the piece of a run of kanji or of a number (一人当
// り); names are the names' rules'.  The words so read are in `decided`.
void Analyser::lexicon_reads_phrases(Analysis& a, size_t first, std::vector<size_t>& decided) {
    if (lexicon_.empty()) return;
    std::vector<Token>& tk = a.tokens;
    const std::u32string& s = a.text.chars;
    auto member = [&](size_t j) {
        const Token& t = tk[j];
        return t.entry < 0 && !t.unknown && !t.surface.empty() && all_of(t.surface, is_word_char) &&
               t.kind() != Kind::Numeral && t.cls.name == NamePart::None &&
               !std::any_of(t.surface.begin(), t.surface.end(), is_repeat_mark) &&
               std::find(decided.begin(), decided.end(), j) == decided.end();
    };
    auto touches = [&](size_t j, size_t j2) {
        return j2 + 1 < tk.size() && tk[j2 + 1].space_before == 0 &&
               tk[j2 + 1].begin == tk[j2].begin + tk[j2].surface.size() && member(j2 + 1) && j2 + 1 - j < 8;
    };
    constexpr size_t kMaxWays = 64;
    for (size_t j = first; j < tk.size(); ++j) {
        if (!member(j) || tk[j].pos() == Pos::Particle || tk[j].pos() == Pos::AuxVerb) continue;
        size_t last = j;
        while (touches(j, last)) ++last;
        // The longest form the lexicon holds, from the first word on.
        for (size_t j2 = last + 1; j2-- > j;) {
            const size_t begin = tk[j].begin, end = tk[j2].begin + tk[j2].surface.size();
            // A form of two words or more is not the piece of a longer
            // run of kanji or of a number (一人当り, 一日増し).
            auto bound = [&](size_t i) { return is_kanji(s[i]) || is_digit(s[i]); };
            if (j2 > j && ((begin > 0 && bound(begin - 1)) || (end < s.size() && bound(end)))) continue;
            std::u32string_view form = std::u32string_view(s).substr(begin, end - begin);
            if (!std::any_of(form.begin(), form.end(), is_kanji) || !std::any_of(form.begin(), form.end(), is_kana) ||
                tk[j2].pos() != Pos::Noun)
                continue;
            std::string_view listed = lexicon_.readings(utf8(form));
            if (ReadingLexicon::count(listed) != 1) continue;
            const std::u32string whole = u32(listed);
            const std::u32string kana = katakana_of(form);
            // Every way to match the form against the reading: a kana
            // stands for itself, a run of kanji of one word for one kana
            // or more.  cut[i]: where the reading of character i begins.
            std::vector<std::vector<size_t>> ways;
            std::vector<size_t> cut(form.size() + 1);
            auto word_of = [&](size_t i) {
                size_t w = j;
                while (w < j2 && tk[w + 1].begin <= begin + i) ++w;
                return w;
            };
            std::function<void(size_t, size_t)> match = [&](size_t i, size_t at) {
                if (ways.size() > kMaxWays) return;
                cut[i] = at;
                if (i == form.size()) {
                    if (at == whole.size()) ways.push_back(cut);
                    return;
                }
                if (!is_kanji(form[i])) {
                    if (at < whole.size() && whole[at] == kana[i]) match(i + 1, at + 1);
                    return;
                }
                // A run of kanji within one word.
                size_t i2 = i + 1;
                const size_t w = word_of(i);
                while (i2 < form.size() && is_kanji(form[i2]) && word_of(i2) == w) ++i2;
                for (size_t n = 1; at + n <= whole.size(); ++n) {
                    match(i2, at + n);
                }
            };
            match(0, 0);
            if (ways.empty() || ways.size() > kMaxWays) continue;
            // The way that most words read as a dictionary does.
            const size_t n = j2 - j + 1;
            std::vector<std::string> mine(n), their(n), their_pron(n);
            std::vector<bool> have(n);
            for (size_t i = 0; i < n; ++i) {
                mine[i] = tk[j + i].reading;
                have[i] = their_reading(tk[j + i], their[i], their_pron[i]);
            }
            int best = -1, best_score = -1;
            bool tie = false;
            for (size_t v = 0; v < ways.size(); ++v) {
                int score = 0;
                for (size_t i = 0; i < n; ++i) {
                    const size_t b = tk[j + i].begin - begin, e = b + tk[j + i].surface.size();
                    std::string r = utf8(std::u32string_view(whole).substr(ways[v][b], ways[v][e] - ways[v][b]));
                    score += r == mine[i] || (have[i] && r == their[i]);
                }
                if (score > best_score) best = static_cast<int>(v), best_score = score, tie = false;
                else if (score == best_score) tie = true;
            }
            if (tie) break;
            const std::vector<size_t>& way = ways[static_cast<size_t>(best)];
            auto reading_of = [&](size_t i) {
                const size_t b = tk[j + i].begin - begin, e = b + tk[j + i].surface.size();
                return std::u32string_view(whole).substr(way[b], way[e] - way[b]);
            };
            // Nothing to change, or a word that would change only in its
            // voicing (底 ゾコ of ゴム底: the lexicon lists one of two
            // readings that are both said).
            bool changes = false, voicing = false;
            for (size_t i = 0; i < n; ++i) {
                const std::u32string now(reading_of(i)), before = u32(mine[i]);
                changes = changes || now != before;
                voicing = voicing || (now != before && unvoiced(now) == unvoiced(before));
            }
            if (!changes || voicing) break;
            for (size_t i = 0; i < n; ++i) {
                std::u32string_view r = reading_of(i);
                std::string r8 = utf8(r);
                if (r8 == mine[i]) reread_as(a, j + i, tk[j + i].reading, tk[j + i].pron);
                else if (have[i] && r8 == their[i]) reread_as(a, j + i, their[i], their_pron[i]);
                else reread_as(a, j + i, r8, utf8(long_vowels(std::u32string(r))));
                decided.push_back(j + i);
            }
            j = j2;
            break;
        }
    }
}

// A surname and a given name of old times, cut by the words' dictionary
// (菅原 + 道真), that the reading lexicon holds whole with one reading: the
// clan's ノ that is said between them and not written (スガワラノミチザネ)
// goes with the surname, the blank between them stays the names' rules'.
void Analyser::lexicon_reads_old_names(Analysis& a, size_t first, std::vector<size_t>& decided) {
    if (lexicon_.empty()) return;
    std::vector<Token>& tk = a.tokens;
    for (size_t j = first; j + 1 < tk.size(); ++j) {
        const Token &sur = tk[j], &given = tk[j + 1];
        if (sur.cls.name != NamePart::Surname || given.cls.name != NamePart::Given || sur.entry >= 0 ||
            given.entry >= 0 || given.space_before || given.begin != sur.begin + sur.surface.size() ||
            !all_of(sur.surface, is_kanji) || !all_of(given.surface, is_kanji) || sur.reading.empty() ||
            given.reading.empty())
            continue;
        std::string_view listed = lexicon_.readings(utf8(std::u32string_view(a.text.chars).substr(sur.begin, sur.surface.size() + given.surface.size())));
        if (ReadingLexicon::count(listed) != 1 || listed != std::string(sur.reading) + "ノ" + std::string(given.reading))
            continue;
        reread_as(a, j, std::string(sur.reading) + "ノ", std::string(sur.pron) + "ノ");
        decided.push_back(j);
        ++j;
    }
}

// A run of kanji that the two dictionaries cut at different places (誤判 +
// 定 against 誤 + 判定, 遠 + 赤外線 against 遠赤 + 外線), all nouns and
// prefixes in both: one word, read as the reading dictionary reads its
// pieces.
void Analyser::merge_crossing_words(Analysis& a, size_t first) {
    std::vector<Token>& tk = a.tokens;
    size_t k = 0;
    for (size_t j = first; j < tk.size(); ++j) {
        while (k < reading_words_.size() && reading_words_[k].begin < tk[j].begin) ++k;
        if (k == reading_words_.size()) break;
        if (reading_words_[k].begin != tk[j].begin) continue;
        size_t j2 = j, k2 = k;
        bool fits = noun_piece(tk[j]) && noun_piece(reading_words_[k].t);
        auto end_of = [&](size_t i) { return tk[i].begin + tk[i].surface.size(); };
        while (fits && end_of(j2) != reading_words_[k2].end) {
            if (end_of(j2) < reading_words_[k2].end) {
                fits = ++j2 < tk.size() && noun_piece(tk[j2]);
            } else {
                fits = ++k2 < reading_words_.size() && noun_piece(reading_words_[k2].t);
            }
        }
        if (!fits || j2 == j || k2 == k) continue;
        std::u32string_view surface = std::u32string_view(a.text.chars).substr(tk[j].begin, end_of(j2) - tk[j].begin);
        if (!all_of(surface, is_kanji)) continue;
        Token& t = tk[j];
        const Token& last = reading_words_[k2].t;
        t.surface = surface;
        t.noun_cuts = 0;
        t.cls = last.pos() == Pos::Noun ? last.cls : tk[j2].cls;
        t.form = Form::Other;
        t.origin = Origin::Mixed;
        t.base = t.lemma = std::string_view();
        reread(a, j, k, k2);
        tk.erase(tk.begin() + static_cast<std::ptrdiff_t>(j) + 1, tk.begin() + static_cast<std::ptrdiff_t>(j2) + 1);
        k = k2;
    }
}

// The words' dictionary keeps the cut of the text into words (the rules of
// blanks and numbers work on its words); the reading dictionary, which
// knows more words written with kanji, gives the word origin of each word
// whose characters its words cover exactly, the readings of the words the
// first does not know, and the words it holds whole where the first cuts
// them into pieces (merge_reading_words).  A word both know keeps the
// first one's reading: alone, the reading dictionary's choice among a
// word's readings is often another (本当 ホント, 明日 アス, 花子 ハナゴ), and
// its short units lose the voicing where they join (三日月 as ミッカ + ガツ).
void Analyser::reread_piece(Analysis& a, size_t begin, size_t end, size_t first) {
#ifdef KIV_HAVE_MECAB
    if (!reading_layout_) return;
    bool any = false;
    for (size_t j = first; j < a.tokens.size() && !any; ++j)
        any = (a.tokens[j].entry < 0 && has_kanji(a.tokens[j].surface)) || long_katakana_noun(a.tokens[j]);
    if (!any) return;
    mecab_lattice_t* lattice = mecab_->reading;
    const size_t b0 = first_byte(a, begin), b1 = first_byte(a, end);
    mecab_lattice_set_sentence2(lattice, a.input.data() + b0, b1 - b0);
    if (!mecab_parse_lattice(mecab_->reader, lattice)) return;
    reading_words_.clear();
    for (const mecab_node_t* n = mecab_lattice_get_bos_node(lattice); n; n = n->next) {
        if (n->stat == MECAB_BOS_NODE || n->stat == MECAB_EOS_NODE) continue;
        size_t off = static_cast<size_t>(n->surface - a.input.data());
        ReadingWord w{a.char_of[off], a.char_of[off + n->length], Token()};
        w.t.unknown = n->stat == MECAB_UNK_NODE;
        reading_layout_->read(n->feature, w.t);
        reading_words_.push_back(w);
    }
    merge_reading_words(a, first);
    std::vector<size_t>& decided = decided_;
    decided.clear();
    lexicon_reads_runs(a, first, decided);
    lexicon_reads_phrases(a, first, decided);
    lexicon_reads_old_names(a, first, decided);
    auto is_decided = [&](size_t j) { return std::find(decided.begin(), decided.end(), j) != decided.end(); };
    set_common_cuts(a, first);
    set_kanji_cuts(a, first);
    size_t k = 0;
    for (size_t j = first; j < a.tokens.size(); ++j) {
        Token& t = a.tokens[j];
        const size_t t_end = t.begin + t.surface.size();
        while (k < reading_words_.size() && reading_words_[k].begin < t.begin) ++k;
        if (k == reading_words_.size()) break;
        if (t.entry >= 0 || reading_words_[k].begin != t.begin || !has_kanji(t.surface)) continue;
        size_t m = k;
        bool known = true;
        for (; m < reading_words_.size() && reading_words_[m].end < t_end; ++m)
            known = known && !reading_words_[m].t.unknown;
        if (m == reading_words_.size() || reading_words_[m].end != t_end || reading_words_[m].t.unknown || !known)
            continue;
        Origin origin = reading_words_[k].t.origin;
        for (size_t i = k + 1; i <= m; ++i)
            if (reading_words_[i].t.origin != origin) origin = Origin::Mixed;
        t.origin = origin;
        if (is_decided(j)) continue;
        if (m == k && (common_noun_reads_better(t, reading_words_[k].t, j + 1 < a.tokens.size() ? &a.tokens[j + 1] : nullptr) ||
                       bare_kanji_in_run(a, j, reading_words_[k].t))) {
            take_class_of(t, reading_words_[k].t);
        } else if (m == k && (voiced_where_joined(a, j, first, reading_words_[k].t) ||
                              pron_only_repeats_reading(t, reading_words_[k].t))) {
            // read and said as the reading dictionary has it; the class stays
        } else if (lexicon_picks_reading(t, k, m)) {
            // read as the reading dictionary reads it; the class stays
        } else if (!t.unknown) {
            if (!one_kanji_in_run(a, j, reading_words_[k].t)) continue;
            // A name the reading dictionary takes for a common word in the
            // run is that word, and joins the run as one (章 of 章番号).
            if (t.kind() == Kind::Proper) take_class_of(t, reading_words_[k].t);
        }
        reread(a, j, k, m);
        t.unknown = false;
    }
    // A native noun without its ending (祝 of 卒業祝): of the reading
    // dictionary's words for the kanji, the one the line's lattice reaches
    // at the least cost (祝 イワイ; 払 バライ after 分割, where the voiced
    // form joins better).
    for (size_t j = first; j < a.tokens.size(); ++j) {
        if (!bare_native_noun_after_verbal(a, j, first) || is_decided(j)) continue;
        Token& t = a.tokens[j];
        const mecab_node_t* best = nullptr;
        Token best_r;
        for (const mecab_node_t* n = mecab_lattice_get_begin_nodes(lattice, first_byte(a, t.begin) - b0); n;
             n = n->bnext) {
            if (n->stat != MECAB_NOR_NODE || a.char_of[static_cast<size_t>(n->surface - a.input.data()) + n->length] !=
                                                 t.begin + 1)
                continue;
            Token r;
            reading_layout_->read(n->feature, r);
            if (!native_noun_without_ending(r, t.surface[0]) || (best && best->cost <= n->cost)) continue;
            best = n;
            best_r = r;
        }
        if (!best) continue;
        reread_as(a, j, best_r.reading, best_r.pron);
        t.origin = Origin::Native;
    }
#else
    (void)a;
    (void)begin;
    (void)end;
    (void)first;
#endif
}

bool Analyser::lookup(std::u32string_view text, Token& t) { return lookup_in(false, text, t); }

bool Analyser::lookup_reading_word(std::u32string_view text, Token& t) { return lookup_in(true, text, t); }

bool Analyser::lookup_in(bool reading_dictionary, std::u32string_view text, Token& t) {
#ifdef KIV_HAVE_MECAB
    mecab_t* tagger = reading_dictionary ? mecab_->reader : mecab_->tagger;
    const DictionaryLayout* layout = reading_dictionary ? reading_layout_.get() : layout_.get();
    if (!tagger || !layout) return false;  // not opened: no word is known
    lookup_input_ = utf8(text);
    const std::string& s = lookup_input_;
    mecab_lattice_set_sentence2(mecab_->lookup, s.data(), s.size());
    if (!mecab_parse_lattice(tagger, mecab_->lookup)) return false;
    for (const mecab_node_t* n = mecab_lattice_get_bos_node(mecab_->lookup); n; n = n->next) {
        if (n->stat == MECAB_BOS_NODE) continue;
        if (n->stat != MECAB_NOR_NODE || n->length != s.size()) return false;
        t = Token();
        t.surface = text;
        layout->read(n->feature, t);
        return true;
    }
#else
    (void)reading_dictionary;
    (void)text;
    (void)t;
#endif
    return false;
}

}  // namespace translate
