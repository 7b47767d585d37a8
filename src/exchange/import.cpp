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

bool any_dot(const EditorState& st) { return std::strchr(st.dot_pattern, '1') != nullptr; }

// First pass: the import source into dot-number text in the scratch file.
void convert_text(EditorState& st) {
    while (st.import_source->gets(st.input_line, INPUT_LINE_SIZE)) {
        char* nl = std::strchr(st.input_line, '\n');
        if (nl) *nl = '/';
        while (st.input_line[0] != '\0') {
            unsigned char c = static_cast<unsigned char>(st.input_line[0]);
            if (c >= 0x21 && c <= 0x7F) {
                st.exchange->putc(c);
                remove_front(st.input_line, 1);
                continue;
            }
            int key_length = 0;
            for (const std::string& entry : st.import_lines) {
                key_length = match_import_key(st.input_line, entry.c_str());
                if (key_length > 0) {
                    copy_text(st.table_line, TABLE_LINE_SIZE, entry.c_str());
                    break;
                }
            }
            if (key_length > 0) {
                st.exchange->puts(st.table_line + key_length + 1);
                st.exchange->putc('\n');
                remove_front(st.input_line, static_cast<size_t>(key_length));
            } else {
                // A character without a key is dropped, and only that one.
                remove_front(st.input_line, character_length(st.input_line));
            }
        }
    }
}

// Second pass: the scratch file's dot-number text into cells at the end of
// the work file.
void append_cells(EditorState& st) {
    while (st.exchange->gets(st.input_line, INPUT_LINE_SIZE)) {
        char* nl = std::strchr(st.input_line, '\n');
        if (nl) *nl = '\0';
        while (st.input_line[0] != '\0') {
            char c = st.input_line[0];
            if (c >= '0' && c <= '9') {
                decode_import_cell(st);
                if (st.cell_output != 0) st.work->putc(st.cell_output);
            } else if (c == '/') {
                remove_front(st.input_line, 1);
                st.work->putc('\n');
            } else {
                remove_front(st.input_line, 1);
            }
        }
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
    st.cell_output = 0;
    std::strcpy(st.dot_pattern, "000000");
    char* line = st.input_line;
    collapse_separator(line);
    while (line[0] != '\0') {
        char c = line[0];
        if (c == '0') {
            if (any_dot(st)) break;
            st.cell_output = ' ';
            remove_front(line, 1);
            break;
        }
        if (c >= '1' && c <= '6') {
            if (set_dot(st, c) == '1') break;
            remove_front(line, 1);
            continue;
        }
        if (c == '.' || c == '+') {
            remove_front(line, 1);
            break;
        }
        if (c == '/') {
            if (any_dot(st) || line[1] == '/') break;
            remove_front(line, 1);
            st.cell_output = '\n';
            break;
        }
        remove_front(line, 1);
    }
    if (st.cell_output != ' ' && !any_dot(st)) return;
    const char* cell = cell_line_by_pattern(st, st.dot_pattern);
    if (!cell) return;
    copy_text(st.table_line, TABLE_LINE_SIZE, cell);
    st.cell_output = st.table_line[6];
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
