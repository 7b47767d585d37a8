// Kana rendering: cells to glyphs, context rules, substitutions, fix-ups.
#pragma once

#include "state/editor_state.h"

#include <cstdint>

// What rendering learns of a line on the way, for the steps after it.
struct LineNotes {
    size_t length = 0;             // of the display line
    size_t rendered = 0;           // characters of the input line that have a glyph there
    bool whole = true;             // every character of the input line was rendered
    bool key_places_known = true;  // key_at holds every place where a key may begin
    bool spaces = false;           // a rendered glyph holds an ASCII space
    bool context_changed = false;  // the context rules wrote a glyph
    bool substituted = false;      // a substitution replaced something
    size_t key_places = 0;
    size_t sign_places = 0;
    size_t lead_places = 0;
    uint16_t key_at[DISPLAY_LINE_SIZE];   // byte offsets in the display line, ascending
    uint16_t sign_at[INPUT_LINE_SIZE];    // offsets in the input line of the rendered
                                          // indicators and double quotes, ascending
    uint16_t lead_at[DISPLAY_LINE_SIZE];  // byte offsets of the brackets' first byte
                                          // in the display line, ascending
};

// The characters that rendering notes in sign_at.
constexpr uint16_t GLYPH_SIGNS = GLYPH_FOREIGN | GLYPH_QUOTATION | GLYPH_NUMBER | GLYPH_QUOTE;

// The glyphs that rendering notes anything of.
constexpr uint16_t GLYPH_NOTED =
    GLYPH_KEY_AT_0 | GLYPH_KEY_AT_1 | GLYPH_SIGNS | GLYPH_LEAD_AT_0 | GLYPH_LEAD_AT_1 | GLYPH_SPACE;

// Renders the input line into the display line through the cell table.
void render_line_kana(EditorState& st);
void render_line_kana(EditorState& st, LineNotes& notes);
// Full-width letters and digits after the foreign, quotation and number
// indicators.
void apply_context_rules(EditorState& st);
void apply_context_rules(EditorState& st, LineNotes& notes);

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
// Returns the length of the render line.
size_t text_sequence(EditorState& st);
