// Normalisation: a line's characters (each with the byte offset of its
// source) in, the same text out with one form for each mark and letter:
// full-width ASCII to ASCII, half-width kana to full width, signs of units
// set in one square to their letters or kana, the kana iteration marks
// spelled out, controls and the ideographic space to blanks.
#include "translate/cells.h"
#include "translate/kana.h"
#include "translate/text.h"

namespace translate {

namespace {

// Half-width katakana U+FF61-U+FF9F in full width.
const char32_t kHalfKana[] =
    U"。「」、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホ"
    U"マミムメモヤユヨラリルレロワン";

char32_t voiced_of(char32_t c) {
    if (c == U'ウ') return U'ヴ';
    return in_set(kVoiceable, c) ? c + 1 : 0;
}

char32_t semi_voiced_of(char32_t c) {
    const std::u32string_view plain = U"ハヒフヘホ";
    return plain.find(c) == std::u32string_view::npos ? 0 : c + 2;
}

// The signs of units set in one square.
const char32_t* unit_sign(char32_t c) {
    struct Sign {
        char32_t c;
        const char32_t* text;
    };
    static const Sign signs[] = {
        {U'㎜', U"mm"}, {U'㎝', U"cm"}, {U'㎞', U"km"}, {U'㎎', U"mg"}, {U'㎏', U"kg"}, {U'㏄', U"cc"},
        {U'㎖', U"ml"}, {U'㎗', U"dl"}, {U'㎘', U"kl"}, {U'㎡', U"m2"}, {U'㎥', U"m3"}, {U'㎠', U"cm2"},
        {U'㎐', U"Hz"}, {U'㎑', U"kHz"}, {U'㎒', U"MHz"}, {U'㎾', U"kW"}, {U'㏈', U"dB"}, {U'㎳', U"ms"},
        {U'㍉', U"ミリ"}, {U'㌔', U"キロ"}, {U'㌢', U"センチ"}, {U'㍍', U"メートル"}, {U'㌘', U"グラム"},
        {U'㌧', U"トン"}, {U'㍑', U"リットル"}, {U'㌫', U"パーセント"}, {U'㌦', U"ドル"}, {U'㌣', U"セント"},
        {U'㌶', U"ヘクタール"}, {U'㍗', U"ワット"}, {U'㌍', U"カロリー"}, {U'㌻', U"ページ"},
        // The names of eras and of a company set in one square.
        {U'㍻', U"平成"}, {U'㍼', U"昭和"}, {U'㍽', U"大正"}, {U'㍾', U"明治"}, {U'㍿', U"株式会社"},
    };
    if (c < 0x3300 || c > 0x33FF) return nullptr;
    for (const Sign& s : signs)
        if (s.c == c) return s.text;
    return nullptr;
}

}  // namespace

Text normalize(const Text& in) {
    Text t;
    normalize(in, t);
    return t;
}

namespace {

void put(Text& t, char32_t c, size_t src) {
    t.chars.push_back(c);
    t.src.push_back(src);
}

// Characters written as several: Roman numerals as capital (or small)
// letters, signs of units in one square (㎞, ㌔) as the letters or kana
// they stand for (and the eras' names so set, ㍻ 平成), circled numbers as
// numbers, a kanji in parentheses set as one character as the three (㈱
// (株)).  False for any other.
bool spelled_out(char32_t c, size_t src, Text& t) {
    if ((c >= 0x2160 && c <= 0x216B) || (c >= 0x2170 && c <= 0x217B)) {
        static const char* const roman[] = {"I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX", "X", "XI", "XII"};
        bool small = c >= 0x2170;
        for (const char* r = roman[c - (small ? 0x2170 : 0x2160)]; *r; ++r)
            put(t, small ? static_cast<char32_t>(*r - 'A' + 'a') : static_cast<char32_t>(*r), src);
        return true;
    }
    if (const char32_t* unit = c >= 0x3300 && c <= 0x33FF ? unit_sign(c) : nullptr) {
        for (const char32_t* u = unit; *u; ++u) put(t, *u, src);
        return true;
    }
    // A kanji in parentheses set as one character (㈱ ㈲ ㈰): the three.
    if (c >= 0x3220 && c <= 0x3243) {
        static constexpr std::u32string_view enclosed = U"一二三四五六七八九十月火水木金土日株有社名特財祝労代呼学監企資協祭休自至";
        put(t, U'(', src);
        put(t, enclosed[c - 0x3220], src);
        put(t, U')', src);
        return true;
    }
    if (c == 0x32FF) {  // ㋿, the era's name in one square
        put(t, U'令', src);
        put(t, U'和', src);
        return true;
    }
    if (c >= 0x2460 && c <= 0x2473) {
        unsigned v = static_cast<unsigned>(c - 0x2460 + 1);
        if (v >= 10) put(t, U'0' + v / 10, src);
        put(t, U'0' + v % 10, src);
        return true;
    }
    return false;
}

// A voiced or semi-voiced katakana without its mark (ヅ ツ, パ ハ, ヴ ウ);
// any other as it is.
char32_t unvoiced_of(char32_t k) {
    if (k == U'ヴ') return U'ウ';
    if (in_set(kVoiceable, k - 1)) return k - 1;
    if (in_set(U"ハヒフヘホ", k - 2)) return k - 2;
    return k;
}

// The kana iteration marks are spelled out before the analysis, so that
// the analyser sees the word (こゝろ, いすゞ): ゝ and ヽ repeat the kana
// before without its voicing mark (づゝ ヅツ), ゞ and ヾ with it (ふゞ
// フブ).  `prev` is the character before.
char32_t repeated_kana(char32_t c, char32_t prev) {
    bool hira = prev >= 0x3041 && prev <= 0x3096;
    bool kata = prev >= 0x30A1 && prev <= 0x30F6;
    if (!hira && !kata) return c;
    char32_t k = unvoiced_of(hira ? prev + 0x60 : prev);
    if (c == U'ゞ' || c == U'ヾ') {
        char32_t v = voiced_of(k);
        if (v) k = v;
    }
    return hira ? k - 0x60 : k;
}

// A Latin letter with an accent as the letter without it (café is written
// cafe, Tōkyō Tokyo); 0 for any other character.
char32_t unaccented(char32_t c) {
    static constexpr std::u32string_view latin1 =  // U+00C0-U+00FF
        U"AAAAAA?CEEEEIIII?NOOOOO?OUUUUY??aaaaaa?ceeeeiiii?nooooo?ouuuuy?y";
    static constexpr std::u32string_view extended =  // U+0100-U+017F
        U"AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIi??JjKk?LlLlLlLlLlNnNnNnn??OoOoOo??RrRrRrSsSsSsSsTtTtTtUuUuUuUu"
        U"UuUuWwYyYZzZzZzs";
    char32_t b = 0;
    if (c >= 0xC0 && c <= 0xFF) b = latin1[c - 0xC0];
    else if (c >= 0x100 && c <= 0x17F) b = extended[c - 0x100];
    return b == U'?' ? 0 : b;
}

// Old kana in modern kana (ゐ ゑ as い え; ヷ ヸ ヹ ヺ as ヴァ ヴィ ヴェ
// ヴォ), also when the voicing mark is written apart (ワ゛).  True when
// the character was written; `i` is moved past a voicing mark it took.
bool old_kana(const Text& in, size_t& i, Text& t) {
    const char32_t c = in.chars[i];
    const size_t src = in.src[i];
    const std::u32string_view plain = U"ワヰヱヲ", voiced = U"ヷヸヹヺ";
    size_t k = voiced.find(c);
    const bool mark_after = i + 1 < in.chars.size() && (in.chars[i + 1] == 0x3099 || in.chars[i + 1] == U'゛');
    if (k == std::u32string_view::npos && mark_after && plain.find(c) != std::u32string_view::npos) {
        k = plain.find(c);
        ++i;
    }
    if (k != std::u32string_view::npos) {
        put(t, U'ヴ', src);
        put(t, U"ァィェォ"[k], src);
        return true;
    }
    const std::u32string_view old = U"ゐゑヰヱ", modern = U"いえイエ";
    if (size_t o = old.find(c); o != std::u32string_view::npos) {
        put(t, modern[o], src);
        return true;
    }
    return false;
}

// A voicing mark written apart (combining or not) joins the kana before it
// when that kana takes it; elsewhere it is dropped (ト゚).
void voicing_mark(char32_t c, Text& t) {
    if (t.chars.empty()) return;
    char32_t& k = t.chars.back();
    const bool hira = is_plain_hira(k);
    const char32_t kata = hira ? k + 0x60 : k;
    const char32_t m = c == 0x3099 || c == U'゛' ? voiced_of(kata) : semi_voiced_of(kata);
    if (m && (!hira || m != U'ヴ')) k = hira ? m - 0x60 : m;
}

// Small vowels in kana that make no sound with the kana before them: a
// small katakana vowel after a hiragana (おとゥ, 姉さァん) lengthens an お
// or う sound (ー); after any other it is the small hiragana vowel, which
// the analysis leaves out as a vowel drawn out (姉さん, written ネエサアン).
// After a hiragana it would make a sound with (ふァ) it is a full-size
// hiragana: katakana written after hiragana is no sound of a loanword.
char32_t small_vowel(char32_t c, const Text& t) {
    const std::u32string_view small = U"ァィゥェォ", full = U"あいうえお";
    size_t k = small.find(c);
    if (k == std::u32string_view::npos || t.chars.empty() || !is_plain_hira(t.chars.back())) return c;
    const char32_t before = t.chars.back() + 0x60;
    if (c == U'ゥ' && in_set(kOURowKana, before)) return U'ー';
    return one_sound(before, c) ? full[k] : c - 0x60;
}

// Full width to ASCII, half-width kana to full width (a half-width voicing
// mark joins the kana before it), iteration marks spelled out.  False when
// the character is gone.
bool fold(char32_t& c, Text& t) {
    if (c >= 0xFF01 && c <= 0xFF5E) {
        c -= 0xFEE0;
    } else if (c >= 0xFF61 && c <= 0xFF9D) {
        c = kHalfKana[c - 0xFF61];
    } else if (c == 0xFF9E || c == 0xFF9F) {
        if (!t.chars.empty()) {
            char32_t m = c == 0xFF9E ? voiced_of(t.chars.back()) : semi_voiced_of(t.chars.back());
            if (m) t.chars.back() = m;
        }
        return false;
    } else if (c == U'゛' || c == U'゜' || c == 0x3099 || c == 0x309A) {
        voicing_mark(c, t);
        return false;
    } else if (char32_t b = unaccented(c)) {
        c = b;
    } else if (c >= 0x300 && c <= 0x36F && !t.chars.empty() && is_letter(t.chars.back())) {
        return false;  // a combining accent over a letter
    } else if (c == U'ゝ' || c == U'ゞ' || c == U'ヽ' || c == U'ヾ') {
        c = repeated_kana(c, t.chars.empty() ? 0 : t.chars.back());
    } else if (c == kWave && !t.chars.empty() && is_kana(t.chars.back()) && t.chars.back() != U'ー') {
        c = U'ー';  // a wave after kana draws the sound out (ふにゃ～)
    } else {
        c = small_vowel(c, t);
    }
    return true;
}

}  // namespace

void normalize(const Text& in, Text& t) {
    t.chars.clear();
    t.src.clear();
    t.chars.reserve(in.chars.size());
    t.src.reserve(in.chars.size());
    for (size_t i = 0; i < in.chars.size(); ++i) {
        char32_t c = in.chars[i];
        size_t src = in.src[i];
        // Marks whose braille forms differ from those of the characters
        // they would become: mapped before the width folding.
        switch (c) {
        case U'～': case U'〜': case U'~': c = kWave; break;
        case U'‥': c = U'…'; break;
        case U'—': case U'─': case U'━': case U'―': c = U'―'; break;
        case U'\u3000': case U'\t': c = U' '; break;
        case U'−': c = U'-'; break;
        case U'〻':
            // After a kanji the same mark as 々, as the dictionary writes it;
            // alone it is a mark of its own.
            if (!t.chars.empty() && is_kanji(t.chars.back())) c = U'々';
            break;
        case U'℃': case U'°':
            // Degrees are read ド.
            put(t, U'ド', src);
            if (c == U'°' && i + 1 < in.chars.size() && in.chars[i + 1] == U'C') ++i;  // °C
            continue;
        case U'\uFEFF': continue;  // a byte order mark
        default: break;
        }
        if (c < 0x20 || c == 0x7F) c = U' ';
        if (spelled_out(c, src, t) || old_kana(in, i, t)) continue;
        if (fold(c, t)) put(t, c, src);
    }
}

}  // namespace translate
