// Pasting another braille document (or its later pages) at the end of the
// work file: the '<' command.  With the 'z' switch the file is imported as
// plain text instead (import.cpp).
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "exchange/exchange.h"
#include "platform/braille_ascii.h"
#include "platform/signals.h"
#include "render/recount.h"
#include "state/document.h"
#include "state/editor_files.h"

namespace {

const char READ_FAILED[] = "読み込めませんでした.\n";

}  // namespace

bool take_back_cut_source(EditorState& st, TextStream* source, long before) {
    bool nul = source->saw_nul();
    if (!nul && ending_signal() == 0) return false;
    restore_work_file(st, before);
    if (nul) report_error(st, st.files.exchange_name, "NUL を含むため読み込めません");
    return true;
}

namespace {

// Ends a paste: a paste that did not fit is taken back whole, else the
// number of lines is reported; then the new position.
void finish_paste(EditorState& st, long before, int count) {
    if (count < 0) {
        say_text(st, READ_FAILED);
    } else if (work_write_failed(st)) {
        restore_work_file(st, before);
        report_work_write_failure(st);
    } else if (count != 0) {
        say(st, "%d行読み込みました.\n", count);
    }
    flush_all(st);
    st.files.work->rewind();
    recount(st);
    say(st, "P%d-L%d-C%d\n", st.session.page + 1, st.session.line + 1, st.session.column + 1);
}

// Appends a text of Unicode braille patterns (a space, too, is a blank
// cell) to the work file as braille, line by line, from line `skip` + 1.
// Anything else in the text is left out and reported.
void paste_unicode(EditorState& st, long skip) {
    st.files.exchange = st.files.streams.open(st.files.exchange_name, "r");
    if (!st.files.exchange) {
        report_error(st, st.files.exchange_name, "開けません", errno);
        say_text(st, READ_FAILED);
        return;
    }
    say_name(st, st.files.exchange_name);
    say(st, "の内容を貼り付けます.\n");
    long before = work_size(st);
    int count = 0;
    long line_number = 1, first_foreign = 0, foreign = 0;
    std::string pending, cells;
    auto end_line = [&](bool ended) {
        if (skip > 0) {
            --skip;
        } else if (ended || !cells.empty()) {
            if (ended) cells += '\n';
            st.files.work->puts(cells.data(), cells.size());
            ++count;
        }
        cells.clear();
        ++line_number;
    };
    char piece[4096];
    size_t length = 0;
    bool more = true;
    while (more) {
        more = ending_signal() == 0 && st.files.exchange->gets(piece, sizeof piece, &length);
        if (more) pending.append(piece, length);
        size_t i = 0;
        if (line_number == 1 && cells.empty() && pending.compare(0, 3, "\xEF\xBB\xBF") == 0) i = 3;
        while (i < pending.size()) {
            if (pending[i] == '\n') {
                end_line(true);
                ++i;
                continue;
            }
            // A character that the end of this piece cuts waits for the next.
            if (more && pending.size() - i < 4 && static_cast<unsigned char>(pending[i]) >= 0xC0) break;
            size_t used = 0;
            int dots = read_unicode_braille(pending.data() + i, pending.size() - i, used);
            if (dots >= 0) {
                cells += braille_ascii_char(dots);
            } else if (pending[i] != '\r') {
                if (foreign++ == 0) first_foreign = line_number;
            }
            i += used;
        }
        pending.erase(0, i);
    }
    end_line(false);
    bool read_failed = st.files.exchange->read_failed();
    if (take_back_cut_source(st, st.files.exchange, before)) count = -1;
    st.files.streams.close(st.files.exchange);
    if (foreign > 0) {
        std::string what = "点字でない文字" + std::to_string(foreign) + "字を除きました (最初は" +
                           std::to_string(first_foreign) + "行目)";
        report_error(st, st.files.exchange_name, what.c_str());
    }
    if (read_failed) report_error(st, st.files.exchange_name, "読み込めませんでした", EIO);
    finish_paste(st, before, count);
}

// A source read as text (an import, a translating import) or as Unicode
// braille.
void paste_text_source(EditorState& st, const char* name, const char* switches, long skip) {
    bool import = std::strchr(switches, 'z') != nullptr;
    bool translated = !import && std::strchr(switches, 'k') != nullptr;
    bool unicode = std::strchr(switches, 'u') != nullptr;
    // A name that does not fit is refused, never cut into another name;
    // the source is never one of the editor's own files nor anything but a
    // regular file.
    const char* unusable = "";
    bool named = copy_text(st.files.exchange_name, FILE_NAME_SIZE, name) && name[0] != '\0';
    if (named) unusable = unusable_file_reason(st, st.files.exchange_name);
    if (!named || unusable[0] != '\0') {
        if (unusable[0] != '\0') report_error(st, st.files.exchange_name, unusable);
        st.session.voicing_pending = false;
        say_text(st, name[0] == '\0' && unicode ? "FileName?\n" : READ_FAILED);
        return;
    }
    flush_all(st);
    if (import) {
        import_text(st);
    } else if (translated) {
        translate_import(st);
    } else {
        paste_unicode(st, skip);
    }
}

// Opens the braille document named (".bse" added to a name without a
// '.') as the exchange stream, standing at its first body line.  False,
// said, when it cannot be opened or is no braille document.
bool open_braille_source(EditorState& st, const char* name) {
    bool fits = copy_text(st.files.exchange_name, FILE_NAME_SIZE, name);
    if (fits && name[0] != '\0' && !std::strchr(name, '.')) {
        fits = std::strlen(name) + 4 < FILE_NAME_SIZE;
        if (fits) std::strcat(st.files.exchange_name, ".bse");
    }

    flush_all(st);
    bool ok = false;
    const char* unusable = fits ? unusable_file_reason(st, st.files.exchange_name) : "";
    if (unusable[0] != '\0') report_error(st, st.files.exchange_name, unusable);
    if (!fits) report_error(st, nullptr, "貼り付けるファイルの名前が長すぎます");
    if (fits && st.files.exchange_name[0] != '\0' && unusable[0] == '\0') {
        st.files.exchange = st.files.streams.open(st.files.exchange_name, "r");
        if (st.files.exchange) {
            read_header_line(st.files.exchange);
            ok = st.files.exchange->tell() == HEADER_LENGTH;
            st.session.display_line[0] = '\0';
            if (!ok) report_error(st, st.files.exchange_name, "点字文書ではありません (見出し行がありません)");
        } else {
            report_error(st, st.files.exchange_name, "開けません", errno);
        }
    }
    if (!ok) {
        st.files.streams.close(st.files.exchange);
        say_text(st, fits && name[0] == '\0' ? "FileName?\n" : READ_FAILED);
        flush_all(st);
    }
    return ok;
}

// Appends the open braille document's body from line `skip` on.
void paste_braille(EditorState& st, long skip) {
    say_name(st, st.files.exchange_name);
    say(st, "の内容を貼り付けます.\n");
    long before = work_size(st);
    int count = 0;
    DocumentReader source(st.files.exchange, DocumentReader::Start::here);
    while (ending_signal() == 0 && source.next()) {
        if (skip > 0) {
            --skip;
            continue;
        }
        st.files.work->puts(source.line());
        ++count;
    }
    if (take_back_cut_source(st, st.files.exchange, before)) count = -1;
    st.files.streams.close(st.files.exchange);
    finish_paste(st, before, count);
}

}  // namespace

void paste_file(EditorState& st, const Command& command) {
    if (command.line[0] != '<') return;

    char name[INPUT_LINE_SIZE];
    copy_text(name, INPUT_LINE_SIZE, command.argument.c_str());
    const char* switches = command.switches.c_str();
    int start_page = 0;
    if (const char* b = std::strchr(switches, 'b')) start_page = read_number(b + 1);
    long skip = start_page > 1 ? (static_cast<long>(start_page) - 1) * st.session.lines_per_page : 0;

    if (std::strpbrk(switches, "zku")) {
        paste_text_source(st, name, switches, skip);
    } else if (open_braille_source(st, name)) {
        paste_braille(st, skip);
    }
}
