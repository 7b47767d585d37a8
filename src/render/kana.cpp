// Cell-to-kana rendering: every braille character of a line becomes the
// glyph that the cell table gives it, and letters after the foreign-letter
// indicator, inside a foreign quotation or after the numeric indicator
// become full-width capitals or digits.
#include <cstring>

#include "render/render.h"
#include "state/tables.h"

void render_line_kana(EditorState& st) {
    st.cell_kana[0] = '\0';
    st.voicing_key[0] = '\0';
    st.display_line[0] = '\0';

    const Glyph* last = nullptr;
    size_t length = 0;
    for (const char* p = st.input_line; *p; ++p) {
        const Glyph& glyph = st.cells.glyphs[static_cast<unsigned char>(*p)];
        // A character that the table lacks ends the rendering here.
        if (!glyph.present) break;
        last = &glyph;
        if (length + glyph.length >= sizeof st.display_line) break;
        // Both bytes go in; the second is written over or cut off when the
        // glyph is shorter.
        std::memcpy(st.display_line + length, glyph.bytes, 2);
        length += glyph.length;
    }
    st.display_line[length] = '\0';
    // The glyph of the last character that the table has.
    if (last) {
        std::memcpy(st.cell_kana, last->bytes, last->length);
        st.cell_kana[last->length] = '\0';
    }
}

namespace {

// Copies full-width glyph `entry` over the glyph of cell `index` when that
// cell lies inside the display line.
void put_full_width(EditorState& st, size_t display_length, size_t index, int entry) {
    if (2 * index + 2 > display_length) return;
    std::memcpy(st.display_line + 2 * index, FULL_WIDTH_TABLE + 2 * entry, 2);
}

enum class Run { foreign_letters, foreign_quotation, number };

// One pass: every run that follows an indicator character.
void context_pass(EditorState& st, size_t display_length, char indicator, Run kind) {
    const char* line = st.input_line;
    for (const char* found = std::strchr(line, indicator); found;
         found = std::strchr(found + 1, indicator)) {
        for (const char* p = found + 1; *p; ++p) {
            char c = *p;
            size_t index = static_cast<size_t>(p - line);
            bool goes_on = true;
            switch (kind) {
            case Run::foreign_letters:
                if (c >= 'A' && c <= 'Z') {
                    put_full_width(st, display_length, index, c - 55);
                } else if (c != ';' && c != ',') {
                    goes_on = false;
                }
                break;
            case Run::foreign_quotation:
                if (c >= 'A' && c <= 'Z') {
                    put_full_width(st, display_length, index, c - 55);
                } else if (c == '0') {
                    goes_on = false;
                }
                break;
            case Run::number:
                if (c >= 'A' && c <= 'I') {
                    put_full_width(st, display_length, index, c - 64);
                } else if (c == 'J') {
                    put_full_width(st, display_length, index, 0);
                } else if (c != '1') {
                    goes_on = false;
                }
                break;
            }
            if (!goes_on) break;
        }
    }
}

}  // namespace

void apply_context_rules(EditorState& st) {
    // The passes change glyphs, never the length of the display line.
    size_t display_length = std::strlen(st.display_line);
    context_pass(st, display_length, ';', Run::foreign_letters);
    context_pass(st, display_length, '8', Run::foreign_quotation);
    context_pass(st, display_length, '#', Run::number);
}
