// Browse mode: every input line is a browse key that moves the browse
// position and shows one line, or the rest of a page, as kana.
//
// The browse position is a body-line index; after every step it is the
// index of the first line the step showed.  Every line shown ends with a
// newline, the unterminated last line of the document too, so that what
// follows stands on a line of its own.  The work file is read from its
// start and through to its end; it is never written.
#include <cstring>

#include "render/render.h"
#include "render/recount.h"
#include "state/document.h"
#include "view/view.h"

namespace {

const char BROWSE_HELP[] =
    "戻る：rr(-w)　複数命令://\n"
    "終了:-q / ..　ヘルプ:-h / --\n"
    "プラス:次の行　マイナス:前の行\n"
    "+nn -nn:複数行移動\n"
    "1:ページの頭　7:ページの最後\n"
    "4:１ページ戻る　6:１ページ進む\n"
    "ページ移動:0nn　ページ表示:**　現在位置:*\n";

// The keys that leave browse mode, and the chaining of commands, which is
// cut off the key.  Returns true when browse mode is to end.
bool take_leaving_keys(EditorParts st, char* key) {
    if (std::strstr(key, "rr")) st.session.browse_on = false;
    if (std::strstr(key, "-w")) st.session.browse_on = false;
    if (char* chain = std::strstr(key, "//")) {
        copy_text(st.session.pending_commands, INPUT_LINE_SIZE, chain + 2);
        *chain = '\0';
    }
    if (char* quit = std::strstr(key, "..")) {
        copy_text(st.session.pending_commands, INPUT_LINE_SIZE, quit);
        st.session.browse_on = false;
    }
    if (char* quit = std::strstr(key, "-q")) {
        copy_text(st.session.pending_commands, INPUT_LINE_SIZE, quit);
        st.session.browse_on = false;
    }
    return !st.session.browse_on;
}

// A '-' with no number behind it, or the number 0: "-", "-0", "- ".
// Letters behind the '-' (the -r line itself, "--", "-h") are no move.
bool lone_minus(const char* key) {
    const char* p = key + 1;
    while (*p == ' ' || *p == '\t') ++p;
    return (*p == '\0' || (*p >= '0' && *p <= '9')) && read_number(key + 1) == 0;
}

// The move selected by the first character of the browse key.
long long move_position(const char* key, long long b, long long per_page) {
    switch (key[0]) {
    case '-':
        if (b != 0) {
            long long n = read_number(key + 1);
            if (n == 0 && lone_minus(key)) n = 1;
            if (n != 0) {
                b -= n;
                if (b < 0) b = 0;
            }
        }
        break;
    case '+': {
        long long n = read_number(key + 1);
        b += n != 0 ? n : 1;
        break;
    }
    case '1':
        b -= b % per_page;
        break;
    case '4':
        b -= per_page;
        break;
    case '6':
        b += per_page;
        break;
    case '7':
        b = b - b % per_page + per_page - 1;
        break;
    case '0': {
        long long p = read_number(key);
        if (p != 0) --p;
        b = p * per_page;
        break;
    }
    default:
        break;
    }
    return b;
}

// The number of body lines in the work file.  Lines typed since the last
// command are not yet in line_count, so the work file itself is counted.
long long count_body_lines(EditorParts st) {
    flush_all(st.files, st.console);
    DocumentReader work(st.files.work);
    long long count = 0;
    while (work.next()) ++count;
    return count;
}

// Shows a body line read from the work file.
void show_browse_line(EditorParts st, char* line) {
    char* nl = std::strchr(line, '\n');
    if (nl) *nl = '\0';
    display_sequence(st.tables, st.session, line);
    say(st.console, "%s\n", st.session.render_line);
}

}  // namespace

void browse_step(EditorParts st, const Command& command) {
    char key[INPUT_LINE_SIZE];
    copy_text(key, sizeof key, command.line.c_str());
    st.session.browse_extra = 0;
    if (take_leaving_keys(st, key)) {
        say(st.console, "OFF");
        recount(st);
        return;
    }

    if (std::strstr(key, "--")) say_text(st.console, BROWSE_HELP);
    if (std::strstr(key, "-h")) say_text(st.console, BROWSE_HELP);

    long long per_page = st.session.lines_per_page;
    long long b = move_position(key, st.session.browse_line, per_page);
    if (std::strstr(key, "**")) st.session.browse_extra = static_cast<int>(per_page - b % per_page);
    if (b < 0) b = 0;
    if (key[0] == '*') {
        // The position shown is the one the step reaches: not past the end.
        long long lines = count_body_lines(st);
        if (b > lines) b = lines;
        say(st.console, "P%lld-L%lld\n", b / per_page + 1, b % per_page + 1);
    }

    // The first b lines are passed over (all of them when b lies past the
    // end), and the line after them, when there is one, is the line shown;
    // b becomes the number of lines read.
    flush_all(st.files, st.console);
    DocumentReader work(st.files.work);
    long long read = 0;
    while (read < b && work.next()) ++read;
    if (work.next()) ++read;
    b = read;
    // A document without body lines shows nothing.
    if (read > 0) {
        show_browse_line(st, work.line());
        if (st.session.browse_extra != 0) --st.session.browse_extra;
        while (st.session.browse_extra != 0 && work.next()) {
            show_browse_line(st, work.line());
            --st.session.browse_extra;
        }
    }
    work.read_through();
    recount(st);
    if (b != 0) --b;
    st.session.browse_line = static_cast<int>(b);
}
