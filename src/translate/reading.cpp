// Readings as braille writes them (section 1 of the rules).
#include "translate/internal.h"

namespace translate {

namespace {

bool katakana_only(std::u32string_view s) {
    if (s.empty()) return false;
    for (char32_t c : s)
        if (!((c >= 0x30A1 && c <= 0x30FA) || c == U'ー' || c == U'ヽ' || c == U'ヾ')) return false;
    return true;
}

bool kana_only(std::u32string_view s) {
    if (s.empty()) return false;
    for (char32_t c : s)
        if (!((c >= 0x3041 && c <= 0x3096) || c == U'ゝ' || c == U'ゞ' || (c >= 0x30A1 && c <= 0x30FA) ||
              c == U'ー' || c == U'ヽ' || c == U'ヾ'))
            return false;
    return true;
}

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

// The kana ending in an お or う sound, before which an う is a long vowel.
bool o_or_u_row(char32_t c) {
    static const std::u32string_view set = U"オコソトノホモヨロゴゾドボポョォウクスツヌフムユルグズヅブプュゥヴ";
    return set.find(c) != std::u32string_view::npos;
}

}  // namespace

// Kana of the text in katakana, with the iteration marks ゝ and ゞ spelled
// out.
std::u32string katakana_of(std::u32string_view s) {
    std::u32string out;
    out.reserve(s.size());
    for (char32_t c : s) {
        char32_t k = to_katakana(c);
        if ((k == U'ヽ' || k == U'ヾ') && !out.empty()) {
            char32_t prev = out.back();
            if (k == U'ヾ') {
                static const std::u32string_view plain = U"カキクケコサシスセソタチツテトハヒフヘホ";
                if (plain.find(prev) != std::u32string_view::npos) prev += 1;
            }
            out.push_back(prev);
            continue;
        }
        out.push_back(k);
    }
    return out;
}

std::u32string braille_reading(const Token& t) {
    if (katakana_only(t.surface)) return katakana_of(t.surface);
    std::string_view r8 = t.reading();
    if (r8.empty() || r8 == "*") {
        if (!kana_only(t.surface)) return {};
        std::u32string k = katakana_of(t.surface);
        if (t.pos() == "助詞") {
            if (k == U"ハ") return U"ワ";
            if (k == U"ヘ") return U"エ";
        }
        // A word in hiragana the dictionary does not know (ぎゅうにゅう):
        // with no pronunciation to go by, an う after an お- or う-row kana
        // is the long vowel.
        bool hira = t.pos() == "名詞";
        for (size_t i = 0; hira && i < t.surface.size(); ++i)
            hira = t.surface[i] >= 0x3041 && t.surface[i] <= 0x3096;
        for (size_t i = 1; hira && i < k.size(); ++i)
            if (k[i] == U'ウ' && o_or_u_row(k[i - 1])) k[i] = U'ー';
        return k;
    }
    std::u32string r = decode(r8);
    // Only ハ, ヘ and ウ can differ from the pronunciation in a way that
    // braille writes.
    if (r.find_first_of(U"ハヘウ") == std::u32string::npos) return r;
    // The pronunciation is read in place when it is, as usual, kana of
    // three bytes each like the reading (no copy on every token).
    std::string_view p8 = t.pron();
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
    const bool verb = t.pos() == "動詞";
    // A noun written in hiragana (ぼうし) often has a pronunciation field
    // that only repeats the reading: with no ー to go by, an う after an
    // お- or う-row kana is the long vowel, as for any kana word.
    bool no_pron = t.pos() == "名詞" && p8 == r8;
    for (size_t i = 0; no_pron && i < t.surface.size(); ++i)
        no_pron = t.surface[i] >= 0x3041 && t.surface[i] <= 0x3096;
    for (size_t i = 0; i < r.size(); ++i) {
        if (r[i] != U'ハ' && r[i] != U'ヘ' && r[i] != U'ウ') continue;
        char32_t pc = pron_at(i);
        if (r[i] == U'ハ' && pc == U'ワ') {
            r[i] = U'ワ';
        } else if (r[i] == U'ヘ' && pc == U'エ') {
            r[i] = U'エ';
        } else if (r[i] == U'ウ' && (pc == U'ー' || no_pron) && i > 0 && o_or_u_row(r[i - 1]) &&
                   !(verb && i + 1 == r.size())) {
            r[i] = U'ー';
        }
    }
    return r;
}

}  // namespace translate
