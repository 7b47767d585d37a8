// The reading lexicon's table: mapped, not read, so that opening the
// translator costs neither the time to read it nor memory of its own; a
// written form found by a binary search (the table is sorted by its bytes).
#include "translate/reading_lexicon.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace translate {

namespace {

std::string_view written_of(std::string_view line) { return line.substr(0, line.find('\t')); }

}  // namespace

ReadingLexicon::~ReadingLexicon() { unmap(); }

void ReadingLexicon::unmap() {
    if (map_) munmap(map_, map_size_);
    map_ = nullptr;
    map_size_ = 0;
    text_ = {};
    lines_.clear();
}

// The line that begins at `at`, without its line feed.
std::string_view ReadingLexicon::line_at(size_t at) const {
    size_t end = text_.find('\n', at);
    return text_.substr(at, (end == std::string_view::npos ? text_.size() : end) - at);
}

bool ReadingLexicon::load(const std::string& path, std::string* error) {
    unmap();
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *error = path + ": " + std::strerror(errno);
        return false;
    }
    struct stat st;
    if (fstat(fd, &st) != 0) {
        *error = path + ": " + std::strerror(errno);
        close(fd);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        *error = path + ": not a file";
        close(fd);
        return false;
    }
    if (static_cast<uint64_t>(st.st_size) >= UINT32_MAX) {
        *error = path + ": too large";
        close(fd);
        return false;
    }
    if (st.st_size > 0) {
        void* m = mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        if (m == MAP_FAILED) {
            *error = path + ": " + std::strerror(errno);
            close(fd);
            return false;
        }
        map_ = m;
        map_size_ = static_cast<size_t>(st.st_size);
        text_ = std::string_view(static_cast<const char*>(m), map_size_);
    }
    close(fd);
    // The lines' starts, in the order of their forms: as the build writes
    // the table they are in order already; one out of order would make
    // words vanish, and is sorted here once.
    for (size_t at = 0; at < text_.size();) {
        std::string_view l = line_at(at);
        if (!l.empty() && l[0] != '#') lines_.push_back(static_cast<uint32_t>(at));
        at += l.size() + 1;
    }
    auto before = [&](uint32_t a, uint32_t b) { return written_of(line_at(a)) < written_of(line_at(b)); };
    if (!std::is_sorted(lines_.begin(), lines_.end(), before)) std::sort(lines_.begin(), lines_.end(), before);
    return true;
}

std::string_view ReadingLexicon::readings(std::string_view written) const {
    if (written.empty()) return {};
    auto it = std::lower_bound(lines_.begin(), lines_.end(), written,
                               [&](uint32_t at, std::string_view w) { return written_of(line_at(at)) < w; });
    if (it == lines_.end()) return {};
    std::string_view l = line_at(*it);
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
