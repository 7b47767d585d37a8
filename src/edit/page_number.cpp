// Page-number lines and page breaks (-p, -p.nn, -px, -px-p...).
//
// A page is a run of lines_per_page lines; there is no page-break
// character.  A page is ended early by filler lines (two spaces), and a
// page number is an ordinary braille line: the numeric indicator and the
// number's digits as braille letters, set towards the right margin.
#include <cstdio>
#include <cstring>
#include <string>

#include "edit/edit.h"

namespace {

const char FILLER_LINE[] = "  \n";

// The page-number line with its line end: `spaces` blanks (as many as a
// display line holds), '#', then the digits of number as braille letters.
std::string page_number_line(int spaces, int number) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", number);
    const int room = DISPLAY_LINE_SIZE - 1 - static_cast<int>(sizeof digits);
    std::string line(static_cast<size_t>(spaces < 0 ? 0 : spaces < room ? spaces : room), ' ');
    line += '#';
    for (const char* d = digits; *d; ++d) {
        char c = *d;
        if (c >= '1' && c <= '9') {
            c = static_cast<char>(c + 16);
        } else if (c == '0') {
            c = 'J';
        }
        line += c;
    }
    return line + '\n';
}

}  // namespace

void insert_page_number(EditorState& st, const Command& command) {
    // The command is consumed from the front as chained "x-p" parts are done.
    char text[INPUT_LINE_SIZE];
    if (!copy_text(text, sizeof text, command.line.c_str())) return;
    const int width = st.session.columns - 4;
    for (;;) {
        int number = 0;
        if (st.session.line == 0) {
            const char* dot = std::strchr(text, '.');
            if (dot) number = read_number(dot + 1);
            if (number == 0) number = st.session.page_label;
        } else if (st.session.column > 0) {
            return;
        }
        if (st.session.line == 0) {
            st.files.work->puts(page_number_line(width - st.session.column, number).c_str());
            st.session.line = 1;
            st.session.column = 0;
        }
        st.session.display_line[0] = '\0';
        st.session.render_line[0] = '\0';

        const char* x = std::strchr(text, 'x');
        if (!x) return;
        std::memmove(text, x + 1, std::strlen(x + 1) + 1);
        for (int i = st.session.line; i < st.session.lines_per_page; ++i) st.files.work->puts(FILLER_LINE);
        st.session.line = 0;
        ++st.session.page;
        if (std::strncmp(text, "-p", 2) != 0) return;
        st.session.page_label = st.session.page + 1;
    }
}
