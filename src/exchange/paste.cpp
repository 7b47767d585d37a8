// Pasting another braille document (or its later pages) at the end of the
// work file: the '<' command.  With the 'z' switch the file is imported as
// plain text instead (import.cpp).
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "exchange/exchange.h"
#include "state/document.h"

namespace {

const char READ_FAILED[] = "読み込めませんでした.\n";

// The directory part of a name ("." when it has none) and its base name.
void split_name(const std::string& name, std::string& dir, std::string& base) {
    size_t slash = name.rfind('/');
    if (slash == std::string::npos) {
        dir = ".";
        base = name;
    } else {
        dir = slash == 0 ? "/" : name.substr(0, slash);
        base = name.substr(slash + 1);
    }
}

bool same_file(const char* name, const char* other) {
    if (other[0] == '\0') return false;
    struct stat a, b;
    if (::stat(name, &a) == 0) {
        return ::stat(other, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
    }
    // The name does not exist yet: it is the other file when both lie in
    // the same directory under the same base name.
    std::string dir_a, base_a, dir_b, base_b;
    split_name(name, dir_a, base_a);
    split_name(other, dir_b, base_b);
    if (base_a.empty() || base_a != base_b) return false;
    return ::stat(dir_a.c_str(), &a) == 0 && ::stat(dir_b.c_str(), &b) == 0 &&
           a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

bool is_editor_file(const EditorState& st, const char* name) {
    if (name[0] == '\0') return false;
    return same_file(name, st.work_name) || same_file(name, st.scratch_name) ||
           same_file(name, st.abbreviation_scratch_name);
}

void paste_file(EditorState& st) {
    if (st.input_line[0] != '<') return;

    // The text after '<': the name, then the switches from the first ';'.
    char name[INPUT_LINE_SIZE];
    copy_text(name, INPUT_LINE_SIZE, st.input_line + 1);
    bool import = false;
    int start_page = 0;
    char* switches = std::strchr(name, ';');
    if (switches) {
        import = std::strchr(switches, 'z') != nullptr;
        const char* b = std::strchr(switches, 'b');
        if (b) start_page = read_number(b + 1);
        *switches = '\0';
    }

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
    if (fits && st.exchange_name[0] != '\0' && !is_editor_file(st, st.exchange_name)) {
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
