// Kana rendering: cells to glyphs, context rules, substitutions, fix-ups.
#pragma once

#include <cstddef>

#include "state/editor_state.h"

// Renders a braille line into the display line through the cell table.
// Returns the length of the display line.
size_t render_line_kana(const Tables& tables, Session& session, const char* line);
// Full-width letters and digits after the foreign, quotation and number
// indicators of the braille line, on its display line of the given length,
// which they keep.
void apply_context_rules(Session& session, const char* line, size_t length);

// Byte index of the first occurrence of pattern in text, or -1.
int find_text(const char* text, const char* pattern);
// Single mode on the voicing key while voicing_pending is set, otherwise
// replace-all mode on the render line.
void apply_substitutions(const Tables& tables, Session& session);
// The text fix-ups on the render line of a braille line, of the given
// length: brackets paired, end marks, pairs of spaces taken out.  Returns
// the new length.
size_t fix_text_marks(Session& session, const char* line, size_t length);
// Takes pairs of ASCII spaces out of the line, always searching from its
// start: a run of n spaces leaves n mod 2.  Returns the new length.
size_t drop_space_pairs(char* line, size_t length);

// The fixed sequences for one braille line without its newline; the result
// is left in the render line.
void display_sequence(const Tables& tables, Session& session, const char* line);
// Returns the length of the render line.
size_t text_sequence(const Tables& tables, Session& session, const char* line);
