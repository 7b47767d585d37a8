// The command loop: first prompt, dispatch, help, reopen, closing.
#include <cstring>

#include "edit/edit.h"
#include "exchange/exchange.h"
#include "input/input.h"
#include "render/recount.h"
#include "state/document.h"
#include "app/editor.h"
#include "app/recovery.h"
#include "state/session_marker.h"
#include "state/editor_files.h"
#include "view/view.h"

namespace {

const char HELP_TEXT[] =
    "終了:-q(..)　セーブ:-s　ヘルプ:-h\n"
    "点字入力:1～6　空白:0　ます変え:'+' '.'\n"
    "改行:'/'(++)　行表示:'*'　ページ:**[x.y]\n"
    "改ページ:/+　現在位置表示の抑制:*-\n"
    "-文字削除:-nn(文字数)　改行削除:-/\n"
    "入力位置の移動:-0nn　空白位置:-00nn\n"
    "書き戻し:-.nn(+-nnで左右移動)\n"
    "カレントページ行の挿入:-p　空行挿入:-px\n"
    "コピー:-c　ペースト:-v　桁行数:-u3218\n"
    "ファイル再オープン:-f　短縮ワード:-n\n"
    "ワードラップ:-j　桁あふれのチェック:-x\n"
    "複数命令://　閲覧モード:-r[nn]でページ指定\n"
    "ファイルから読み込み:'<'FileName.bse[;bnn]\n"
    "　テキストファイルから読込み(.txt;-z)\n"
    "ファイルへ書き出し:'>'、'>>'で追加　.bse,　.txt\n"
    "スイッチはセミコロン、上書き/y、部分指定はbnn\n";

void warn_unsaved(EditorState& st) {
    if (document_differs(st) > 0) {
        say_name(st, st.document_name);
        say(st, "は更新されませんでした.\n");
    }
}

// Moves the text behind position `from` of the input line into the
// pending commands.
void keep_pending(EditorState& st, const char* from) {
    copy_text(st.pending_commands, INPUT_LINE_SIZE, from);
}

}  // namespace

void print_help(EditorState& st) { say(st, "%s", HELP_TEXT); }

void closing_sequence(EditorState& st) {
    warn_unsaved(st);
    unmark_session(st);
    history_io(st, 'w');
    close_all_files(st);
    say(st, "終了しました.\n");
    flush_all(st);
}

void first_prompt(EditorState& st) {
    char* sep = std::strstr(st.input_line, "//");
    size_t length = std::strlen(st.input_line);
    if (sep) {
        if (sep[2] == '\0') {
            keep_pending(st, ".");
        } else {
            keep_pending(st, sep + 2);
        }
        st.command_code = COMMAND_NONE;
    } else if (st.input_line[0] == '.' && length > 1) {
        keep_pending(st, st.input_line + 1);
        st.command_code = COMMAND_NONE;
    } else if (length == 1) {
        st.command_code = COMMAND_NONE;
        say(st, "(--)ハイフン二つでヘルプを表示\n");
    } else {
        say(st, "半角１文字を入力してください.\n");
    }
    recount(st);
}

void reopen_prompt(EditorState& st) {
    // The name behind "-f" is taken before the comparison below, which
    // reads the files through the input line.
    char name[INPUT_LINE_SIZE] = {};
    if (st.input_line[0] != '\0' && st.input_line[1] != '\0')
        copy_text(name, INPUT_LINE_SIZE, st.input_line + 2);
    // What was typed since the last save is lost when the document is
    // closed: say so, as quitting does.
    warn_unsaved(st);
    unmark_session(st);
    st.streams.close(st.document);
    st.streams.close(st.work);
    unlock_document(st);
    flush_all(st);
    if (name[0] != '\0') {
        set_document_name(st, name);
        return;
    }
    say(st, "Pause\n");
    flush_all(st);
    char buf[FILE_NAME_SIZE];
    if (!read_typed_line(st, buf, FILE_NAME_SIZE)) {
        // End of input while waiting: the editor ends as at the end of
        // input anywhere else.
        st.command_code = 'q';
    }
}

namespace {

// Returns true when the pass ends without the end-of-line output.
bool dispatch(EditorState& st) {
    int code = st.command_code;
    if (code == 'h') print_help(st);
    if (st.browse_on == 1 || code == 'r') {
        browse_step(st);
        if (st.browse_on) return true;
    }
    if (code == '*') show_lines(st);
    if (code == '<') paste_file(st);
    if (code == '>') export_file(st);
    if (code == 'j') {
        if (st.wrap_request) {
            wrap_word(st);
            recount(st);
            say(st, "c%d", st.column + 1);
        } else {
            st.rejected = 1;
        }
    }
    if (code == 's') save_document(st);
    if (code == 'u') set_layout(st);
    if (code == 'x') check_overflow(st);
    if (code == 'n') register_abbreviation(st);
    if (code == 'd') {
        delete_or_move(st);
        recount(st);
        say(st, "\nC%d", st.column + 1);
    }
    if (code == 'p') {
        insert_page_number(st);
        recount(st);
        say(st, "P%d-L%d-C%d", st.page + 1, st.line + 1, st.column + 1);
    }
    return false;
}

}  // namespace

int command_loop(EditorState& st) {
    long good_size = st.work ? work_size(st) : 0;
    for (;;) {
        flush_all(st);
        // Cells that did not reach the work file (disk full, file too large)
        // are taken back, so that the work file and the position agree, and
        // the user is told.
        if (st.work && work_write_failed(st)) {
            restore_work_file(st, good_size);
            report_work_write_failure(st);
            recount(st);
            flush_all(st);
        }
        if (st.work) good_size = st.work->tell();
        if (st.pending_commands[0] != '\0') {
            std::memcpy(st.input_line, st.pending_commands, sizeof st.input_line);
            st.pending_commands[0] = '\0';
        } else if (!read_typed_line(st, st.input_line, INPUT_LINE_SIZE)) {
            if (int status = end_on_signal(st)) return status;
            closing_sequence(st);
            return 0;
        }
        char* nl = std::strchr(st.input_line, '\n');
        if (nl) *nl = '\0';

        if (st.command_code == COMMAND_FIRST_PROMPT) {
            first_prompt(st);
            continue;
        }
        process_input_line(st);
        if (st.command_code == COMMAND_NONE && st.rejected == 0) {
            say(st, "\n");
            continue;
        }
        if (st.command_code == 'f') {
            reopen_prompt(st);
            if (st.command_code == 'q') {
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
        if (dispatch(st)) continue;
        if (st.column == st.columns) say(st, "淵");
        if (st.command_code == 'q') {
            closing_sequence(st);
            return 0;
        }
        say(st, st.rejected ? "空\n" : "\n");
        st.command_code = COMMAND_NONE;
        st.rejected = 0;
    }
}
