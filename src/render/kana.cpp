// Cell-to-kana rendering: every braille character of a line becomes the
// glyph that the cell table gives it, and letters after the foreign-letter
// indicator, inside a foreign quotation or after the numeric indicator
// become full-width capitals or digits.
#include <cstddef>
#include <cstring>

#include "render/render.h"
#include "state/tables.h"

// A line is at most INPUT_LINE_SIZE - 1 characters of at most two bytes.
static_assert(2 * (INPUT_LINE_SIZE - 1) < DISPLAY_LINE_SIZE, "a rendered line fits the display line");

size_t render_line_kana(const Tables& tables, Session& session, const char* line) {
    session.cell_kana[0] = '\0';
    session.voicing_key[0] = '\0';
    size_t length = 0;
    const Glyph* last = nullptr;
    // The NUL has no line (byte 6 of a table line is never NUL), so it ends
    // the line as a character that the table lacks does.
    for (const char* p = line;; ++p) {
        const Glyph& glyph = tables.cells.glyphs[static_cast<unsigned char>(*p)];
        if (!glyph.present) break;
        // Both bytes go in; the second is written over or cut off when the
        // glyph is shorter.
        std::memcpy(session.display_line + length, glyph.bytes, 2);
        length += glyph.length;
        last = &glyph;
    }
    session.display_line[length] = '\0';
    // The glyph of the last character that the table has.
    if (last) {
        std::memcpy(session.cell_kana, last->bytes, last->length);
        session.cell_kana[last->length] = '\0';
    }
    return length;
}

namespace {

// Copies full-width glyph `entry` over the glyph of cell `index` when that
// cell lies inside the display line.
void put_full_width(Session& session, size_t display_length, size_t index, int entry) {
    if (2 * index + 2 > display_length) return;
    std::memcpy(session.display_line + 2 * index, FULL_WIDTH_TABLE + 2 * static_cast<ptrdiff_t>(entry), 2);
}

// The run that follows the indicator at `found`.
void context_run(Session& session, const char* line, size_t display_length, const char* found) {
    for (const char* p = found + 1; *p; ++p) {
        char c = *p;
        size_t index = static_cast<size_t>(p - line);
        if (*found == ';') {  // foreign letters, through ',' and further ';'
            if (c >= 'A' && c <= 'Z') {
                put_full_width(session, display_length, index, c - 55);
            } else if (c != ';' && c != ',') {
                return;
            }
        } else if (*found == '8') {  // a foreign quotation, up to '0'
            if (c >= 'A' && c <= 'Z') {
                put_full_width(session, display_length, index, c - 55);
            } else if (c == '0') {
                return;
            }
        } else {  // a number, through '1'
            if (c >= 'A' && c <= 'I') {
                put_full_width(session, display_length, index, c - 64);
            } else if (c == 'J') {
                put_full_width(session, display_length, index, 0);
            } else if (c != '1') {
                return;
            }
        }
    }
}

}  // namespace

void apply_context_rules(Session& session, const char* line, size_t length) {
    // The passes change glyphs, never the length of the display line.  An
    // indicator that was not rendered changes nothing: every cell after it
    // lies beyond the display line.
    for (char indicator : {';', '8', '#'}) {
        for (const char* found = std::strchr(line, indicator); found;
             found = std::strchr(found + 1, indicator)) {
            context_run(session, line, length, found);
        }
    }
}
