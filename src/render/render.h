// Kana rendering: cells to glyphs, context rules, substitutions, fix-ups.
#pragma once

#include "state/editor_state.h"

// Renders the input line into the display line through the cell table.
void render_line_kana(EditorState& st);
// Full-width letters and digits after the foreign, quotation and number
// indicators.
void apply_context_rules(EditorState& st);

// Byte index of the first occurrence of pattern in text, or -1.
int find_text(const char* text, const char* pattern);
// Single mode on the voicing key while voicing_pending is set, otherwise
// replace-all mode on the render line.
void apply_substitutions(EditorState& st);
void fix_display_marks(EditorState& st);
void fix_text_marks(EditorState& st);

// The fixed sequences for one braille line standing in the input line
// without its newline; the result is left in the render line.
void display_sequence(EditorState& st);
void text_sequence(EditorState& st);
