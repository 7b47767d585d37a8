// Recount: page, line, column and line count from the work file, and the
// display line of its unterminated last line.
#include "render/recount.h"

#include <cstring>

#include "render/render.h"
#include "state/document.h"

bool count_read(Recount& count, const char* read, size_t length) {
    if (count.over) return false;
    ++count.line_count;
    // A read ends at its newline, so a line that holds one ends with it.
    if (length > 0 && read[length - 1] == '\n') {
        ++count.line;
        // Only the last read can be an unterminated line: the piece of a
        // line longer than one read is not.
        count.column = 0;
    } else {
        count.column = static_cast<int>(length);
    }
    if (count.line > MAX_BODY_LINES) {
        count.over = true;
        std::memcpy(count.stopped_at, read, length + 1);
        return false;
    }
    return true;
}

void finish_recount(EditorParts st, const Recount& count, const char* last) {
    st.session.line = count.line;
    st.session.column = count.column;
    st.session.line_count = count.line_count;
    if (count.over) {
        say(st.console, "行数が%dを超えました.\n", st.session.line);
        last = count.stopped_at;
    }
    // With no complete line the end of the work file lies on the first page.
    st.session.page = st.session.line / st.session.lines_per_page;
    st.session.line = st.session.line % st.session.lines_per_page;
    st.session.display_line[0] = '\0';
    st.session.render_line[0] = '\0';
    if (st.session.column != 0) render_line_kana(st.tables, st.session, last);
}

void recount(EditorParts st) {
    flush_all(st.files, st.console);
    DocumentReader work(st.files.work);
    Recount count;
    while (work.next()) {
        if (!count_read(count, work.line(), work.length())) {
            // What is typed next is appended at the end of the work file.
            st.files.work->seek_end();
            break;
        }
    }
    finish_recount(st, count, work.line());
}
