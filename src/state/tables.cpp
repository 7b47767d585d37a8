#include "state/tables.h"

#include <algorithm>
#include <cstring>

namespace {

// A byte of an opening bracket that the text fix-ups pair.
bool is_bracket_byte(char c) { return c == OPEN_QUOTE[0] || c == OPEN_QUOTE[1] || c == OPEN_PAREN[1]; }

}  // namespace

void load_tables(EditorState& st) {
    CellTable& cells = st.cells;
    cells.lines.clear();
    for (int& i : cells.by_pattern) i = -1;
    for (int& i : cells.by_char) i = -1;
    char buf[TABLE_LINE_SIZE];
    if (st.cell_table) {
        st.cell_table->rewind();
        while (st.cell_table->gets(buf, TABLE_LINE_SIZE)) {
            int index = static_cast<int>(cells.lines.size());
            cells.lines.emplace_back(buf);
            if (std::strlen(buf) >= 6) {
                int p = dot_pattern_index(buf);
                if (p >= 0 && cells.by_pattern[p] < 0) cells.by_pattern[p] = index;
            }
            if (std::strlen(buf) >= 7) {
                unsigned char ch = static_cast<unsigned char>(buf[6]);
                if (cells.by_char[ch] < 0) cells.by_char[ch] = index;
            }
        }
        st.cell_table->rewind();
    }
    for (int c = 0; c < 256; ++c) {
        Glyph& g = cells.glyphs[c];
        g = Glyph{};
        if (cells.by_char[c] < 0) continue;
        const char* entry = cells.lines[static_cast<size_t>(cells.by_char[c])].c_str();
        g.flags = GLYPH_PRESENT;
        g.length = entry[7] == '\0' ? 0 : entry[8] == '\0' ? 1 : 2;
        std::memcpy(g.bytes, entry + 7, g.length);
    }

    st.substitutions.clear();
    st.substitution_index = SubstitutionIndex{};
    st.substitutions_loaded = st.substitution_table != nullptr;
    if (st.substitution_table) {
        st.substitution_table->rewind();
        while (st.substitution_table->gets(buf, TABLE_LINE_SIZE)) {
            char* nl = std::strchr(buf, '\n');
            if (nl) *nl = '\0';
            if (std::strlen(buf) != 9 || buf[4] != '=') continue;
            SubstitutionEntry e;
            std::memcpy(e.key, buf, 4);
            e.key[4] = '\0';
            std::memcpy(e.value, buf + 5, 4);
            e.value[4] = '\0';
            if (std::memcmp(e.key, e.value, 4) == 0) continue;
            st.substitutions.push_back(e);
        }
        st.substitution_table->rewind();
    }
    SubstitutionIndex& index = st.substitution_index;
    index.first_pairs.assign(65536 / 64, 0);
    for (size_t i = 0; i < st.substitutions.size(); ++i) {
        const char* key = st.substitutions[i].key;
        size_t pair = key_pair(key);
        index.first_pairs[pair / 64] |= uint64_t{1} << (pair % 64);
        index.first_bytes[static_cast<unsigned char>(key[0])] = true;
        index.by_key.emplace_back(key_bytes(key), static_cast<uint32_t>(i));
    }
    std::sort(index.by_key.begin(), index.by_key.end());
    // At least twice as many slots as keys, so that probes stay short.
    unsigned bits = 1;
    while ((size_t{1} << bits) < 2 * index.by_key.size()) ++bits;
    index.slots.assign(size_t{1} << bits, KeySlot{});
    index.slot_shift = 32 - bits;
    for (size_t i = 0; i < index.by_key.size(); ++i) {
        uint32_t key = index.by_key[i].first;
        KeySlot& slot = index.slots[key_place(index, key)];
        if (slot.count == 0) {
            slot.key = key;
            slot.first = static_cast<uint32_t>(i);
        }
        ++slot.count;
    }
    for (const char* p = FULL_WIDTH_TABLE; *p; ++p) {
        if (index.first_bytes[static_cast<unsigned char>(*p)]) index.full_width_begins_keys = true;
        if (is_bracket_byte(*p)) index.full_width_holds_bracket_bytes = true;
        if (*p == ' ') index.full_width_holds_space = true;
    }
    for (const SubstitutionEntry& e : st.substitutions) {
        for (int k = 0; k < 4; ++k) {
            if (is_bracket_byte(e.value[k])) index.values_hold_bracket_bytes = true;
        }
        if (std::memchr(e.value, ' ', 4)) index.values_hold_space = true;
    }
    // The flags that let rendering note where keys may begin and which
    // indicators stand in a line.
    for (int c = 0; c < 256; ++c) {
        Glyph& g = cells.glyphs[c];
        if (g.length >= 1 && index.first_bytes[static_cast<unsigned char>(g.bytes[0])]) g.flags |= GLYPH_KEY_AT_0;
        if (g.length == 2 && index.first_bytes[static_cast<unsigned char>(g.bytes[1])]) g.flags |= GLYPH_KEY_AT_1;
        // A glyph of the first byte and another byte begins a bracket only
        // if it is one; whatever follows a glyph of one byte may end one.
        if ((g.length == 1 && g.bytes[0] == OPEN_QUOTE[0]) ||
            (g.length == 2 && g.bytes[0] == OPEN_QUOTE[0] && is_bracket_byte(g.bytes[1]))) {
            g.flags |= GLYPH_LEAD_AT_0;
        }
        if (g.length == 2 && g.bytes[1] == OPEN_QUOTE[0]) g.flags |= GLYPH_LEAD_AT_1;
        if (std::memchr(g.bytes, ' ', g.length)) g.flags |= GLYPH_SPACE;
    }
    cells.glyphs[static_cast<unsigned char>(';')].flags |= GLYPH_FOREIGN;
    cells.glyphs[static_cast<unsigned char>('8')].flags |= GLYPH_QUOTATION;
    cells.glyphs[static_cast<unsigned char>('#')].flags |= GLYPH_NUMBER;
    cells.glyphs[static_cast<unsigned char>('"')].flags |= GLYPH_QUOTE;
    for (int c = 0; c < 256; ++c) {
        const Glyph& g = cells.glyphs[c];
        cells.plain[c] = 0;
        // Glyph bytes come from a line of text: a glyph of two holds no NUL,
        // so a plain one is never 0.
        if (g.flags == GLYPH_PRESENT && g.length == 2) std::memcpy(&cells.plain[c], g.bytes, 2);
    }

    st.import_lines.clear();
    st.import_loaded = st.import_table != nullptr;
    if (st.import_table) {
        st.import_table->rewind();
        while (st.import_table->gets(buf, TABLE_LINE_SIZE)) {
            char* nl = std::strchr(buf, '\n');
            if (nl) *nl = '\0';
            st.import_lines.emplace_back(buf);
        }
        st.import_table->rewind();
    }
}

std::vector<ImportIndex::KeyLine> ImportIndex::lines_at(size_t place) const {
    std::vector<KeyLine> found;
    int slot = rows_[place];
    if (slot < 0 || (slot & 1)) return found;
    for (const Candidate* c = &candidates_[static_cast<size_t>(slot >> 1)];; ++c) {
        found.push_back({c->line, c->key_length, {c->tail[0], c->tail[1]}});
        if (c->last) return found;
    }
}

ImportIndex::ImportIndex(const std::vector<std::string>& lines) {
    std::fill(std::begin(row_of_), std::end(row_of_), 0);
    rows_.assign(256, -1);
    first_of_row_.assign(1, 0);
    // The lines of every pair, in file order, up to one whose key is the
    // pair alone.  A line matches with the key up to its first '=' at an
    // even offset of at least 2, and only with a key of whole two-byte
    // units that hold no NUL; a line without such a '=' never matches.
    std::vector<std::pair<size_t, Candidate>> by_pair;
    std::vector<bool> closed(256 * 256, false);
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        size_t key_length = import_key_length(line);
        if (key_length == 0) continue;
        size_t pair = key_pair(line.data());
        if (closed[pair]) continue;
        Candidate c{};
        c.line = static_cast<uint32_t>(i);
        c.key_offset = static_cast<uint32_t>(keys_.size());
        c.key_length = static_cast<uint16_t>(key_length);
        if (key_length == 4) {
            c.tail[0] = line[2];
            c.tail[1] = line[3];
        }
        keys_.append(line, 0, key_length);
        by_pair.emplace_back(pair, c);
        if (key_length == 2) closed[pair] = true;
    }
    std::stable_sort(by_pair.begin(), by_pair.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < by_pair.size(); ++i) {
        size_t pair = by_pair[i].first;
        Candidate c = by_pair[i].second;
        c.last = i + 1 == by_pair.size() || by_pair[i + 1].first != pair;
        bool first_of_pair = i == 0 || by_pair[i - 1].first != pair;
        if (first_of_pair) {
            size_t first = pair / 256;
            if (row_of_[first] == 0) {
                row_of_[first] = static_cast<uint16_t>(rows_.size() / 256);
                rows_.resize(rows_.size() + 256, -1);
                first_of_row_.push_back(static_cast<unsigned char>(first));
            }
            rows_[static_cast<size_t>(row_of_[first]) * 256 + pair % 256] =
                c.key_length == 2 ? static_cast<int>(c.line) * 2 + 1 : static_cast<int>(candidates_.size()) * 2;
        }
        candidates_.push_back(c);
    }
}
