// The exceptions table: words the dictionary reads or spaces otherwise than
// braille does, and a transcriber's own word list in the same format.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "translate/token.h"

namespace translate {

enum class Context { None, AfterNoun, AfterNumber };

struct Entry {
    std::u32string surface;
    std::u32string reading;  // katakana, ' ' between words
    Context context = Context::None;
    WordClass cls;
};

// Where an entry's surface lies in a text: characters [from, to).
struct Span {
    size_t from, to;
    int entry;
};

class Exceptions {
public:
    // Adds the entries of a table (its whole text); a later entry with the
    // same surface and context replaces an earlier one.  False, with
    // *error "name:line: reason" for the first bad entry; the good ones are
    // kept.
    bool add(std::string_view table_text, const std::string& name, std::string* error);
    // The entries without context whose surfaces occur in text[begin, end),
    // left to right, the longest at each place.
    void find(const std::u32string& text, size_t begin, size_t end, std::vector<Span>& out) const;
    // The entry with a context for a surface, -1 for none.
    int contextual(std::u32string_view surface) const;
    const Entry& operator[](int i) const { return entries_[static_cast<size_t>(i)]; }
    bool has_plain() const { return !by_first_.empty(); }

private:
    bool add_line(std::string_view line, std::string* why);
    std::vector<Entry> entries_;
    std::unordered_map<char32_t, std::vector<size_t>> by_first_;  // entries without context
    std::unordered_map<std::u32string, size_t> contextual_;       // by surface
    std::unordered_map<std::u32string, size_t> by_key_;           // by surface and context
    std::unordered_map<char32_t, int> contextual_first_;          // their first characters
};

}  // namespace translate
