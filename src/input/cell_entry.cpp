// Six-key cell entry: cutting runs of dot digits into cells, decoding one
// cell from the front of the input line, home keys and dot setting.
#include <cstring>

#include "input/input.h"
#include "state/tables.h"

namespace {

bool is_dot_digit(char c) { return c >= '0' && c <= '6'; }

bool any_dot(const EditorState& st) { return std::strchr(st.session.dot_pattern, '1') != nullptr; }

// Puts the glyph of the cell just found into the display line: over the
// cell at `column` while typing stands left of the start column, else at
// the end of the line.  A glyph that does not fit the buffer is not put.
void put_glyph(EditorState& st) {
    const char* glyph = st.session.cell_kana;
    size_t glyph_length = std::strlen(glyph);
    if (st.session.column >= 0 && st.session.column < st.session.start_column) {
        size_t at = 2 * static_cast<size_t>(st.session.column);
        if (at + 4 > sizeof st.session.display_line) return;
        std::memcpy(st.session.display_line + at, glyph, glyph_length);
        for (size_t i = at + glyph_length; i < at + 4; ++i) st.session.display_line[i] = '\0';
        return;
    }
    size_t length = std::strlen(st.session.display_line);
    if (length + glyph_length + 1 > sizeof st.session.display_line) return;
    std::memcpy(st.session.display_line + length, glyph, glyph_length + 1);
}

}  // namespace

void insert_cell_separators(EditorState& st) {
    if (st.session.entry_order == 0) return;  // cells are ended by hand
    char* line = st.session.input_line;
    // The scan ends at the first command sign; text behind it is left alone.
    // A separator put before the sign moves the sign, and the end, one on.
    size_t end = std::strcspn(line, "-=/*<>");
    size_t length = end + std::strlen(line + end);
    size_t i = 0;
    while (i + 1 < end) {
        char first = line[i];
        char second = line[i + 1];
        if (!is_dot_digit(second)) {
            i += 2;  // no pair with this character in it is cut
            continue;
        }
        if (is_dot_digit(first)) {
            bool cut = (st.session.entry_order > 0 && second < first) || (st.session.entry_order < 0 && second > first);
            // A separator that would make the line outgrow its buffer is not
            // put now; the next step, with the front of the line consumed,
            // puts it.
            if (cut && length + 1 < sizeof st.session.input_line) {
                std::memmove(line + i + 2, line + i + 1, length - i);
                line[i + 1] = '.';
                ++length;
                ++end;
                i += 2;
                continue;
            }
        }
        ++i;
    }
}

char* map_home_keys(char* c) {
    if (c == nullptr) return c;
    switch (*c) {
        case 'f': *c = '1'; break;
        case 'd': *c = '2'; break;
        case 's': *c = '3'; break;
        case 'j': *c = '4'; break;
        case 'k': *c = '5'; break;
        case 'l': *c = '6'; break;
        default: break;
    }
    return c;
}

char set_dot(EditorState& st, char digit) {
    if (digit < '1' || digit > '6') return '0';
    char& dot = st.session.dot_pattern[digit - '1'];
    char before = dot;
    dot = '1';
    return before;
}

size_t read_cell(EditorState& st, char* text, bool typing, char& mark) {
    mark = 0;
    std::memcpy(st.session.dot_pattern, "000000", sizeof st.session.dot_pattern);
    // One doubled separator counts as one.  Both pairs hold a '+'.
    if (std::strchr(text, '+') != nullptr) {
        if (char* pair = std::strstr(text, ".+")) {
            remove_chars(pair, 1);
        } else if (char* reversed = std::strstr(text, "+.")) {
            remove_chars(reversed, 1);
        }
    }
    size_t used = 0;
    for (; text[used] != '\0'; ++used) {
        char c = typing ? *map_home_keys(text + used) : text[used];
        if (c == '0') {
            // A blank cell, or the end of the cell before it (the '0' stays).
            if (!any_dot(st)) {
                mark = ' ';
                ++used;
            }
            break;
        }
        if (c >= '1' && c <= '6') {
            // A dot already raised begins the next cell and stays.
            if (set_dot(st, c) == '1') break;
            continue;
        }
        if (c == '.' || c == '+') {
            ++used;
            break;
        }
        if (c == '/') {
            // A line break, unless it ends the cell before it or begins "//".
            if (!any_dot(st) && text[used + 1] != '/') {
                mark = '\n';
                ++used;
            }
            break;
        }
        if (typing && (c == '*' || c == '-')) {
            if (!any_dot(st)) mark = c;
            break;
        }
        // Anything else is passed over and the cell goes on.
    }
    return used;
}

void enter_cell(EditorState& st) {
    st.session.rejected = false;
    st.session.cell_output = 0;
    st.session.cell_kana[0] = '\0';
    char mark;
    remove_chars(st.session.input_line, read_cell(st, st.session.input_line, true, mark));
    if (mark == '\n') {
        st.session.cell_output = '\n';
        st.session.column = 0;
        st.session.display_line[0] = '\0';
        return;
    }
    if (mark == '*' || mark == '-') {
        st.session.command_code = static_cast<unsigned char>(mark);
        return;
    }
    if (mark != ' ' && !any_dot(st)) return;

    // A pattern the table lacks gives no cell; so does the space key when
    // the table has no line for the empty cell, and a line that ends before
    // its character.
    const char* entry = cell_line_by_pattern(st.tables.cells, st.session.dot_pattern);
    if (entry == nullptr || entry[6] == '\0' || entry[6] == '\n') {
        st.session.cell_output = 0;
        return;
    }
    st.session.cell_output = entry[6];
    int k = 0;
    for (int i = 7; i <= 8 && entry[i] != '\0' && entry[i] != '\n'; ++i) st.session.cell_kana[k++] = entry[i];
    st.session.cell_kana[k] = '\0';

    put_glyph(st);
    ++st.session.column;
}
