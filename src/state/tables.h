// The cell, substitution and import tables in memory.
#pragma once

#include "state/editor_state.h"

// Reads the open table files (cell table required, the others when open)
// into st.cells, st.substitutions and st.import_lines.
void load_tables(EditorState& st);

// The first cell-table line whose first six bytes equal the dot pattern
// (six characters '0'/'1'), or nullptr.  The line keeps its line end.
const char* cell_line_by_pattern(const EditorState& st, const char* pattern);
// The first cell-table line whose byte 6 is ch, or nullptr.
const char* cell_line_by_char(const EditorState& st, unsigned char ch);
