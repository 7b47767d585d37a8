// Spelling: a token in, the kana braille writes it with out: the reading,
// with ワ/エ where the reading has ハ/ヘ and the pronunciation ワ/エ, and ー
// where the reading has ウ, the pronunciation ー and the kana before is of
// the お or う row (not the last ウ of a verb).  Katakana as written.
#include "translate/kana.h"
#include "translate/readings.h"
#include "translate/text.h"

namespace translate {

namespace {

// Kanji whose reading is the mora ウ alone.
constexpr std::u32string_view kKanjiReadU = U"有宇右羽雨烏迂于禹";

// Dictionary text (valid UTF-8) to characters.
std::u32string decode(std::string_view s) {
    std::u32string out;
    out.reserve(s.size() / 3 + 1);
    for (size_t i = 0; i < s.size();) {
        unsigned char b = static_cast<unsigned char>(s[i]);
        size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        if (i + len > s.size()) break;
        char32_t c = len == 1 ? b : b & (0x7F >> len);
        for (size_t k = 1; k < len; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back(c);
        i += len;
    }
    return out;
}

std::u32string spelt_reading(const Token& t) {
    if (all_of(t.surface, is_kata)) return katakana_of(t.surface);
    std::string_view r8 = t.reading;
    if (r8.empty() || r8 == "*") {
        if (!all_of(t.surface, is_kana)) return {};
        std::u32string k = katakana_of(t.surface);
        if (t.pos() == Pos::Particle) {
            if (k == U"ハ") return U"ワ";
            if (k == U"ヘ") return U"エ";
        }
        // A word in hiragana the dictionary does not know (ぎゅうにゅう):
        // with no pronunciation to go by, an う after an お- or う-row kana
        // is the long vowel.
        bool hira = t.pos() == Pos::Noun;
        for (size_t i = 0; hira && i < t.surface.size(); ++i)
            hira = is_plain_hira(t.surface[i]);
        for (size_t i = 1; hira && i < k.size(); ++i)
            if (k[i] == U'ウ' && in_set(kOURowKana, k[i - 1])) k[i] = U'ー';
        return k;
    }
    std::u32string r = decode(r8);
    // Only ハ, ヘ and ウ can differ from the pronunciation in a way that
    // braille writes.
    if (r.find_first_of(U"ハヘウ") == std::u32string::npos) return r;
    // The pronunciation is read in place when it is, as usual, kana of
    // three bytes each like the reading (no copy on every token).
    std::string_view p8 = t.pron;
    std::u32string p;
    bool in_place = r8.size() == 3 * r.size() && p8.size() == r8.size();
    for (size_t i = 0; in_place && i < p8.size(); i += 3)
        in_place = (static_cast<unsigned char>(p8[i]) & 0xF0) == 0xE0;
    if (!in_place) {
        p = decode(p8);
        if (p.size() != r.size()) return r;
    }
    auto pron_at = [&](size_t i) -> char32_t {
        if (!in_place) return p[i];
        const unsigned char* b = reinterpret_cast<const unsigned char*>(p8.data()) + 3 * i;
        return static_cast<char32_t>(((b[0] & 0x0F) << 12) | ((b[1] & 0x3F) << 6) | (b[2] & 0x3F));
    };
    const bool verb = t.pos() == Pos::Verb;
    // A noun written in hiragana (ぼうし) often has a pronunciation field
    // that only repeats the reading: with no ー to go by, an う after an
    // お- or う-row kana is the long vowel, as for any kana word.
    // Not a word of the reading dictionary (which gives its lemma's reading
    // too): its pronunciation is said in full (みずうみ ミズウミ).
    bool no_pron = t.pos() == Pos::Noun && p8 == r8 && t.lemma_reading.empty();
    for (size_t i = 0; no_pron && i < t.surface.size(); ++i)
        no_pron = is_plain_hira(t.surface[i]);
    // A Sino-Japanese word of kanji read with one mora for each kanji
    // (未曾有 ミゾウ, 御宇 ギョウ): a ウ read for a kanji whose reading is
    // ウ alone (有 宇 右 羽 雨 ...) begins an element of the word and is no
    // long vowel.  Words read otherwise than kanji by kanji (公孫樹 イチョー)
    // have no such kanji there.
    const bool mora_each = t.origin == Origin::Sino && t.surface.size() >= 2 &&
                           all_of(t.surface, [](char32_t ch) { return is_kanji(ch) && ch != U'々' && ch != U'ヶ'; }) &&
                           static_cast<size_t>(mora_of(r)) == t.surface.size();
    // The vowel ウ said twice at the head of a word (ううん ウウン, like おお
    // and ええ) is the vowel again, no long vowel: the second ウ is kept
    // (the test i == 1 below).
    // The kanji of each mora, when there is one each.
    auto kanji_at = [&](size_t i) {
        size_t m = 0;
        for (size_t k = 0; k < i; ++k)
            if (!in_set(kSmallKana, r[k])) ++m;
        return m < t.surface.size() ? t.surface[m] : U'\0';
    };
    for (size_t i = 0; i < r.size(); ++i) {
        if (r[i] != U'ハ' && r[i] != U'ヘ' && r[i] != U'ウ') continue;
        char32_t pc = pron_at(i);
        if (r[i] == U'ハ' && pc == U'ワ') {
            r[i] = U'ワ';
        } else if (r[i] == U'ヘ' && pc == U'エ') {
            r[i] = U'エ';
        } else if (r[i] == U'ウ' && !(mora_each && in_set(kKanjiReadU, kanji_at(i))) && !(i == 1 && r[0] == U'ウ') &&
                   (pc == U'ー' || no_pron) && i > 0 && in_set(kOURowKana, r[i - 1]) &&
                   !(verb && i + 1 == r.size())) {
            r[i] = U'ー';
        }
    }
    return r;
}

}  // namespace

void read_nihon(std::u32string_view surface, std::u32string& reading) {
    if (surface.find(U"日本") == std::u32string_view::npos) return;
    size_t at = reading.find(U"ニッポン");
    if (at != std::u32string::npos) reading.replace(at, 4, U"ニホン");
}

std::u32string braille_reading(const Token& t) {
    std::u32string r = spelt_reading(t);
    read_nihon(t.surface, r);
    return r;
}

}  // namespace translate
