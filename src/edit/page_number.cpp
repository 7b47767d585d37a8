// Page-number lines and page breaks (-p, -p.nn, -px, -px-p...).
//
// A page is a run of lines_per_page lines; there is no page-break
// character.  A page is ended early by filler lines (two spaces), and a
// page number is an ordinary braille line: the numeric indicator and the
// number's digits as braille letters, set towards the right margin.
#include <cstdio>
#include <cstring>

#include "edit/edit.h"

namespace {

const char FILLER_LINE[] = "  \n";

// Builds the page-number line (without its line end) in the render line:
// `spaces` blanks, '#', then the digits of number as braille letters.
void build_page_number_line(EditorState& st, int spaces, int number) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", number);
    int at = 0;
    const int room = DISPLAY_LINE_SIZE - 1 - static_cast<int>(sizeof digits);
    for (int i = 0; i < spaces && at < room; ++i) st.render_line[at++] = ' ';
    st.render_line[at++] = '#';
    for (const char* d = digits; *d; ++d) {
        char c = *d;
        if (c >= '1' && c <= '9') {
            c = static_cast<char>(c + 16);
        } else if (c == '0') {
            c = 'J';
        }
        st.render_line[at++] = c;
    }
    st.render_line[at] = '\0';
}

}  // namespace

void insert_page_number(EditorState& st, const Command& command) {
    // The command is consumed from the front as chained "x-p" parts are done.
    char text[INPUT_LINE_SIZE];
    if (!copy_text(text, sizeof text, command.line.c_str())) return;
    const int width = st.columns - 4;
    for (;;) {
        int number = 0;
        if (st.line == 0) {
            const char* dot = std::strchr(text, '.');
            if (dot) number = read_number(dot + 1);
            if (number == 0) number = st.page_label;
        } else if (st.column > 0) {
            return;
        }
        if (st.line == 0) {
            build_page_number_line(st, width - st.column, number);
            st.work->puts(st.render_line);
            st.work->putc('\n');
            st.line = 1;
            st.column = 0;
        }
        st.display_line[0] = '\0';
        st.render_line[0] = '\0';

        const char* x = std::strchr(text, 'x');
        if (!x) return;
        std::memmove(text, x + 1, std::strlen(x + 1) + 1);
        for (int i = st.line; i < st.lines_per_page; ++i) st.work->puts(FILLER_LINE);
        st.line = 0;
        ++st.page;
        if (std::strncmp(text, "-p", 2) != 0) return;
        st.page_label = st.page + 1;
    }
}
