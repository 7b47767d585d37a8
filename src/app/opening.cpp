// Opening a document: the tables, the document and its lock, the work
// file copied from it and checked, and the opening report.
#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "app/editor.h"
#include "app/recovery.h"
#include "platform/replace_file.h"
#include "platform/signals.h"
#include "render/recount.h"
#include "state/document.h"
#include "state/editor_files.h"
#include "state/session_marker.h"
#include "state/tables.h"

bool open_tables(EditorState& st) {
    st.files.cell_table = st.files.streams.open(st.files.cell_table_name, "r");
    if (!st.files.cell_table) return false;
    st.files.substitution_table = st.files.streams.open(st.files.substitution_name, "r");
    st.files.import_table = st.files.streams.open(st.files.import_name, "r");
    load_tables(st.tables, st.files.cell_table, st.files.substitution_table, st.files.import_table);
    return true;
}

namespace {

// After a file that is no braille document: how to make one of a text.
// The braille document is named as the text with ".bse" for its
// extension; a name that already ends so gets no advice.
void report_translation_hint(EditorState& st) {
    std::string text = st.files.document_name;
    size_t slash = text.rfind('/');
    size_t dot = text.rfind('.');
    std::string stem = dot != std::string::npos && dot > (slash == std::string::npos ? 0 : slash + 1)
                           ? text.substr(0, dot)
                           : text;
    if (text.size() >= 4 && text.compare(text.size() - 4, 4, ".bse") == 0) return;
    // The names are the file system's bytes, and are written as they are.
    std::string command = "kiv --translate -o " + stem + ".bse " + text;
    console_write_error(
        st.console,
        "kiv: " + error_text_from_utf8(st.console, "テキストを点訳して点字文書にするには: ") + command + "\n");
}

// Opens the document, or creates it when it does not exist.  False, with
// a message, when it can be neither.
bool open_or_create_document(EditorState& st) {
    for (;;) {
        st.files.document = st.files.streams.open(st.files.document_name, "r+");
        struct stat sb;
        if (st.files.document && (::fstat(st.files.document->fd(), &sb) != 0 || !S_ISREG(sb.st_mode))) {
            // Put in the name's place after it was looked at.
            st.files.streams.close(st.files.document);
            report_error(st, st.files.document_name, "通常のファイルではありません");
            return false;
        }
        if (st.files.document) return true;
        // Only a document that does not exist is created: an existing file
        // that cannot be read and written is never emptied.
        int error = errno;
        if (::stat(st.files.document_name, &sb) == 0 || errno != ENOENT) {
            report_error(st, st.files.document_name, "開けません", error);
            return false;
        }
        st.files.document = st.files.streams.open(st.files.document_name, "w+x");
        if (st.files.document) return true;
        // Made meanwhile by another: that one is opened.
        if (errno == EEXIST) continue;
        report_error(st, st.files.document_name, "開けません", errno);
        return false;
    }
}

int open_locked_document(EditorState& st) {
    st.session.command_code = COMMAND_FIRST_PROMPT;
    if (st.files.document_name_too_long) {
        report_error(st, nullptr, "文書の名前が長すぎます");
        return 1;
    }
    if (st.files.document_name[0] == '\0') {
        report_error(st, st.files.history_name, "前回の文書の名前がありません");
        return 1;
    }
    // The editor's own files and anything but a regular file are never
    // opened as a document: they would be emptied, or read without end.
    const char* unusable = unusable_file_reason(st, st.files.document_name);
    if (unusable[0] != '\0') {
        report_error(st, st.files.document_name, unusable);
        return 1;
    }
    st.files.document_seen = FileState();
    st.files.overwrite_asked = false;
    for (int tries = 0;; ++tries) {
        if (!open_or_create_document(st)) return 1;
        int locked = lock_document(st);
        if (locked < 0) return 1;
        if (locked == 0 || tries == 10) break;
        st.files.streams.close(st.files.document);
    }
    // Temporary files beside the document that an editor killed while it
    // wrote them left behind.
    remove_stale_temporaries_beside(resolve_path(st.files.document_name));
    // Unsaved work of a cut-off session on this document is kept as it is.
    int resumed = open_cut_off_work(st);
    if (resumed < 0) return 1;
    if (!resumed) st.files.work = st.files.streams.open(st.files.work_name, "w+", true);
    if (!st.files.work) {
        report_error(st, st.files.work_name, "作業ファイルを作れません", errno);
        return 1;
    }
    // A work file that is not the whole document must never be saved over
    // it: the editor ends before any command can run.
    // A big document takes a while: a signal that ends the editor ends it
    // there too.
    if (!resumed && !copy_stream(st, st.files.document, st.files.work, true)) {
        if (int status = end_on_signal(st)) return status;
        int error = st.files.work->error() ? st.files.work->error() : st.files.document->error();
        report_error(st, st.files.work_name, "文書を作業ファイルに写せませんでした", error ? error : EIO);
        return 1;
    }
    if (!resumed && st.files.document->saw_nul()) {
        report_error(st, st.files.document_name, "NUL を含むため点字文書として開けません");
        return 1;
    }
    if (check_header(st) != 0) {
        report_error(st, st.files.document_name, "点字文書の見出し行ではありません");
        report_translation_hint(st);
        return 1;
    }
    recount(st);
    say(st, "Filename ");
    say_name(st, st.files.document_name);
    say(st, "\n");
    say(st, "桁行数 %04d ", st.session.layout_code);
    say(st, "P%d-L%d-C%d ", st.session.page + 1, st.session.line + 1, st.session.column + 1);
    say(st, "半角//か、半角1文字を入力してください。\n");
    // The marker of resumed work stays as it is: it tells that the work
    // file still differs from the document.
    if (resumed) {
        report_resumed_work(st);
    } else {
        mark_session(st);
    }
    return 0;
}

}  // namespace

int open_document(EditorState& st) {
    int status = open_locked_document(st);
    // A document that could not be opened keeps no lock file beside it.
    if (status != 0) unlock_document(st);
    return status;
}
