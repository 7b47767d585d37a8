// The command loop: first prompt, dispatch, help, reopen, closing.
#include <cstring>

#include "app/command_table.h"
#include "app/editor.h"
#include "app/recovery.h"
#include "input/input.h"
#include "render/recount.h"
#include "state/document.h"
#include "state/editor_files.h"
#include "state/session_marker.h"

namespace {

void warn_unsaved(EditorState& st) {
    if (document_differs(st, st.files.document, st.files.work) > 0) {
        say_name(st, st.files.document_name);
        say(st, "は更新されませんでした.\n");
    }
}

// Moves the text behind position `from` of the input line into the
// pending commands.
void keep_pending(EditorState& st, const char* from) { copy_text(st.session.pending_commands, INPUT_LINE_SIZE, from); }

}  // namespace

void closing_sequence(EditorState& st) {
    warn_unsaved(st);
    unmark_session(st);
    history_io(st, 'w');
    close_all_files(st);
    say(st, "終了しました.\n");
    flush_all(st);
}

void first_prompt(EditorState& st) {
    char* sep = std::strstr(st.session.input_line, "//");
    size_t length = std::strlen(st.session.input_line);
    if (sep) {
        if (sep[2] == '\0') {
            keep_pending(st, ".");
        } else {
            keep_pending(st, sep + 2);
        }
        st.session.command_code = COMMAND_NONE;
    } else if (st.session.input_line[0] == '.' && length > 1) {
        keep_pending(st, st.session.input_line + 1);
        st.session.command_code = COMMAND_NONE;
    } else if (length == 1) {
        st.session.command_code = COMMAND_NONE;
        say(st, "(--)ハイフン二つでヘルプを表示\n");
    } else {
        say(st, "半角１文字を入力してください.\n");
    }
    recount(st);
}

bool reopen_prompt(EditorState& st, const std::string& next) {
    char name[INPUT_LINE_SIZE] = {};
    copy_text(name, INPUT_LINE_SIZE, next.c_str());
    // A document that cannot be opened is never taken for the open one,
    // which would be closed for nothing.
    if (name[0] != '\0' && !can_open_document(st, name)) return false;
    // What was typed since the last save is lost when the document is
    // closed: say so, as quitting does.
    warn_unsaved(st);
    unmark_session(st);
    st.files.streams.close(st.files.document);
    st.files.streams.close(st.files.work);
    unlock_document(st);
    flush_all(st);
    if (name[0] != '\0') {
        set_document_name(st, name);
        return true;
    }
    char buf[FILE_NAME_SIZE];
    do {
        say(st, "Pause\n");
        flush_all(st);
        if (!read_typed_line(st, buf, FILE_NAME_SIZE)) {
            // End of input while waiting: the editor ends as at the end of
            // input anywhere else.
            st.session.command_code = 'q';
            return true;
        }
        // The document may have been changed while the editor waited: one
        // that cannot be opened now is said so, and the editor waits again
        // instead of ending.
    } while (!can_open_document(st, st.files.document_name));
    return true;
}

int command_loop(EditorState& st) {
    long good_size = st.files.work ? work_size(st) : 0;
    for (;;) {
        flush_all(st);
        // Cells that did not reach the work file (disk full, file too large)
        // are taken back, so that the work file and the position agree, and
        // the user is told.
        if (st.files.work && work_write_failed(st)) {
            restore_work_file(st, good_size);
            report_work_write_failure(st);
            recount(st);
            flush_all(st);
        }
        if (st.files.work) good_size = st.files.work->tell();
        // A signal that ends the editor ends it before any pending command.
        if (int status = end_on_signal(st)) return status;
        if (st.session.pending_commands[0] != '\0') {
            std::memcpy(st.session.input_line, st.session.pending_commands, sizeof st.session.input_line);
            st.session.pending_commands[0] = '\0';
        } else if (!read_typed_line(st, st.session.input_line, INPUT_LINE_SIZE)) {
            if (int status = end_on_signal(st)) return status;
            closing_sequence(st);
            return 0;
        }
        char* nl = std::strchr(st.session.input_line, '\n');
        if (nl) *nl = '\0';

        if (st.session.command_code == COMMAND_FIRST_PROMPT) {
            first_prompt(st);
            continue;
        }
        process_input_line(st);
        if (st.session.command_code == COMMAND_NONE && !st.session.rejected) {
            say(st, "\n");
            continue;
        }
        Command command = parse_command(st.session.command_code, st.session.input_line);
        After after = run_command(st, command);
        if (after == After::no_line_end) continue;
        if (after == After::reopen) {
            if (!reopen_prompt(st, command.argument)) {
                say(st, "\n");
                st.session.command_code = COMMAND_NONE;
                st.session.rejected = false;
                continue;
            }
            if (st.session.command_code == 'q') {
                // Document and work file are closed already, so the closing
                // sequence finds nothing to compare.
                if (int status = end_on_signal(st)) return status;
                closing_sequence(st);
                return 0;
            }
            int status = open_document(st);
            if (status != 0) {
                flush_all(st);
                return status;
            }
            continue;
        }
        if (st.session.column == st.session.columns) say(st, "淵");
        if (after == After::quit) {
            closing_sequence(st);
            return 0;
        }
        say(st, st.session.rejected ? "空\n" : "\n");
        st.session.command_code = COMMAND_NONE;
        st.session.rejected = false;
    }
}
