// Recount: page, line, column and line count from the work file, and the
// display line of its unterminated last line.
#include "render/recount.h"

#include <cstring>

#include "render/render.h"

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

void finish_recount(EditorState& st, const Recount& count) {
    st.line = count.line;
    st.column = count.column;
    st.line_count = count.line_count;
    if (count.over) {
        say(st, "行数が%dを超えました.\n", st.line);
        std::memcpy(st.input_line, count.stopped_at, sizeof st.input_line);
    }
    // With no complete line the end of the work file lies on the first page.
    st.page = st.line / st.lines_per_page;
    st.line = st.line % st.lines_per_page;
    st.display_line[0] = '\0';
    st.render_line[0] = '\0';
    if (st.column != 0) render_line_kana(st);
}

void recount(EditorState& st) {
    flush_all(st);
    st.work->rewind();
    st.work->gets(st.display_line, HEADER_READ_LIMIT);
    Recount count;
    size_t length = 0;
    while (st.work->gets(st.input_line, INPUT_LINE_SIZE, &length)) {
        if (!count_read(count, st.input_line, length)) {
            // What is typed next is appended at the end of the work file.
            st.work->seek_end();
            break;
        }
    }
    finish_recount(st, count);
}
