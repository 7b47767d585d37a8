// Pasting another braille document (or its later pages) at the end of the
// work file: the '<' command.  With the 'z' switch the file is imported as
// plain text instead (import.cpp).
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "exchange/exchange.h"
#include "render/recount.h"
#include "state/document.h"
#include "state/editor_files.h"

namespace {

const char READ_FAILED[] = "読み込めませんでした.\n";

}  // namespace

void paste_file(EditorState& st, const Command& command) {
    if (command.line[0] != '<') return;

    char name[INPUT_LINE_SIZE];
    copy_text(name, INPUT_LINE_SIZE, command.argument.c_str());
    const char* switches = command.switches.c_str();
    bool import = std::strchr(switches, 'z') != nullptr;
    int start_page = 0;
    if (const char* b = std::strchr(switches, 'b')) start_page = read_number(b + 1);

    if (import) {
        // A name that does not fit is refused, never cut into another name.
        if (!copy_text(st.exchange_name, FILE_NAME_SIZE, name)) {
            st.voicing_pending = 0;
            say(st, "%s", READ_FAILED);
            return;
        }
        import_text(st);
        return;
    }

    long skip = start_page > 1 ? (static_cast<long>(start_page) - 1) * st.lines_per_page : 0;

    bool fits = copy_text(st.exchange_name, FILE_NAME_SIZE, name);
    if (fits && name[0] != '\0' && !std::strchr(name, '.')) {
        fits = std::strlen(name) + 4 < FILE_NAME_SIZE;
        if (fits) std::strcat(st.exchange_name, ".bse");
    }

    flush_all(st);
    bool ok = false;
    const char* unusable = fits ? unusable_file_reason(st, st.exchange_name) : "";
    if (unusable[0] != '\0') report_error(st, st.exchange_name, unusable);
    if (fits && st.exchange_name[0] != '\0' && unusable[0] == '\0') {
        st.exchange = st.streams.open(st.exchange_name, "r");
        if (st.exchange) {
            st.display_line[0] = '\0';
            st.exchange->gets(st.display_line, HEADER_READ_LIMIT);
            ok = st.exchange->tell() == HEADER_LENGTH;
            st.display_line[0] = '\0';
        }
    }
    if (!ok) {
        st.streams.close(st.exchange);
        say(st, "%s", fits && name[0] == '\0' ? "FileName?\n" : READ_FAILED);
        flush_all(st);
        return;
    }

    say_name(st, st.exchange_name);
    say(st, "の内容を貼り付けます.\n");
    long before = work_size(st);
    int count = 0;
    while (st.exchange->gets(st.input_line, INPUT_LINE_SIZE)) {
        if (skip > 0) {
            --skip;
            continue;
        }
        st.work->puts(st.input_line);
        ++count;
    }
    st.input_line[0] = '\0';
    st.streams.close(st.exchange);
    if (work_write_failed(st)) {
        // Nothing of a paste that did not fit stays in the work file.
        restore_work_file(st, before);
        report_work_write_failure(st);
    } else if (count != 0) {
        say(st, "%d行読み込みました.\n", count);
    }

    flush_all(st);
    st.work->rewind();
    recount(st);
    say(st, "P%d-L%d-C%d\n", st.page + 1, st.line + 1, st.column + 1);
}
