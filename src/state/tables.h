// The cell, substitution and import tables in memory.
#pragma once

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

// The import-table lines by the first two bytes of their key, in file
// order.  Only a line whose first two bytes are those of the text can match
// it, so the lines of one pair are all that a lookup has to try, and the
// first of them that matches is the first matching line of the table.
class ImportIndex {
public:
    explicit ImportIndex(const std::vector<std::string>& lines);
    // The first line (an index into the lines) that begins with the bytes
    // a and b, or -1.
    int first(char a, char b) const;
    // The next line after line i that begins with the same two bytes, or -1.
    int next(int i) const { return next_[static_cast<size_t>(i)]; }

private:
    static size_t pair(char a, char b) {
        return static_cast<unsigned char>(a) * 256u + static_cast<unsigned char>(b);
    }
    std::vector<int> first_;  // by pair of bytes
    std::vector<int> next_;   // by line
};
