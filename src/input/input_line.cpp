// The input line processor: consumes a typed line step by step, appends
// cells and newlines to the work file, keeps the position, and echoes each
// cell's kana under the numeric, foreign-letter and voicing rules.
#include <cstring>

#include "input/input.h"
#include "render/render.h"

namespace {

void set_kana(EditorState& st, const char* glyph) {
    st.cell_kana[0] = glyph[0];
    st.cell_kana[1] = glyph[1];
    st.cell_kana[2] = '\0';
}

const char* full_width(int index) { return FULL_WIDTH_TABLE + 2 * index; }

// The echo rules: what the console shows for the cell may differ from the
// cell's own glyph; the work file never sees any of this.
void apply_echo_rules(EditorState& st) {
    unsigned char out = static_cast<unsigned char>(st.cell_output);
    int n = static_cast<int>(out) - 64;

    if (st.numeric_mode && n >= 1 && n <= 10) {
        if (n == 10) n = 0;
        set_kana(st, full_width(n));
    } else if (out != '#') {
        st.numeric_mode = 0;
    }

    if (st.foreign_mode && n >= 1 && n <= 26) {
        set_kana(st, full_width(n + 9));
    } else if (out != ';' && out != ',') {
        st.foreign_mode = 0;
    }

    if (st.voicing_pending) {
        if (out > ' ') {
            st.voicing_key[2] = st.cell_kana[0];
            st.voicing_key[3] = st.cell_kana[0] != '\0' ? st.cell_kana[1] : '\0';
            st.voicing_key[4] = '\0';
            apply_substitutions(st);
            copy_text(st.cell_kana, sizeof st.cell_kana, st.voicing_key + 2);
        }
        st.voicing_pending = 0;
    }
}

void start_voicing(EditorState& st, const char* prefix) {
    st.voicing_pending = 1;
    st.voicing_key[0] = prefix[0];
    st.voicing_key[1] = prefix[1];
    st.voicing_key[2] = '\0';
}

// Appends what the step produced, a cell or a newline, and follows it with
// the position and the echo.
void output_stage(EditorState& st) {
    char out = st.cell_output;
    if (out != '\n' && st.column > st.columns) {
        if (st.work) st.work->putc('\n');
        say(st, "↓%d>>\n", st.line + 1);
        ++st.line;
        st.wrapped_line = st.page * st.lines_per_page + st.line;
        size_t cut = 2 * static_cast<size_t>(st.columns);
        size_t length = std::strlen(st.display_line);
        if (cut >= length) {
            st.display_line[0] = '\0';
        } else {
            std::memmove(st.display_line, st.display_line + cut, length - cut + 1);
        }
        st.column -= st.columns;
        st.numeric_mode = 0;
        st.foreign_mode = 0;
    }
    if (out == '\n') {
        ++st.line;
        st.column = 0;
        st.wrapped_line = 0;
        st.display_line[0] = '\0';
        say(st, "↓\n");
    }
    if (st.line >= st.lines_per_page) {
        st.line = 0;
        ++st.page;
    }
    if (out == '\n') say(st, "%d", st.line + 1);

    apply_echo_rules(st);
    if (out != '\n') say(st, "%s", st.cell_kana);

    if (out == '#') st.numeric_mode = 1;
    if (out == ';') st.foreign_mode = 1;
    // The voicing keys are glyphs of the substitution table, in CP932.
    if (out == '"') start_voicing(st, "\x8C\xDC");  // 五
    if (out == ',') start_voicing(st, "\x98\x5A");  // 六

    if (st.work) st.work->putc(static_cast<unsigned char>(out));
    st.cell_output = 0;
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
    char* line = st.input_line;
    preprocess_commands(st);
    if (line[0] != '-' && std::strcmp(line, st.clipboard) == 0) {
        if (was_clipboard) {
            st.rejected = 1;
            return false;
        }
        was_clipboard = true;
    }
    insert_cell_separators(st);
    if (line[0] >= '0' && line[0] <= '9') enter_cell(st);

    if (st.cell_output == 0) {
        char c = line[0];
        if (c == '\0' || c == '<' || c == '>' || c == '*') {
            st.command_code = c;
            st.rejected = 0;
            return false;
        }
        if (c == '/') {
            if (line[1] == '/') return true;
            remove_chars(line, 1);
            st.cell_output = '\n';
        } else if (c == '-') {
            st.rejected = 1;
            char letter = line[1];
            if (letter == '\0') return false;
            const CommandRow* row = find_command(st.commands, letter);
            if (row && row->accepted) st.rejected = 0;
            if (std::strchr("0123456789./", letter) != nullptr) {
                st.command_code = 'd';
                st.rejected = 0;
            }
            return false;
        } else {
            st.rejected = 1;
            remove_chars(line, 1);
            return line[0] != '\0';
        }
    }

    output_stage(st);
    return true;
}

}  // namespace

void process_input_line(EditorState& st) {
    st.cell_output = 0;
    if (st.browse_on == 1) return;
    expand_abbreviation(st);
    bool was_clipboard = false;
    while (st.input_line[0] != '\0') {
        if (!step(st, was_clipboard)) return;
    }
}
