// Fuzz target for the translator: any bytes as a line of text.  The cells
// must be six-dot patterns (with dot 7 for a Greek or Cyrillic capital),
// one source offset each, inside the line.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "translate/translate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static translate::Translator* tr = [] {
        translate::Options o;
        o.exceptions = KIV_TABLE_DIR "/translate_exceptions.txt";
        std::string error;
        auto t = translate::Translator::open(o, &error);
        if (!t) {
            std::fprintf(stderr, "fuzz_translate: %s\n", error.c_str());
            std::abort();
        }
        return t.release();
    }();
    std::string_view text(reinterpret_cast<const char*>(data), size);
    translate::Line l = tr->translate_line(text);
    if (l.cells.size() != l.source.size()) std::abort();
    for (size_t i = 0; i < l.cells.size(); ++i)
        if (l.cells[i] > 127 || l.source[i] > size) std::abort();
    if (!l.cells.empty() && l.cells.back() == 0) std::abort();
    for (const translate::Guess& g : l.guesses)
        if (g.offset > size) std::abort();
    for (char c : translate::to_braille_ascii(l.cells))
        if (c < 0x20 || c > 0x5F) std::abort();
    return 0;
}
