// The command table: one row per command, in the order of the help text.
// The letters that a line may end in, the decoding of a command letter, the
// dispatch and the help text all come from these rows.
#include "app/command_table.h"

#include <climits>
#include <string>

#include "edit/edit.h"
#include "exchange/exchange.h"
#include "input/input.h"
#include "render/recount.h"
#include "view/view.h"

namespace {

// What decoding does besides setting the command code.

void decode_wrap(EditorState& st, const char*) {
    // With wrapped_line at 0 the request is left as it was; run_wrap rejects the command when no
    // request is set, so wrap_word is not called without one.
    if (st.session.wrapped_line != 0) st.session.wrap_request = true;
}

// The row for 'g' has code 0 and no handler, so setting this mode is all that its table row does.
void decode_foreign(EditorState& st, const char*) { st.session.foreign_mode = true; }

// page counts from 0 while page numbers are shown from 1: with page at 4 the label becomes 5, the
// number that run_page_number prints for the same page.
void decode_page_number(EditorState& st, const char*) { st.session.page_label = st.session.page + 1; }

// "-rnn": browse mode from page nn.
void decode_browse(EditorState& st, const char* line) {
    st.session.browse_on = true;
    // The number starts behind the two characters "-r", so the line must hold at least these two.
    long long page = read_number(line + 2);
    // A result of 0 names no page and leaves browse_line where it was.
    if (page != 0) {
        // Lines count from 1 here: page 3 at 18 lines a page starts at (3 - 1) * 18 + 1 = 37. The
        // sum is done in long long, so that a result beyond int is clamped before the cast instead
        // of being cut by it.
        long long first = (page - 1) * st.session.lines_per_page + 1;
        if (first > INT_MAX) first = INT_MAX;
        if (first < INT_MIN) first = INT_MIN;
        st.session.browse_line = static_cast<int>(first);
    }
    // Cleared whether or not a page was given, so that no value from an earlier browse is carried
    // over.
    st.session.browse_extra = 0;
}

}  // namespace

// The text comes from the same table in st.tables that run_command dispatches from, so help and
// dispatch cannot differ in their rows.
void print_help(EditorState& st) { say_text(st, help_text(st.tables.commands).c_str()); }

namespace {

// The handlers.

After run_help(EditorState& st, const Command&) {
    print_help(st);
    return After::line_end;
}

// Nothing is closed here: command_loop runs closing_sequence when it gets this result.
After run_quit(EditorState&, const Command&) { return After::quit; }

// The handler ignores the argument; command_loop hands it to reopen_prompt, which may refuse the
// name and leave the present document open.
After run_reopen(EditorState&, const Command&) { return After::reopen; }

After run_save(EditorState& st, const Command&) {
    save_document(st);
    return After::line_end;
}

After run_show(EditorState& st, const Command& command) {
    show_lines(st, command);
    return After::line_end;
}

After run_delete(EditorState& st, const Command& command) {
    delete_or_move(st, command);
    // The recount stands between the change and the report, so that the column printed is the one
    // after the change. Columns count from 0 and are shown from 1.
    recount(st);
    say(st, "\nC%d", st.session.column + 1);
    return After::line_end;
}

After run_page_number(EditorState& st, const Command& command) {
    insert_page_number(st, command);
    recount(st);
    say(st, "P%d-L%d-C%d", st.session.page + 1, st.session.line + 1, st.session.column + 1);
    return After::line_end;
}

After run_layout(EditorState& st, const Command& command) {
    set_layout(st, command);
    return After::line_end;
}

After run_abbreviation(EditorState& st, const Command& command) {
    register_abbreviation(st, command);
    return After::line_end;
}

After run_wrap(EditorState& st, const Command&) {
    if (st.session.wrap_request) {
        wrap_word(st);
        recount(st);
        say(st, "c%d", st.session.column + 1);
    } else {
        // command_loop prints its rejection mark for this flag and then clears it.
        st.session.rejected = true;
    }
    return After::line_end;
}

After run_overflow(EditorState& st, const Command&) {
    check_overflow(st);
    return After::line_end;
}

After run_browse(EditorState& st, const Command& command) {
    browse_step(st, command);
    // While browsing goes on, command_loop skips its line end and the reset of the command code;
    // the step that turns browse_on off gets both.
    return st.session.browse_on ? After::no_line_end : After::line_end;
}

After run_paste(EditorState& st, const Command& command) {
    paste_file(st, command);
    return After::line_end;
}

After run_export(EditorState& st, const Command& command) {
    export_file(st, command);
    return After::line_end;
}

// letter behind '-' (0 for the signs '*', '<', '>', the deletion forms and
// help-only rows), code, accepted, on_decode, run, help
const CommandRow ROWS[] = {
    {'q', 'q', true, nullptr, run_quit, "終了:-q(..)　"},
    {'s', 's', true, nullptr, run_save, "セーブ:-s　"},
    {'h', 'h', true, nullptr, run_help, "ヘルプ:-h\n"},
    {'-', 'h', true, nullptr, nullptr, ""},
    {0, 0, false, nullptr, nullptr, "点字入力:1～6　空白:0　ます変え:'+' '.'\n改行:'/'(++)　"},
    {0, '*', false, nullptr, run_show, "行表示:'*'　ページ:**[x.y]\n改ページ:/+　現在位置表示の抑制:*-\n"},
    {0, 'd', true, nullptr, run_delete,
     "-文字削除:-nn(文字数)　改行削除:-/\n入力位置の移動:-0nn　空白位置:-00nn\n書き戻し:-.nn(+-nnで左右移動)\n"},
    {'p', 'p', true, decode_page_number, run_page_number, "カレントページ行の挿入:-p　空行挿入:-px\n"},
    {'c', 0, false, nullptr, nullptr, "コピー:-c　"},
    {'v', 0, false, nullptr, nullptr, "ペースト:-v　"},
    {'u', 'u', true, nullptr, run_layout, "桁行数:-u3218\n"},
    {'f', 'f', true, nullptr, run_reopen, "ファイル再オープン:-f　"},
    {'n', 'n', true, nullptr, run_abbreviation, "短縮ワード:-n\n"},
    {'j', 'j', true, decode_wrap, run_wrap, "ワードラップ:-j　"},
    {'x', 'x', true, nullptr, run_overflow, "桁あふれのチェック:-x\n"},
    {'r', 'r', true, decode_browse, run_browse, "複数命令://　閲覧モード:-r[nn]でページ指定\n"},
    {0, '<', false, nullptr, run_paste,
     "ファイルから読み込み:'<'FileName.bse[;bnn]\n　テキストファイルから読込み(.txt;-z)\n"},
    {0, '>', false, nullptr, run_export,
     "ファイルへ書き出し:'>'、'>>'で追加　.bse,　.txt\nスイッチはセミコロン、上書き/y、部分指定はbnn\n"},
    {'g', 0, false, decode_foreign, nullptr, ""},
};

}  // namespace

// ROWS has static storage, so the table stays valid for the whole run. The count follows from the
// array, so a new row needs no change here.
CommandTable command_table() { return {ROWS, sizeof ROWS / sizeof ROWS[0]}; }

// The parts are joined with nothing between them, so line breaks must stand in the rows
// themselves: quit, save and help share one line, ended by the help row. A row without help text
// needs "", not a null pointer.
std::string help_text(const CommandTable& table) {
    std::string text;
    for (size_t i = 0; i < table.count; ++i) text += table.rows[i].help;
    return text;
}

After run_command(EditorState& st, const Command& command) {
    // Browse mode takes every line until it ends.
    if (st.session.browse_on) return run_browse(st, command);
    // Two rows carry the code 'h', and the one for '-' has no handler. The handler is called
    // unchecked below, so the lookup must yield the row that has one.
    const CommandRow* row = find_command_code(st.tables.commands, st.session.command_code);
    // An unknown code runs nothing but still ends the line, so that command_loop shows a rejection
    // and resets its state.
    if (!row) return After::line_end;
    return row->run(st, command);
}
