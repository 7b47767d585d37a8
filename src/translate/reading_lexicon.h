// The reading lexicon: written forms of words with kanji and the readings a
// dictionary of the written language lists for each (built from the Debian
// package skkdic at build time into reading_lexicon.dat beside kiv; see
// data/README.md).  A third voice where the two MeCab dictionaries read a
// word differently.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace translate {

class ReadingLexicon {
public:
    ReadingLexicon() = default;
    ~ReadingLexicon();
    ReadingLexicon(const ReadingLexicon&) = delete;
    ReadingLexicon& operator=(const ReadingLexicon&) = delete;

    // Maps the table of `path`; false, with the reason, when it cannot
    // (the lexicon is then empty and holds no word).
    bool load(const std::string& path, std::string* error);
    bool empty() const { return lines_.empty(); }
    // The readings (katakana, separated by tabs) of a written form (UTF-8);
    // empty when the lexicon does not hold it.
    std::string_view readings(std::string_view written) const;
    // Whether `reading` is one of `readings`, and how many those are.
    static bool lists(std::string_view readings, std::string_view reading);
    static size_t count(std::string_view readings);

private:
    void unmap();
    std::string_view line_at(size_t at) const;
    // The table, "written\treading[\treading...]\n" a line, mapped from its
    // file (shared with every process that reads it, paged in as looked
    // up), and the starts of its lines in the order of their forms: a
    // look-up is a binary search over them.
    std::string_view text_;
    void* map_ = nullptr;
    size_t map_size_ = 0;
    std::vector<uint32_t> lines_;
};

}  // namespace translate
