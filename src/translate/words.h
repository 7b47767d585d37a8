// The word lists of the rules, from data/translate_words.txt (compiled in
// as text), read once.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace translate {

class WordList {
public:
    // The entry whose first field is `key`: its fields, null for none.
    const std::vector<std::u32string>* find(std::u32string_view key) const;
    bool contains(std::u32string_view key) const { return find(key) != nullptr; }
    // contains() for a UTF-8 key (a dictionary's base form).
    bool contains_utf8(std::string_view key) const;
    // The field of the entry for `key`; "" for none or for '-'.
    std::u32string field(std::u32string_view key, size_t i) const;
    const std::vector<std::vector<std::u32string>>& entries() const { return entries_; }

private:
    friend class WordLists;
    std::vector<std::vector<std::u32string>> entries_;
    std::vector<std::string> keys_utf8_;
};

// A list by its name; a list that the data does not have is an error of
// the build, and aborts.
const WordList& word_list(std::string_view name);

// The text of the cell table (data/celmap.txt) and of the readings of the
// two-cell kana (data/zen2zen.txt).
extern const char kCellTableText[];
extern const char kTwoCellKanaText[];

}  // namespace translate
