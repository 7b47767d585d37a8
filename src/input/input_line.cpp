// The input line processor: consumes a typed line step by step, appends
// cells and newlines to the work file, keeps the position, and echoes each
// cell's kana under the numeric, foreign-letter and voicing rules.
#include <cstddef>
#include <cstring>

#include "input/input.h"
#include "render/render.h"

namespace {

void set_kana(EditorState& st, const char* glyph) {
    st.session.cell_kana[0] = glyph[0];
    st.session.cell_kana[1] = glyph[1];
    st.session.cell_kana[2] = '\0';
}

const char* full_width(int index) { return FULL_WIDTH_TABLE + 2 * static_cast<ptrdiff_t>(index); }

// The echo rules: what the console shows for the cell may differ from the
// cell's own glyph; the work file never sees any of this.
void apply_echo_rules(EditorState& st) {
    unsigned char out = static_cast<unsigned char>(st.session.cell_output);
    int n = static_cast<int>(out) - 64;

    if (st.session.numeric_mode && n >= 1 && n <= 10) {
        if (n == 10) n = 0;
        set_kana(st, full_width(n));
    } else if (out != '#') {
        st.session.numeric_mode = false;
    }

    if (st.session.foreign_mode && n >= 1 && n <= 26) {
        set_kana(st, full_width(n + 9));
    } else if (out != ';' && out != ',') {
        st.session.foreign_mode = false;
    }

    if (st.session.voicing_pending) {
        if (out > ' ') {
            st.session.voicing_key[2] = st.session.cell_kana[0];
            st.session.voicing_key[3] = st.session.cell_kana[0] != '\0' ? st.session.cell_kana[1] : '\0';
            st.session.voicing_key[4] = '\0';
            apply_substitutions(st.tables, st.session);
            copy_text(st.session.cell_kana, sizeof st.session.cell_kana, st.session.voicing_key + 2);
        }
        st.session.voicing_pending = false;
    }
}

void start_voicing(EditorState& st, const char* prefix) {
    st.session.voicing_pending = true;
    st.session.voicing_key[0] = prefix[0];
    st.session.voicing_key[1] = prefix[1];
    st.session.voicing_key[2] = '\0';
}

// Appends what the step produced, a cell or a newline, and follows it with
// the position and the echo.
void output_stage(EditorState& st) {
    char out = st.session.cell_output;
    if (out != '\n' && st.session.column > st.session.columns) {
        if (st.files.work) st.files.work->putc('\n');
        say(st, "↓%d>>\n", st.session.line + 1);
        ++st.session.line;
        st.session.wrapped_line = st.session.page * st.session.lines_per_page + st.session.line;
        size_t cut = 2 * static_cast<size_t>(st.session.columns);
        size_t length = std::strlen(st.session.display_line);
        if (cut >= length) {
            st.session.display_line[0] = '\0';
        } else {
            std::memmove(st.session.display_line, st.session.display_line + cut, length - cut + 1);
        }
        st.session.column -= st.session.columns;
        st.session.numeric_mode = false;
        st.session.foreign_mode = false;
    }
    if (out == '\n') {
        ++st.session.line;
        st.session.column = 0;
        st.session.wrapped_line = 0;
        st.session.display_line[0] = '\0';
        say(st, "↓\n");
    }
    if (st.session.line >= st.session.lines_per_page) {
        st.session.line = 0;
        ++st.session.page;
    }
    if (out == '\n') say(st, "%d", st.session.line + 1);

    apply_echo_rules(st);
    if (out != '\n') say(st, "%s", st.session.cell_kana);

    if (out == '#') st.session.numeric_mode = true;
    if (out == ';') st.session.foreign_mode = true;
    // The voicing keys are glyphs of the substitution table, in CP932.
    if (out == '"') start_voicing(st, "\x8C\xDC");  // 五
    if (out == ',') start_voicing(st, "\x98\x5A");  // 六

    if (st.files.work) st.files.work->putc(static_cast<unsigned char>(out));
    st.session.cell_output = 0;
}

// One step.  Returns false when the call is to return: a command sign was
// reached, or the line ran out on something that was dropped.
//
// What a line does depends on nothing but its text and the clipboard, and
// only a copy changes the clipboard.  A line that begins with '-' after the
// rewrites (a copy among them) ends in this step.  So when any other line
// is, just after the rewrites, the clipboard for the second time in one
// call, a paste has come round again (cell decoding can join "-.+" in the
// pasted text to "-+", which pastes) and the line would never end: it is
// given up as not understood.
bool step(EditorState& st, bool& was_clipboard) {
    char* line = st.session.input_line;
    preprocess_commands(st);
    if (line[0] != '-' && std::strcmp(line, st.session.clipboard) == 0) {
        if (was_clipboard) {
            st.session.rejected = true;
            return false;
        }
        was_clipboard = true;
    }
    insert_cell_separators(st);
    if (line[0] >= '0' && line[0] <= '9') enter_cell(st);

    if (st.session.cell_output == 0) {
        char c = line[0];
        if (c == '\0' || c == '<' || c == '>' || c == '*') {
            st.session.command_code = static_cast<unsigned char>(c);
            st.session.rejected = false;
            return false;
        }
        if (c == '/') {
            if (line[1] == '/') return true;
            remove_chars(line, 1);
            st.session.cell_output = '\n';
        } else if (c == '-') {
            st.session.rejected = true;
            char letter = line[1];
            if (letter == '\0') return false;
            const CommandRow* row = find_command(st.tables.commands, letter);
            if (row && row->accepted) st.session.rejected = false;
            if (std::strchr("0123456789./", letter) != nullptr) {
                st.session.command_code = 'd';
                st.session.rejected = false;
            }
            return false;
        } else {
            st.session.rejected = true;
            remove_chars(line, 1);
            return line[0] != '\0';
        }
    }

    output_stage(st);
    return true;
}

}  // namespace

void process_input_line(EditorState& st) {
    st.session.cell_output = 0;
    if (st.session.browse_on) return;
    expand_abbreviation(st);
    bool was_clipboard = false;
    while (st.session.input_line[0] != '\0') {
        if (!step(st, was_clipboard)) return;
    }
}
