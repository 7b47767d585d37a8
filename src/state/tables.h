// The cell, substitution and import tables in memory.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "state/editor_state.h"

// Reads the open table files (cell table required, the others when open)
// into st.cells, st.substitutions and st.import_lines.
void load_tables(EditorState& st);

// The dot pattern (six characters '0'/'1', dot 1 first) read as a binary
// number, or -1 for any other text.
inline int dot_pattern_index(const char* pattern) {
    int index = 0;
    for (int i = 0; i < 6; ++i) {
        if (pattern[i] != '0' && pattern[i] != '1') return -1;
        index = index * 2 + (pattern[i] - '0');
    }
    return index;
}

// The first cell-table line whose first six bytes equal the dot pattern
// (six characters '0'/'1'), or nullptr.  The line keeps its line end.
inline const char* cell_line_by_pattern(const EditorState& st, const char* pattern) {
    int p = dot_pattern_index(pattern);
    int i = p < 0 ? -1 : st.cells.by_pattern[p];
    return i < 0 ? nullptr : st.cells.lines[static_cast<size_t>(i)].c_str();
}

// The first cell-table line whose byte 6 is ch, or nullptr.
inline const char* cell_line_by_char(const EditorState& st, unsigned char ch) {
    int i = st.cells.by_char[ch];
    return i < 0 ? nullptr : st.cells.lines[static_cast<size_t>(i)].c_str();
}

// The length of an import-table line's key: up to its first '=' at an even
// offset of at least 2; 0 for a line without one, which matches no text.
inline size_t import_key_length(const std::string& line) {
    for (size_t k = 2; k < line.size(); k += 2) {
        if (line[k] == '=') return k;
    }
    return 0;
}

// A substitution key's first two bytes as one number, and its four bytes.
inline size_t key_pair(const char* p) {
    return static_cast<unsigned char>(p[0]) * 256u + static_cast<unsigned char>(p[1]);
}
inline uint32_t key_bytes(const char* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// The place of the key's slot in the index's hash table: the slot of its
// entries, or the empty slot where they go.
inline size_t key_place(const SubstitutionIndex& index, uint32_t key) {
    size_t mask = index.slots.size() - 1;
    size_t i = (key * 2654435761u) >> index.slot_shift;
    while (index.slots[i].count != 0 && index.slots[i].key != key) i = (i + 1) & mask;
    return i;
}

// The slot of the key's entries in the index, or nullptr when no entry has
// that key.
inline const KeySlot* key_slot(const SubstitutionIndex& index, uint32_t key) {
    const KeySlot& slot = index.slots[key_place(index, key)];
    return slot.count != 0 ? &slot : nullptr;
}

// The import-table lines by the first two bytes of their key, in file
// order.  Only a line whose first two bytes are those of the text can match
// it, so the lines of one pair are all that a lookup has to try, and the
// first of them that matches is the first matching line of the table.  A
// line whose key is just those two bytes always matches, so the lines of
// its pair after it are left out.
class ImportIndex {
public:
    explicit ImportIndex(const std::vector<std::string>& lines);
    // The first line (an index into the lines) whose key the text begins
    // with, as match_import_key compares them, or -1.  key_length receives
    // the key's length.
    int find(const char* text, size_t& key_length) const {
        // Row 0 has no candidate; a second byte NUL begins no key either.
        int slot = rows_[place_of(text)];
        if (slot < 0) return -1;
        // A pair whose first line has a key of just the pair: that line.
        if (slot & 1) {
            key_length = 2;
            return slot >> 1;
        }
        slot >>= 1;
        // A key holds no NUL, so the end of the text is a difference too.
        for (const Candidate* c = &candidates_[static_cast<size_t>(slot)];; ++c) {
            bool match;
            if (c->key_length == 2) {
                match = true;
            } else if (c->key_length == 4) {
                match = text[2] == c->tail[0] && text[3] == c->tail[1];
            } else {
                const char* key = keys_.data() + c->key_offset;
                size_t k = 2;
                while (k < c->key_length && text[k] == key[k]) ++k;
                match = k == c->key_length;
            }
            if (match) {
                key_length = c->key_length;
                return static_cast<int>(c->line);
            }
            if (c->last) return -1;
        }
    }

    // The place of the text's first two bytes in the index, below places().
    size_t place_of(const char* text) const {
        return row_of_[static_cast<unsigned char>(text[0])] * 256u + static_cast<unsigned char>(text[1]);
    }
    size_t places() const { return rows_.size(); }
    // The line at a place whose pair begins a line with a key of just the
    // pair, the first of its pair; otherwise -1.
    int pair_line(size_t place) const { return rows_[place] >= 0 && (rows_[place] & 1) ? rows_[place] >> 1 : -1; }
    // The first byte of the pair at a place.
    unsigned char first_byte(size_t place) const { return first_of_row_[place / 256]; }
    // The lines that a text beginning with the pair at a place may match,
    // in the order find tries them; empty where the pair is a key of its
    // own (pair_line) or begins no key.
    struct KeyLine {
        uint32_t line;
        size_t key_length;
        char tail[2];  // bytes 2 and 3 of a key of four bytes
    };
    std::vector<KeyLine> lines_at(size_t place) const;

private:
    struct Candidate {
        uint32_t line;
        uint32_t key_offset;  // of the key in keys_
        uint16_t key_length;
        char tail[2];         // bytes 2 and 3 of a key of four bytes
        bool last;            // the last line of its pair
    };
    uint16_t row_of_[256];              // row of the first byte, 0 if no key begins with it
    std::vector<unsigned char> first_of_row_;  // the first byte of each row
    // By row and second byte: -1, or the line of a key of two bytes times 2
    // plus 1, or the first candidate times 2.
    std::vector<int> rows_;
    std::vector<Candidate> candidates_;  // each pair's lines in file order
    std::string keys_;
};
