/*
 * Reads the open table files into memory and builds the indexes that find their entries.
 * load_tables replaces what the tables held before, and a null stream leaves its table empty.
 * ImportIndex is built from a list of import lines and groups their keys by place, so that a
 * search looks at one short range of keys_. The indexes hold line or entry numbers, so they fit
 * only the lists they were built from.
 */
#include "state/tables.h"

#include <algorithm>

namespace {

// Every line of an open table file, read with the limit of table lines;
// the file stands at its start again afterwards.
template <typename Take>
void read_table(TextStream* file, Take take) {
    if (!file) return;
    char buf[TABLE_LINE_SIZE];
    file->rewind();
    while (file->gets(buf, TABLE_LINE_SIZE)) take(buf);
    file->rewind();
}

// The line without its newline.
void cut_newline(char* line) {
    char* nl = std::strchr(line, '\n');
    if (nl) *nl = '\0';
}

void load_cells(CellTable& cells, TextStream* file) {
    cells.lines.clear();
    for (int& i : cells.by_pattern) i = -1;
    for (int& i : cells.by_char) i = -1;
    read_table(file, [&](const char* line) {
        int index = static_cast<int>(cells.lines.size());
        cells.lines.emplace_back(line);
        size_t length = std::strlen(line);
        int p = length >= 6 ? dot_pattern_index(line) : -1;
        // The first line for a pattern or a character wins; a later duplicate stays in lines but
        // is not indexed.
        if (p >= 0 && cells.by_pattern[p] < 0) cells.by_pattern[p] = index;
        if (length >= 7 && cells.by_char[static_cast<unsigned char>(line[6])] < 0) {
            cells.by_char[static_cast<unsigned char>(line[6])] = index;
        }
    });
    for (int c = 0; c < 256; ++c) {
        Glyph& g = cells.glyphs[c];
        g = Glyph{};
        if (cells.by_char[c] < 0) continue;
        const char* entry = cells.lines[static_cast<size_t>(cells.by_char[c])].c_str();
        g.present = true;
        // by_char names only lines of at least seven bytes, so entry[7] is at worst the NUL, and
        // entry[8] is read only when entry[7] is not.
        g.length = entry[7] == '\0' ? 0 : entry[8] == '\0' ? 1 : 2;
        std::memcpy(g.bytes, entry + 7, g.length);
    }
}

void load_substitutions(Tables& tables, TextStream* file) {
    tables.substitutions.clear();
    tables.substitutions_loaded = file != nullptr;
    read_table(file, [&](char* line) {
        cut_newline(line);
        // Takes only four bytes, '=' and four bytes: abcd=efgh is kept, while abcd=abcd would
        // change nothing and is dropped.
        if (std::strlen(line) != 9 || line[4] != '=' || std::memcmp(line, line + 5, 4) == 0) return;
        SubstitutionEntry e;
        std::memcpy(e.key, line, 4);
        e.key[4] = '\0';
        std::memcpy(e.value, line + 5, 4);
        e.value[4] = '\0';
        tables.substitutions.push_back(e);
    });
    SubstitutionIndex& index = tables.substitution_index;
    index = SubstitutionIndex{};
    for (size_t i = 0; i < tables.substitutions.size(); ++i) {
        const char* key = tables.substitutions[i].key;
        if (index.first_bytes.find(key[0]) == std::string::npos) index.first_bytes += key[0];
        // The entry's number goes along with its key, as the sort below gives up the file's order.
        index.by_key.emplace_back(key_bytes(key), static_cast<uint32_t>(i));
    }
    std::sort(index.by_key.begin(), index.by_key.end());
}

}  // namespace

void load_tables(Tables& tables, TextStream* cells, TextStream* substitutions, TextStream* imports) {
    load_cells(tables.cells, cells);
    load_substitutions(tables, substitutions);
    tables.import_lines.clear();
    read_table(imports, [&](char* line) {
        cut_newline(line);
        tables.import_lines.emplace_back(line);
    });
}

const char* cell_line_by_pattern(const CellTable& cells, const char* pattern) {
    int p = dot_pattern_index(pattern);
    // A refused pattern and one without a line both give nullptr. The pointer returned leads into
    // cells.lines and does not outlast a reload.
    int i = p < 0 ? -1 : cells.by_pattern[p];
    return i < 0 ? nullptr : cells.lines[static_cast<size_t>(i)].c_str();
}

ImportIndex::ImportIndex(const std::vector<std::string>& lines) {
    std::vector<std::pair<size_t, Key>> by_place;
    for (size_t i = 0; i < lines.size(); ++i) {
        size_t length = import_key_length(lines[i]);
        if (length == 0) continue;
        unsigned char first = static_cast<unsigned char>(lines[i][0]);
        // Rows are handed out as new first bytes turn up; 0 marks a byte that has none yet.
        if (row_of_[first] == 0) row_of_[first] = static_cast<uint32_t>(++rows_);
        Key key{static_cast<uint32_t>(i), static_cast<uint32_t>(length), {0, 0},
                static_cast<uint32_t>(rest_bytes_.size())};
        // A key longer than 2 must have at least 4 bytes, or length - 4 would wrap around. Of a
        // 6-byte key, two bytes go to tail and the last two to rest_bytes_, at the offset noted in
        // the key.
        if (length > 2) {
            key.tail[0] = lines[i][2];
            key.tail[1] = lines[i][3];
            rest_bytes_.append(lines[i], 4, length - 4);
        }
        by_place.emplace_back(place_of(lines[i].data()), key);
    }
    // The sort must be stable: keys of one place stay in file order, which first_pair_line relies
    // on.
    std::stable_sort(by_place.begin(), by_place.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    first_.assign((rows_ + 1) * 256 + 1, 0);
    for (const auto& k : by_place) {
        ++first_[k.first + 1];
        keys_.push_back(k.second);
    }
    // Turns counts into starts: with two keys in place 0 and one in place 2, 0 2 0 1 becomes 0 2 2
    // 3, and the keys of place p stand from first_[p] up to first_[p + 1].
    for (size_t p = 0; p + 1 < first_.size(); ++p) first_[p + 1] += first_[p];
    pair_line_.assign(first_.size() - 1, -1);
    for (size_t p = 0; p < pair_line_.size(); ++p) {
        const Key* first = keys_.data() + first_[p];
        // The range is tested first because an empty place may point past the end of keys_. The
        // line stays -1 also when a longer key comes first.
        if (first_[p] < first_[p + 1] && first->length == 2) pair_line_[p] = static_cast<int>(first->line);
    }
}

// Walks the place in file order to its first two-byte key, adding to fourth the fourth byte of
// each longer key passed on the way. fourth is not cleared here, and after -1 it has gained a byte
// for every key of the place.
int ImportIndex::first_pair_line(size_t place, std::string& fourth) const {
    for (uint32_t k = first_[place]; k < first_[place + 1]; ++k) {
        if (keys_[k].length == 2) return static_cast<int>(keys_[k].line);
        fourth += keys_[k].tail[1];
    }
    return -1;
}
