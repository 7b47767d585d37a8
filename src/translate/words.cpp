// The word lists of the rules: data/translate_words.txt, parsed the first
// time a rule asks for a list.
#include "translate/words.h"

#include <cstdio>
#include <cstdlib>
#include <map>

#include "translate/text.h"

namespace translate {

// Turns the compiled-in text into named lists and answers lookups in them by linear search.
// word_list() builds the one WordLists object at its first call and hands out references into it,
// which stay valid as long as that static object lives. An entry is a row of UTF-32 fields with
// its key first; the same keys are kept beside the rows in UTF-8, so that a UTF-8 key is compared
// without conversion.
extern const char kWordListsText[];

class WordLists {
public:
    WordLists() {
        WordList* cur = nullptr;
        for_each_line(kWordListsText, [&](std::string_view line) {
            std::vector<std::string_view> fields = fields_of(line.substr(0, line.find('#')));
            if (fields.empty()) return;
            // One character cannot be both brackets, so a match has at least two and size() - 2
            // cannot wrap.
            if (fields[0].front() == '[' && fields[0].back() == ']') {
                // A repeated name continues its list; map nodes do not move, so cur stays valid.
                cur = &lists_[std::string(fields[0].substr(1, fields[0].size() - 2))];
                return;
            }
            // Entries before the first [name] are dropped.
            if (!cur) return;
            std::vector<std::u32string> entry;
            for (std::string_view f : fields) entry.push_back(f == "-" ? std::u32string() : u32(f));
            cur->entries_.push_back(std::move(entry));
            cur->keys_utf8_.emplace_back(fields[0]);
        });
    }
    const WordList& get(std::string_view name) const {
        auto it = lists_.find(std::string(name));
        if (it == lists_.end()) {
            std::fprintf(stderr, "kiv: no word list %.*s in the translator's data\n", static_cast<int>(name.size()),
                         name.data());
            std::abort();
        }
        return it->second;
    }

private:
    std::map<std::string, WordList, std::less<>> lists_;
};

const WordList& word_list(std::string_view name) {
    static const WordLists lists;
    return lists.get(name);
}

const std::vector<std::u32string>* WordList::find(std::u32string_view key) const {
    // Of duplicate keys the first entry wins.
    for (const auto& e : entries_)
        if (e[0] == key) return &e;
    return nullptr;
}

bool WordList::contains_utf8(std::string_view key) const {
    for (const std::string& k : keys_utf8_)
        if (k == key) return true;
    return false;
}

std::u32string WordList::field(std::u32string_view key, size_t i) const {
    const std::vector<std::u32string>* e = find(key);
    return e && i < e->size() ? (*e)[i] : std::u32string();
}

}  // namespace translate
