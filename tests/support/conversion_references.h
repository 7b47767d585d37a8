// Plain forms of the conversions and a look into the tables, for the tests
// that hold the editor's indexed lookups and its one-sweep import to them.
#pragma once

#include <cstring>

#include "exchange/exchange.h"
#include "state/editor_state.h"

// The first cell-table line whose byte 6 is ch, or nullptr, by the index
// that rendering takes its glyphs from.
inline const char* cell_line_by_char(const EditorState& st, unsigned char ch) {
    int i = st.tables.cells.by_char[ch];
    return i < 0 ? nullptr : st.tables.cells.lines[static_cast<size_t>(i)].c_str();
}

// Length in bytes of the line's import key when the text begins with it,
// else 0: the key is compared in units of two bytes up to the first '=' at
// an even offset of at least 2.
inline int match_import_key(const char* text, const char* table_line) {
    for (int i = 0;; i += 2) {
        if (text[i] == '\0' || table_line[i] == '\0' || text[i] != table_line[i]) return 0;
        if (text[i + 1] == '\0' || table_line[i + 1] == '\0' || text[i + 1] != table_line[i + 1]) return 0;
        if (table_line[i + 2] == '=') return i + 2;
    }
}

// The second pass of the import on the cell at the front of the input
// line, the characters it took removed from the line.
inline void decode_import_cell(EditorState& st) {
    size_t used = decode_import_cell(st, st.session.input_line);
    std::memmove(st.session.input_line, st.session.input_line + used, std::strlen(st.session.input_line + used) + 1);
}
