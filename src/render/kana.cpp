// Cell-to-kana rendering: every braille character of a line becomes the
// glyph that the cell table gives it, and letters after the foreign-letter
// indicator, inside a foreign quotation or after the numeric indicator
// become full-width capitals or digits.
#include <cstring>

#include "render/render.h"
#include "state/tables.h"

// A line is at most INPUT_LINE_SIZE - 1 characters of at most two bytes.
static_assert(2 * (INPUT_LINE_SIZE - 1) < DISPLAY_LINE_SIZE, "a rendered line fits the display line");

void render_line_kana(EditorState& st, LineNotes& notes) {
    st.cell_kana[0] = '\0';
    st.voicing_key[0] = '\0';

    const Glyph* glyphs = st.cells.glyphs;
    const unsigned char* line = reinterpret_cast<const unsigned char*>(st.input_line);
    char* out = st.display_line;
    size_t length = 0, places = 0, signs = 0, leads = 0;
    bool spaces = false;
    const unsigned char* p = line;
    // The NUL has no line (byte 6 of a table line is never NUL), so it ends
    // the loop as a character that the table lacks does.
    for (;; ++p) {
        // Most characters have a glyph of two bytes that no step after
        // rendering looks for.
        for (uint16_t two; (two = st.cells.plain[*p]) != 0; ++p) {
            std::memcpy(out + length, &two, 2);
            length += 2;
        }
        // A copy, so that the writes below need not read the table again.
        const Glyph glyph = glyphs[*p];
        if (!(glyph.flags & GLYPH_PRESENT)) break;
        // Both bytes go in; the second is written over or cut off when the
        // glyph is shorter.
        std::memcpy(out + length, glyph.bytes, 2);
        if (glyph.flags & GLYPH_NOTED) {
            if (glyph.flags & GLYPH_KEY_AT_0) notes.key_at[places++] = static_cast<uint16_t>(length);
            if (glyph.flags & GLYPH_KEY_AT_1) notes.key_at[places++] = static_cast<uint16_t>(length + 1);
            if (glyph.flags & GLYPH_SIGNS) notes.sign_at[signs++] = static_cast<uint16_t>(p - line);
            if (glyph.flags & GLYPH_LEAD_AT_0) notes.lead_at[leads++] = static_cast<uint16_t>(length);
            if (glyph.flags & GLYPH_LEAD_AT_1) notes.lead_at[leads++] = static_cast<uint16_t>(length + 1);
            if (glyph.flags & GLYPH_SPACE) spaces = true;
        }
        length += glyph.length;
    }
    out[length] = '\0';
    notes.length = length;
    notes.rendered = static_cast<size_t>(p - line);
    notes.whole = *p == '\0';
    notes.key_places = places;
    notes.sign_places = signs;
    notes.lead_places = leads;
    notes.spaces = spaces;
    notes.key_places_known = true;
    notes.context_changed = false;
    notes.substituted = false;
    // The glyph of the last character that the table has.
    if (p != line) {
        const Glyph& last = glyphs[p[-1]];
        std::memcpy(st.cell_kana, last.bytes, last.length);
        st.cell_kana[last.length] = '\0';
    }
}

void render_line_kana(EditorState& st) {
    LineNotes notes;
    render_line_kana(st, notes);
}

namespace {

// Copies full-width glyph `entry` over the glyph of cell `index` when that
// cell lies inside the display line.
bool put_full_width(EditorState& st, size_t display_length, size_t index, int entry) {
    if (2 * index + 2 > display_length) return false;
    std::memcpy(st.display_line + 2 * index, FULL_WIDTH_TABLE + 2 * entry, 2);
    return true;
}

enum class Run { foreign_letters, foreign_quotation, number };

// The run that follows the indicator at `found`.  Returns whether a glyph
// was written.
template <Run kind>
bool context_run(EditorState& st, size_t display_length, const char* found) {
    const char* line = st.input_line;
    bool wrote = false;
    for (const char* p = found + 1; *p; ++p) {
        char c = *p;
        size_t index = static_cast<size_t>(p - line);
        switch (kind) {
        case Run::foreign_letters:
            if (c >= 'A' && c <= 'Z') {
                wrote |= put_full_width(st, display_length, index, c - 55);
            } else if (c != ';' && c != ',') {
                return wrote;
            }
            break;
        case Run::foreign_quotation:
            if (c >= 'A' && c <= 'Z') {
                wrote |= put_full_width(st, display_length, index, c - 55);
            } else if (c == '0') {
                return wrote;
            }
            break;
        case Run::number:
            if (c >= 'A' && c <= 'I') {
                wrote |= put_full_width(st, display_length, index, c - 64);
            } else if (c == 'J') {
                wrote |= put_full_width(st, display_length, index, 0);
            } else if (c != '1') {
                return wrote;
            }
            break;
        }
    }
    return wrote;
}

struct Pass {
    char indicator;
    bool (*run)(EditorState& st, size_t display_length, const char* found);
};
// The passes in their order.
constexpr Pass PASSES[] = {
    {';', context_run<Run::foreign_letters>},
    {'8', context_run<Run::foreign_quotation>},
    {'#', context_run<Run::number>},
};

}  // namespace

void apply_context_rules(EditorState& st, LineNotes& notes) {
    // The passes change glyphs, never the length of the display line.  An
    // indicator that was not rendered changes nothing: every cell after it
    // lies beyond the display line.
    //
    // The runs are taken in the order of their indicators, not pass by pass:
    // the only runs that meet are a quotation run over a later foreign-letter
    // indicator, where both write the same full-width letters, and a
    // quotation run over a later numeric indicator, whose digits are written
    // last either way.  Other runs end at the indicators of the other kinds.
    bool changes = false;
    for (size_t k = 0; k < notes.sign_places; ++k) {
        const char* found = st.input_line + notes.sign_at[k];
        switch (*found) {
        case ';':
            changes |= context_run<Run::foreign_letters>(st, notes.length, found);
            break;
        case '8':
            changes |= context_run<Run::foreign_quotation>(st, notes.length, found);
            break;
        case '#':
            changes |= context_run<Run::number>(st, notes.length, found);
            break;
        default:  // a double quote
            break;
        }
    }
    // Full-width glyphs written in may begin keys where rendering noted
    // none.
    if (changes && st.substitution_index.full_width_begins_keys) notes.key_places_known = false;
    notes.context_changed = changes;
}

void apply_context_rules(EditorState& st) {
    size_t length = std::strlen(st.display_line);
    for (const Pass& pass : PASSES) {
        for (const char* found = std::strchr(st.input_line, pass.indicator); found;
             found = std::strchr(found + 1, pass.indicator)) {
            pass.run(st, length, found);
        }
    }
}
