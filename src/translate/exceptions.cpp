// Exceptions and the word list: the tables in, entries out; the analysis
// keeps each entry's surface whole and the entry stands for the tokens
// inside it.
#include "translate/exceptions.h"

#include <algorithm>

#include "translate/kana.h"
#include "translate/text.h"

namespace translate {

namespace {

struct NamedClass {
    const char* name;
    WordClass cls;
};

// The classes an entry may name, and what they are to the spacing.
const NamedClass kEntryClasses[] = {
    {"noun", {Pos::Noun, Kind::Common, Detail::None, NamePart::None}},
    {"name", {Pos::Noun, Kind::Proper, Detail::None, NamePart::None}},
    {"surname", {Pos::Noun, Kind::Proper, Detail::Person, NamePart::Surname}},
    {"given", {Pos::Noun, Kind::Proper, Detail::Person, NamePart::Given}},
    {"place", {Pos::Noun, Kind::Proper, Detail::Place, NamePart::None}},
    {"suffix", {Pos::Noun, Kind::Suffix, Detail::None, NamePart::None}},
    {"prefix", {Pos::Prefix, Kind::Other, Detail::None, NamePart::None}},
    {"verb", {Pos::Verb, Kind::Other, Detail::None, NamePart::None}},
    {"word", {Pos::Adverb, Kind::Common, Detail::None, NamePart::None}},
    {"particle", {Pos::Particle, Kind::Other, Detail::None, NamePart::None}},
};

}  // namespace

bool Exceptions::add(std::string_view text, const std::string& name, std::string* error) {
    bool ok = true;
    size_t line_no = 0;
    for_each_line(text, [&](std::string_view line) {
        ++line_no;
        std::string why;
        if (!add_line(line, &why)) {
            if (ok) *error = name + ":" + std::to_string(line_no) + ": " + why;
            ok = false;
        }
    });
    // Longest surfaces first, so that the longest match wins.
    for (auto& [c, v] : by_first_)
        std::stable_sort(v.begin(), v.end(),
                         [&](size_t a, size_t b) { return entries_[a].surface.size() > entries_[b].surface.size(); });
    return ok;
}

// One line: surface, reading ('_' for a blank between words), and the
// class if any; '#' begins a comment.
bool Exceptions::add_line(std::string_view line, std::string* why) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    size_t hash = line.find('#');
    if (hash != std::string_view::npos) line = line.substr(0, hash);
    std::vector<std::string_view> fields = fields_of(line);
    if (fields.empty()) return true;
    if (fields.size() < 2 || fields.size() > 3) return *why = "an entry is: surface reading [class]", false;
    Entry e;
    std::string_view surface = fields[0];
    if (surface[0] == '+') {
        e.context = Context::AfterNoun;
        surface.remove_prefix(1);
    } else if (surface[0] == '~') {
        e.context = Context::AfterNumber;
        surface.remove_prefix(1);
    }
    e.surface = normalize(decode_utf8(surface)).chars;
    bool kana = true;
    for (char32_t c : u32(fields[1])) {
        char32_t k = to_katakana(c);
        if (k == U'_') k = U' ';
        else if (!is_kata(k)) kana = false;
        e.reading.push_back(k);
    }
    if (!kana) return *why = "the reading must be kana, with _ between words", false;
    std::string_view cls = fields.size() == 3 ? fields[2] : std::string_view("noun");
    if (e.context != Context::None && fields.size() < 3) cls = "suffix";
    const NamedClass* named = nullptr;
    for (const NamedClass& c : kEntryClasses)
        if (cls == c.name) named = &c;
    if (!named) return *why = "unknown class " + std::string(cls), false;
    if (e.surface.empty() || e.reading.empty()) return *why = "empty surface or reading", false;
    e.cls = named->cls;
    std::u32string key = e.surface;
    key.push_back(static_cast<char32_t>(e.context));
    auto [at, added] = by_key_.emplace(key, entries_.size());
    size_t found = at->second;
    if (!added) {
        entries_[found] = e;
    } else {
        entries_.push_back(e);
        if (e.context == Context::None) by_first_[e.surface[0]].push_back(found);
    }
    if (e.context != Context::None) {
        contextual_[e.surface] = found;
        contextual_first_[e.surface[0]] = 1;
    }
    return true;
}

void Exceptions::find(const std::u32string& text, size_t begin, size_t end, std::vector<Span>& out) const {
    out.clear();
    if (by_first_.empty()) return;
    for (size_t i = begin; i < end;) {
        auto it = by_first_.find(text[i]);
        size_t matched = 0;
        if (it != by_first_.end()) {
            for (size_t e : it->second) {
                const std::u32string& sf = entries_[e].surface;
                if (i + sf.size() <= end && text.compare(i, sf.size(), sf) == 0) {
                    matched = sf.size();
                    out.push_back({i, i + sf.size(), static_cast<int>(e)});
                    break;
                }
            }
        }
        i += matched ? matched : 1;
    }
}

int Exceptions::contextual(std::u32string_view s) const {
    if (contextual_.empty() || s.empty() || !contextual_first_.count(s[0])) return -1;
    auto it = contextual_.find(std::u32string(s));
    return it == contextual_.end() ? -1 : static_cast<int>(it->second);
}

}  // namespace translate
