// Builds the translator's reading lexicon (reading_lexicon.dat) from a
// dictionary of SKK's format (EUC-JP), as Debian's skkdic installs it:
//
//   mklexicon SKK-JISYO.L reading_lexicon.dat
//
// Kept: the entries without okurigana whose written form has two characters
// or more, holds a kanji and is made of kanji and kana only, each with its
// readings in katakana; the annotations and every other entry are left out.
// Lines are "written\treading[\treading...]", sorted by their bytes.
#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "translate/kana.h"
#include "translate/text.h"

using translate::is_hira;
using translate::is_kanji;
using translate::is_kata;

namespace {

// One line from EUC-JP (JIS X 0213, which holds it) to UTF-8; false where
// it does not convert.
bool to_utf8(iconv_t cd, const std::string& in, std::string& out) {
    out.assign(in.size() * 3 + 4, '\0');
    char* src = const_cast<char*>(in.data());
    size_t src_left = in.size();
    char* dst = out.data();
    size_t dst_left = out.size();
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &src, &src_left, &dst, &dst_left) == static_cast<size_t>(-1)) return false;
    out.resize(out.size() - dst_left);
    return true;
}

bool reading_key(const std::u32string& k) {
    if (k.empty()) return false;
    for (char32_t c : k)
        if (!is_hira(c) && c != U'ー') return false;
    return true;
}

bool written_form(const std::u32string& w) {
    if (w.size() < 2) return false;
    bool kanji = false;
    for (char32_t c : w) {
        kanji = kanji || is_kanji(c);
        if (!is_kanji(c) && !is_hira(c) && !is_kata(c)) return false;
    }
    return kanji;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: mklexicon SKK-DICTIONARY OUTPUT\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "mklexicon: %s: %s\n", argv[1], std::strerror(errno));
        return 1;
    }
    iconv_t cd = iconv_open("UTF-8", "EUC-JISX0213");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        std::fprintf(stderr, "mklexicon: no conversion from EUC-JP: %s\n", std::strerror(errno));
        return 1;
    }
    std::map<std::string, std::vector<std::string>> words;
    std::string raw, line;
    bool without_okurigana = false;
    while (std::getline(in, raw)) {
        if (raw.rfind(";; okuri-nasi", 0) == 0) without_okurigana = true;
        if (!without_okurigana || raw.empty() || raw[0] == ';' || !to_utf8(cd, raw, line)) continue;
        size_t sp = line.find(" /");
        if (sp == std::string::npos) continue;
        std::u32string key = translate::u32(std::string_view(line).substr(0, sp));
        if (!reading_key(key)) continue;
        std::string reading = translate::utf8(translate::katakana_of(key));
        std::string_view rest = std::string_view(line).substr(sp + 2);
        while (!rest.empty()) {
            size_t slash = rest.find('/');
            std::string_view cand = rest.substr(0, slash);
            rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
            cand = cand.substr(0, cand.find(';'));  // the annotation
            if (cand.empty() || cand[0] == '(') continue;  // a program, not a word
            if (!written_form(translate::u32(cand))) continue;
            std::vector<std::string>& r = words[std::string(cand)];
            bool seen = false;
            for (const std::string& x : r) seen = seen || x == reading;
            if (!seen) r.push_back(reading);
        }
    }
    iconv_close(cd);
    if (in.bad()) {
        std::fprintf(stderr, "mklexicon: %s: cannot be read\n", argv[1]);
        return 1;
    }
    std::string tmp = std::string(argv[2]) + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        for (const auto& [w, r] : words) {
            out << w;
            for (const std::string& x : r) out << '\t' << x;
            out << '\n';
        }
        out.close();
        if (!out) {
            std::fprintf(stderr, "mklexicon: %s: cannot be written\n", tmp.c_str());
            std::remove(tmp.c_str());
            return 1;
        }
    }
    if (std::rename(tmp.c_str(), argv[2]) != 0) {
        std::fprintf(stderr, "mklexicon: %s: %s\n", argv[2], std::strerror(errno));
        std::remove(tmp.c_str());
        return 1;
    }
    return 0;
}
