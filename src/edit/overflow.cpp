// Overflow check (-x): lists every line of the work file that runs past the
// right margin, and counts them.
#include <cstring>

#include "edit/edit.h"
#include "state/document.h"

void check_overflow(EditorState& st) {
    flush_all(st);
    DocumentReader work(st.files.work);
    int in_page = 0;
    int pages = 0;
    int overflows = 0;
    while (work.next()) {
        const char* line = work.line();
        if (++in_page == st.session.lines_per_page) {
            in_page = 0;
            ++pages;
        }
        // The length counts the line end; a line of exactly `columns` cells
        // and its line end does not overflow, nor does one that runs past
        // the margin with blanks only.
        int length = static_cast<int>(std::strlen(line));
        if (length <= st.session.columns) continue;
        const unsigned char* p = reinterpret_cast<const unsigned char*>(line) + st.session.columns;
        while (*p == ' ') ++p;
        if (*p >= '!' && *p <= 0x7F) {
            ++overflows;
            // The last line of a page is shown as line 0 of the next page.
            say(st, "%d.%d\n", pages + 1, in_page);
        }
    }
    st.session.display_line[0] = '\0';
    st.session.render_line[0] = '\0';
    say(st, "桁溢れは%d個.\n", overflows);
}
