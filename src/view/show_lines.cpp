// The '*' command: shows the line being typed, or whole pages, as kana.
//
//   *        position line and the line being typed
//   *-       the line alone ('-' anywhere suppresses the position line)
//   *x       pairs of spaces removed from every line shown
//   *0nn     the line being typed from cell nn on, raw glyphs
//   **       the current page;  **n  page n;  **n.m  pages n to m;
//   **.m     the current page and the m pages after it
//
// The work file is read from its start and through to its end, so that it
// stands at its end again afterwards; it is never written.
#include <cstring>

#include "render/render.h"
#include "render/recount.h"
#include "state/document.h"
#include "view/view.h"

namespace {

// Shows a line read from the work file.
void show_one_line(EditorParts st, char* line, bool compact) {
    char* nl = std::strchr(line, '\n');
    if (nl) *nl = '\0';
    display_sequence(st.tables, st.session, line);
    if (compact) drop_space_pairs(st.session.render_line, std::strlen(st.session.render_line));
    if (nl) {
        say(st.console, "%s\n", st.session.render_line);
    } else if (st.session.start_column != 0) {
        // Raw glyphs from the requested cell on.  A display line cut short
        // (a character missing from the cell table) may end before that
        // cell: then there is nothing to show.
        size_t from = 2 * static_cast<size_t>(st.session.start_column);
        if (std::strlen(st.session.display_line) > from) say(st.console, "%s", st.session.display_line + from);
        st.session.start_column = 0;
    } else {
        say(st.console, "%s", st.session.render_line);
    }
}

}  // namespace

void show_lines(EditorParts st, const Command& shown) {
    st.session.start_column = 0;
    st.session.voicing_pending = false;
    flush_all(st.files, st.console);

    const char* command = shown.line.c_str();
    if (!std::strchr(command, '-')) {
        say(st.console, "P%d-L%d-C%d\n", st.session.page + 1, st.session.line + 1, st.session.column + 1);
    }
    bool compact = std::strchr(command, 'x') != nullptr;

    if (command[0] == '*' && command[1] == '0') {
        long long first = static_cast<long long>(read_number(command + 2)) - 1;
        st.session.start_column = (first <= 0 || first > st.session.column) ? 0 : static_cast<int>(first);
    }

    const char* stars = std::strstr(command, "**");
    bool page_form = stars != nullptr;
    long long skip = 0, show = 0, line_limit = 0;
    // Without the page form: the line shown is the first that ends past
    // the start of the line being typed.
    long view_offset = 0;
    if (page_form) {
        long long n = read_number(stars + 2);
        const char* dot = std::strchr(stars + 2, '.');
        long long m = dot ? read_number(dot + 1) : n;
        long long first_page = n != 0 ? n - 1 : st.session.page;
        long long pages = m - n + 1;
        skip = st.session.lines_per_page * first_page;
        show = st.session.lines_per_page * pages;
    } else {
        view_offset = st.files.work->tell() - st.session.column;
        line_limit = static_cast<long long>(st.session.lines_per_page) * (st.session.page + 1LL);
    }

    DocumentReader work(st.files.work);
    if (page_form) {
        bool more = true;
        if (skip < 0) {
            work.read_through();
            more = false;
        }
        for (long long dropped = 0; more && dropped < skip; ++dropped) more = work.next();
        for (long long shown = 0; more && shown < show; ++shown) {
            more = work.next();
            if (more) show_one_line(st, work.line(), compact);
        }
    } else {
        for (long long read = 0; read < line_limit; ++read) {
            if (!work.next()) break;
            if (st.files.work->tell() > view_offset) {
                show_one_line(st, work.line(), compact);
                break;
            }
        }
    }

    // Read through to the end of the work file without showing anything.
    work.read_through();
    recount(st);
    if (st.session.column == 0) say(st.console, "(End Of File)");
}
