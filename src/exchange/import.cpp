// Text import: a plain CP932 text file turned into braille through the
// import table and appended to the work file (the '<' command with the 'z'
// switch).
//
// First pass: every character of the text becomes dot-number text in the
// scratch file, printable ASCII as it stands, everything else through the
// import table, each value on a line of its own.  Second pass: the
// dot-number text is cut into cells, which the cell table turns into
// braille characters.
#include <unistd.h>

#include <cstring>
#include <string>

#include "exchange/exchange.h"
#include "input/input.h"
#include "state/document.h"
#include "state/tables.h"

namespace {

// Removes the first n characters of the text.
void remove_front(char* text, size_t n) {
    size_t length = std::strlen(text);
    if (n > length) n = length;
    std::memmove(text, text + n, length - n + 1);
}

bool is_lead_byte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
bool is_trail_byte(unsigned char c) { return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC); }

// How many bytes the character at the front of the text occupies: two for
// a lead byte followed by a trail byte, else one.
size_t character_length(const char* text) {
    unsigned char c = static_cast<unsigned char>(text[0]);
    unsigned char next = static_cast<unsigned char>(text[1]);
    return is_lead_byte(c) && next != 0 && is_trail_byte(next) ? 2 : 1;
}

// Collapses the first ".+" (or else the first "+.") into one separator.
void collapse_separator(char* text) {
    char* p = std::strstr(text, ".+");
    if (p) {
        remove_front(p, 1);
        return;
    }
    p = std::strstr(text, "+.");
    if (p) remove_front(p, 1);
}

// Decodes one cell from the front of the text, by the rules of
// decode_import_cell, and returns how many characters of the front it
// consumed.  The doubled separator is collapsed in the text itself; a text
// that holds no '+' has none, and `may_collapse` false leaves out the search.
size_t decode_cell(EditorState& st, char* text, bool may_collapse) {
    st.cell_output = 0;
    std::memcpy(st.dot_pattern, "000000", sizeof st.dot_pattern);
    if (may_collapse) collapse_separator(text);
    bool any_dot = false;
    size_t used = 0;
    for (; text[used] != '\0'; ++used) {
        char c = text[used];
        if (c == '0') {
            // A blank cell, or the end of the cell before it (the '0' stays).
            if (!any_dot) {
                st.cell_output = ' ';
                ++used;
            }
            break;
        }
        if (c >= '1' && c <= '6') {
            // A dot already raised begins the next cell and stays.
            if (set_dot(st, c) == '1') break;
            any_dot = true;
            continue;
        }
        if (c == '.' || c == '+') {
            ++used;
            break;
        }
        if (c == '/') {
            // A line break, unless it ends the cell before it or begins "//".
            if (!any_dot && text[used + 1] != '/') {
                st.cell_output = '\n';
                ++used;
            }
            break;
        }
        // Anything else is dropped and the cell goes on.
    }
    if (st.cell_output != ' ' && !any_dot) return used;
    const char* cell = cell_line_by_pattern(st, st.dot_pattern);
    if (cell) st.cell_output = cell[6];
    return used;
}

// First pass: the import source into dot-number text in the scratch file.
// The text of each line is read from a cursor that moves over it, and what
// the line gives is written to the scratch file in one piece.
void convert_text(EditorState& st) {
    const ImportIndex index(st.import_lines);
    std::string out;
    while (st.import_source->gets(st.input_line, INPUT_LINE_SIZE)) {
        char* nl = std::strchr(st.input_line, '\n');
        if (nl) *nl = '/';
        out.clear();
        const char* text = st.input_line;
        while (text[0] != '\0') {
            unsigned char c = static_cast<unsigned char>(text[0]);
            if (c >= 0x21 && c <= 0x7F) {
                out += static_cast<char>(c);
                ++text;
                continue;
            }
            int key_length = 0;
            const char* entry_value = nullptr;
            for (int i = index.first(text[0], text[1]); i >= 0; i = index.next(i)) {
                const std::string& entry = st.import_lines[static_cast<size_t>(i)];
                key_length = match_import_key(text, entry.c_str());
                if (key_length > 0) {
                    entry_value = entry.c_str() + key_length + 1;
                    break;
                }
            }
            if (key_length > 0) {
                out += entry_value;
                out += '\n';
                text += key_length;
            } else {
                // A character without a key is dropped, and only that one.
                text += character_length(text);
            }
        }
        st.exchange->puts(out.c_str());
        // The line is consumed.
        st.input_line[0] = '\0';
    }
}

// Second pass: the scratch file's dot-number text into cells at the end of
// the work file.  Each line is read from a cursor that moves over it.
void append_cells(EditorState& st) {
    while (st.exchange->gets(st.input_line, INPUT_LINE_SIZE)) {
        // The line without its newline, and whether it holds a '+'.
        bool may_collapse = false;
        char* end = st.input_line;
        for (; *end != '\0'; ++end) {
            if (*end == '+') may_collapse = true;
        }
        if (end > st.input_line && end[-1] == '\n') end[-1] = '\0';
        char* text = st.input_line;
        while (text[0] != '\0') {
            char c = text[0];
            if (c >= '0' && c <= '9') {
                text += decode_cell(st, text, may_collapse);
                if (st.cell_output != 0) st.work->putc(st.cell_output);
            } else if (c == '/') {
                ++text;
                st.work->putc('\n');
            } else {
                ++text;
            }
        }
        // The line is consumed.
        st.input_line[0] = '\0';
    }
}

}  // namespace

int match_import_key(const char* text, const char* table_line) {
    for (int i = 0;; i += 2) {
        if (text[i] == '\0' || table_line[i] == '\0' || text[i] != table_line[i]) return 0;
        if (text[i + 1] == '\0' || table_line[i + 1] == '\0' || text[i + 1] != table_line[i + 1])
            return 0;
        if (table_line[i + 2] == '=') return i + 2;
    }
}

void decode_import_cell(EditorState& st) {
    size_t used = decode_cell(st, st.input_line, true);
    remove_front(st.input_line, used);
}

namespace {

// Opens the text to import.  A text in UTF-8 (a byte order mark, or valid
// UTF-8 holding non-ASCII characters) is converted to CP932 first; any
// other text is read as CP932.
TextStream* open_import_source(EditorState& st) {
    TextStream* source = st.streams.open(st.exchange_name, "r");
    if (!source) return nullptr;
    std::string bytes;
    char buf[65536];
    ssize_t n;
    while ((n = ::read(source->fd(), buf, sizeof buf)) > 0) bytes.append(buf, static_cast<size_t>(n));
    if (n < 0) {
        st.streams.close(source);
        return nullptr;
    }
    st.streams.close(source);
    if (looks_like_utf8(bytes)) bytes = utf8_to_cp932(bytes);
    return st.streams.open_bytes(std::move(bytes));
}

}  // namespace

void import_text(EditorState& st) {
    // The source is read while the scratch file is created anew: neither
    // may be one of the editor's own files.
    if (is_editor_file(st, st.exchange_name)) {
        st.voicing_pending = 0;
        say(st, "読み込めませんでした.\n");
        return;
    }
    st.import_source = open_import_source(st);
    if (!st.import_source) {
        st.voicing_pending = 0;
        say(st, "読み込めませんでした.\n");
        return;
    }
    st.exchange = st.streams.open(st.scratch_name, "w+");
    if (!st.exchange) {
        st.streams.close(st.import_source);
        st.voicing_pending = 0;
        say(st, "ファイルを作れませんでした.\n");
        return;
    }

    convert_text(st);
    st.streams.close(st.import_source);

    flush_all(st);
    if (st.exchange->failed()) {
        // The scratch file could not hold the converted text.
        st.streams.close(st.exchange);
        st.voicing_pending = 0;
        say(st, "ファイルを作れませんでした.\n");
        recount(st);
        return;
    }
    long before = work_size(st);
    st.exchange->rewind();
    append_cells(st);
    st.streams.close(st.exchange);
    if (work_write_failed(st)) {
        restore_work_file(st, before);
        st.voicing_pending = 0;
        report_work_write_failure(st);
        recount(st);
        return;
    }

    st.voicing_pending = 0;
    say(st, "ok\n");
    recount(st);
}
