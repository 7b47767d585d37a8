// Classes of characters and the sets of kana the rules look at, each
// defined once.
#pragma once

#include <cstdint>
#include <string_view>

namespace translate {

constexpr char32_t kBad = 0xFFFD;   // an invalid byte of UTF-8
constexpr char32_t kWave = 0x301C;  // the wave line, after normalisation
constexpr uint8_t kMasked = 63;     // dots 1-2-3-4-5-6

// Kana that end in an お sound: an う after them is a long vowel.
inline constexpr std::u32string_view kORowKana = U"オコソトノホモヨロゴゾドボポョォ";
// Kana that end in an お or an う sound: an う after them is a long vowel
// where a word is read as written.
inline constexpr std::u32string_view kOURowKana = U"オコソトノホモヨロゴゾドボポョォウクスツヌフムユルグズヅブプュゥヴ";
// The small kana that make one sound with the kana before them.
inline constexpr std::u32string_view kSmallKana = U"ャュョァィゥェォヮ";
// The kana a meaning unit of a katakana word cannot begin with.
inline constexpr std::u32string_view kNoWordStart = U"ーッンャュョァィゥェォヮ";
// The plain kana that take the voicing mark (the voiced kana is the next
// code point).
inline constexpr std::u32string_view kVoiceable = U"カキクケコサシスセソタチツテトハヒフヘホ";

inline bool in_set(std::u32string_view set, char32_t c) { return set.find(c) != std::u32string_view::npos; }

inline bool is_hira(char32_t c) { return (c >= 0x3041 && c <= 0x3096) || c == U'ゝ' || c == U'ゞ'; }
inline bool is_plain_hira(char32_t c) { return c >= 0x3041 && c <= 0x3096; }
inline bool is_kata(char32_t c) { return (c >= 0x30A1 && c <= 0x30FA) || c == U'ー' || c == U'ヽ' || c == U'ヾ'; }
inline bool is_kana(char32_t c) { return is_hira(c) || is_kata(c); }
inline bool is_kanji(char32_t c) {
    return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0x20000 && c <= 0x2FFFF) || c == U'々' || c == U'〆' || c == U'ヶ';
}
inline bool is_word_char(char32_t c) { return is_kanji(c) || is_kana(c); }
inline bool is_digit(char32_t c) { return c >= U'0' && c <= U'9'; }
inline bool is_letter(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'); }
inline bool is_upper(char32_t c) { return c >= U'A' && c <= U'Z'; }
inline bool is_repeat_mark(char32_t c) { return c == U'々' || c == U'〻'; }

// The value of a kanji digit (〇 一 ... 九, 零), -1 for any other character.
inline int kanji_digit(char32_t c) {
    constexpr std::u32string_view d = U"〇一二三四五六七八九";
    size_t p = d.find(c);
    if (p != std::u32string_view::npos) return static_cast<int>(p);
    return c == U'零' ? 0 : -1;
}
// 十 百 千: the multipliers inside a group of four digits.
inline bool is_small_multiplier(char32_t c) { return c == U'十' || c == U'百' || c == U'千'; }
// 万 億 兆: the multipliers between groups.
inline bool is_large_multiplier(char32_t c) { return c == U'万' || c == U'億' || c == U'兆'; }
inline bool is_numeral_char(char32_t c) {
    return is_digit(c) || kanji_digit(c) >= 0 || is_small_multiplier(c) || is_large_multiplier(c);
}

// True when s is not empty and every character passes p.
template <class P>
bool all_of(std::u32string_view s, P p) {
    if (s.empty()) return false;
    for (char32_t c : s)
        if (!p(c)) return false;
    return true;
}

// The morae of a reading in katakana (small kana and blanks count none).
inline int mora_of(std::u32string_view kana) {
    int n = 0;
    for (char32_t c : kana)
        if (c != U' ' && !in_set(kSmallKana, c)) ++n;
    return n;
}

}  // namespace translate
