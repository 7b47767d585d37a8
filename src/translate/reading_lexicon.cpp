// The reading lexicon's table: read whole, its lines found once, a written
// form looked up by a binary search (the table is sorted by its bytes).
#include "translate/reading_lexicon.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace translate {

namespace {

std::string_view written_of(std::string_view line) { return line.substr(0, line.find('\t')); }

// The line of `text` that begins at `at`, without its line feed.
std::string_view line_at(std::string_view text, size_t at) {
    size_t end = text.find('\n', at);
    return text.substr(at, (end == std::string_view::npos ? text.size() : end) - at);
}

}  // namespace

bool ReadingLexicon::load(const std::string& path, std::string* error) {
    text_.clear();
    lines_.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = path + ": " + std::strerror(errno);
        return false;
    }
    std::ostringstream s;
    s << in.rdbuf();
    if (in.bad()) {
        *error = path + ": cannot be read";
        return false;
    }
    text_ = s.str();
    if (text_.size() >= UINT32_MAX) {
        text_.clear();
        *error = path + ": too large";
        return false;
    }
    for (size_t at = 0; at < text_.size();) {
        std::string_view l = line_at(text_, at);
        if (!l.empty() && l[0] != '#') lines_.push_back(static_cast<uint32_t>(at));
        at += l.size() + 1;
    }
    auto line = [this](uint32_t at) { return written_of(line_at(text_, at)); };
    // A table out of order would make words vanish: it is sorted here
    // once if it needs it.
    if (!std::is_sorted(lines_.begin(), lines_.end(), [&](uint32_t a, uint32_t b) { return line(a) < line(b); }))
        std::sort(lines_.begin(), lines_.end(), [&](uint32_t a, uint32_t b) { return line(a) < line(b); });
    return true;
}

std::string_view ReadingLexicon::readings(std::string_view written) const {
    auto it = std::lower_bound(lines_.begin(), lines_.end(), written,
                               [&](uint32_t at, std::string_view w) { return written_of(line_at(text_, at)) < w; });
    if (it == lines_.end()) return {};
    std::string_view l = line_at(text_, *it);
    if (written_of(l) != written || l.size() <= written.size()) return {};
    return l.substr(written.size() + 1);
}

bool ReadingLexicon::lists(std::string_view readings, std::string_view reading) {
    while (!readings.empty()) {
        size_t tab = readings.find('\t');
        if (readings.substr(0, tab) == reading) return true;
        if (tab == std::string_view::npos) break;
        readings.remove_prefix(tab + 1);
    }
    return false;
}

size_t ReadingLexicon::count(std::string_view readings) {
    return readings.empty() ? 0 : static_cast<size_t>(std::count(readings.begin(), readings.end(), '\t')) + 1;
}

}  // namespace translate
