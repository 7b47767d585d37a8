// UTF-8: decoding with the offset of each character, encoding.
#include "translate/kana.h"
#include "translate/text.h"

namespace translate {

// Turns UTF-8 into characters paired with their byte offsets, writes characters back as UTF-8,
// splits lines into fields, and converts between the kana scripts. Decoding accepts malformed
// input, and chars and src keep equal length, so an index into one serves the other.
Text decode_utf8(std::string_view s) {
    Text t;
    decode_utf8(s, t);
    return t;
}

void decode_utf8(std::string_view s, Text& t) {
    // No more characters than bytes: written through pointers, then cut
    // to size (this runs on every line).
    const size_t n = s.size();
    t.chars.resize(n);
    t.src.resize(n);
    char32_t* chars = t.chars.data();
    size_t* src = t.src.data();
    size_t count = 0;
    size_t i = 0;
    while (i < n) {
        unsigned char b = static_cast<unsigned char>(s[i]);
        // Stays kBad with length 1 unless a sequence passes every check, so a malformed one costs
        // a single byte and decoding resumes at the next.
        char32_t c = kBad;
        size_t len = 1;
        if (b < 0x80) {
            c = b;
        } else if (b >= 0xC2 && b <= 0xF4) {
            size_t need = b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
            // The lead byte gives the top bits, each continuation six more: E3 81 82 goes 3, 0xC1,
            // 0x3042 (あ).
            char32_t v = b & (need == 1 ? 0x1F : need == 2 ? 0x0F : 0x07);
            // A sequence cut off by the end of the input fails here, before its missing bytes are
            // read.
            bool ok = i + need < n;
            for (size_t k = 1; ok && k <= need; ++k) {
                unsigned char cb = static_cast<unsigned char>(s[i + k]);
                if ((cb & 0xC0) != 0x80) ok = false;
                else v = (v << 6) | (cb & 0x3F);
            }
            if (ok) {
                bool overlong = (need == 2 && v < 0x800) || (need == 3 && v < 0x10000);
                bool surrogate = v >= 0xD800 && v <= 0xDFFF;
                if (!overlong && !surrogate && v <= 0x10FFFF) {
                    c = v;
                    len = need + 1;
                }
            }
        }
        chars[count] = c;
        src[count] = i;
        ++count;
        i += len;
    }
    t.chars.resize(count);
    t.src.resize(count);
}

void append_utf8(std::string& out, char32_t c) {
    char b[4];
    out.append(b, encode_utf8(c, b));
}

std::string utf8(std::u32string_view s) {
    std::string out;
    out.reserve(s.size() * 3);
    for (char32_t c : s) append_utf8(out, c);
    return out;
}


// The fields are views into line, so its storage must outlive them.
std::vector<std::string_view> fields_of(std::string_view line) {
    std::vector<std::string_view> fields;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t') ++j;
        // Trailing blanks leave j == i, and no empty field is added.
        if (j > i) fields.push_back(line.substr(i, j - i));
        i = j;
    }
    return fields;
}

std::u32string u32(std::string_view s) { return decode_utf8(s).chars; }

char32_t to_katakana(char32_t c) {
    if (c >= U'ぁ' && c <= U'ゖ') return c + 0x60;
    if (c == U'ゝ') return U'ヽ';
    if (c == U'ゞ') return U'ヾ';
    return c;
}

std::u32string hiragana_of(std::u32string_view s) {
    std::u32string out(s);
    for (char32_t& c : out)
        if (c >= U'ァ' && c <= U'ヶ') c -= 0x60;
    return out;
}

std::u32string katakana_of(std::u32string_view s) {
    std::u32string out;
    out.reserve(s.size());
    for (char32_t c : s) {
        char32_t k = to_katakana(c);
        // A mark repeats the kana already written, voiced for ヾ where possible: いすゞ gives イスズ.
        // With nothing before it, the mark itself is kept.
        if ((k == U'ヽ' || k == U'ヾ') && !out.empty()) {
            char32_t prev = out.back();
            if (k == U'ヾ' && in_set(kVoiceable, prev)) prev += 1;
            out.push_back(prev);
            continue;
        }
        out.push_back(k);
    }
    return out;
}

}  // namespace translate
