// Start-up: file names, the document name, the data tables, the history
// file and the document loop.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/recovery.h"
#include "state/session_marker.h"
#include "platform/program_dir.h"
#include "platform/signals.h"
#include "render/recount.h"
#include "state/document.h"
#include "app/editor.h"
#include "state/editor_files.h"
#include "state/tables.h"

namespace {

bool build_name(char* dst, const char* dir, const char* name) {
    std::string full = std::string(dir) + name;
    return copy_text(dst, FILE_NAME_SIZE, full.c_str());
}

}  // namespace

bool build_file_names(EditorState& st, const char* program_dir) {
    bool ok = copy_text(st.program_dir, FILE_NAME_SIZE, program_dir);
    ok = build_name(st.cell_table_name, program_dir, "celmap.dat") && ok;
    ok = build_name(st.history_name, program_dir, "kiv32.log") && ok;
    ok = build_name(st.scratch_name, program_dir, "kiv001.tmp") && ok;
    ok = build_name(st.abbreviation_scratch_name, program_dir, "kiv003.tmp") && ok;
    ok = build_name(st.work_name, program_dir, "kiv000.kvw") && ok;
    ok = build_name(st.marker_name, program_dir, "kiv000.mrk") && ok;
    ok = build_name(st.substitution_name, program_dir, "zen2zen.dat") && ok;
    ok = build_name(st.import_name, program_dir, "zen2num.dat") && ok;
    ok = build_name(st.abbreviation_table_name, program_dir, "num2num.dat") && ok;
    return ok;
}

void set_document_name(EditorState& st, const char* name) {
    st.document_name_too_long = !copy_text(st.document_name, FILE_NAME_SIZE, name);
}

void settle_document_name(EditorState& st, int argc, char** argv) {
    if (argc < 2) {
        std::string name = std::string(st.program_dir) + "kiv.bse";
        set_document_name(st, name.c_str());
    } else if (std::strcmp(argv[1], ".") == 0) {
        history_io(st, 'r');
    } else {
        set_document_name(st, argv[1]);
    }
}

void history_io(EditorState& st, char mode) {
    if (mode == 'r') {
        TextStream* f = st.streams.open(st.history_name, "r");
        if (!f) return;
        // Read more than a name can hold, so that a longer name is seen as
        // such instead of being cut into another name.
        char buf[4 * FILE_NAME_SIZE] = {};
        if (f->gets(buf, sizeof buf)) {
            char* nl = std::strchr(buf, '\n');
            if (nl) *nl = '\0';
            if (std::strlen(buf) + 1 >= sizeof buf) {
                st.document_name_too_long = true;
                st.document_name[0] = '\0';
            } else {
                set_document_name(st, buf);
            }
        }
        st.streams.close(f);
        return;
    }
    TextStream* f = st.streams.open(st.history_name, "w");
    if (!f) return;
    f->puts(st.document_name);
    st.streams.close(f);
}

bool open_tables(EditorState& st) {
    st.cell_table = st.streams.open(st.cell_table_name, "r");
    if (!st.cell_table) return false;
    st.substitution_table = st.streams.open(st.substitution_name, "r");
    st.import_table = st.streams.open(st.import_name, "r");
    load_tables(st);
    return true;
}

int open_document(EditorState& st) {
    st.command_code = COMMAND_FIRST_PROMPT;
    if (st.document_name_too_long || st.document_name[0] == '\0') return 1;
    // The editor's own files and anything but a regular file are never
    // opened as a document: they would be emptied, or read without end.
    const char* unusable = unusable_file_reason(st, st.document_name);
    if (unusable[0] != '\0') {
        report_error(st, st.document_name, unusable);
        return 1;
    }
    if (!lock_document(st)) return 1;
    st.document = st.streams.open(st.document_name, "r+");
    if (!st.document) {
        // Only a document that does not exist is created: an existing file
        // that cannot be read and written is never emptied.
        struct stat sb;
        if (::stat(st.document_name, &sb) == 0 || errno != ENOENT) return 1;
        st.document = st.streams.open(st.document_name, "w+");
        if (!st.document) return 1;
    }
    // Unsaved work of a cut-off session on this document is kept as it is.
    int resumed = open_cut_off_work(st);
    if (resumed < 0) return 1;
    if (!resumed) st.work = st.streams.open(st.work_name, "w+");
    if (!st.work) return 1;
    // A work file that is not the whole document must never be saved over
    // it: the editor ends before any command can run.
    if (!resumed && !copy_stream(st, st.document, st.work)) {
        int error = st.work->error() ? st.work->error() : st.document->error();
        report_error(st, st.work_name, "文書を作業ファイルに写せませんでした", error ? error : EIO);
        return 1;
    }
    if (!resumed && st.document->saw_nul()) {
        report_error(st, st.document_name, "NUL を含むため点字文書として開けません");
        return 1;
    }
    if (check_header(st) != 0) return 1;
    recount(st);
    say(st, "Filename ");
    say_name(st, st.document_name);
    say(st, "\n");
    say(st, "桁行数 %04d ", st.layout_code);
    say(st, "P%d-L%d-C%d ", st.page + 1, st.line + 1, st.column + 1);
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

namespace {

const char USAGE[] =
    "使い方: kiv [文書名 | .]\n"
    "  文書名なし  プログラムのディレクトリの kiv.bse を編集します.\n"
    "  .           前回編集した文書 (kiv32.log に記録) を編集します.\n"
    "  --help      この説明を表示します.\n"
    "  --version   版を表示します.\n"
    "編集中は -h か -- で命令の一覧を表示します. 終了は -q です.\n"
    "\n"
    "環境変数:\n"
    "  KIV_ENCODING  端末の文字コード: cp932 か utf-8. 未設定なら自動\n"
    "                (端末で UTF-8 のロケールなら utf-8, それ以外は cp932).\n"
    "  KIV_HOME      作業ファイル kiv000.kvw, 一時ファイル, kiv32.log,\n"
    "                num2num.dat, 既定の文書 kiv.bse を置くディレクトリ.\n"
    "                点字表 celmap.dat, zen2zen.dat, zen2num.dat もここから\n"
    "                読み, ここに無ければプログラムのディレクトリから読みます.\n"
    "未設定ならすべてプログラムのディレクトリに置きます.\n";

// The directory that holds the editor's files: KIV_HOME when it is set,
// else the program directory.  Ends in '/'.
std::string home_directory(const std::string& program_dir) {
    const char* home = std::getenv("KIV_HOME");
    if (!home || !*home) return program_dir;
    std::string dir = home;
    if (dir.back() != '/') dir += '/';
    return dir;
}

// A data table missing from the home directory is read from the program
// directory.
void fall_back_to_program_dir(char* name, const std::string& program_dir, const char* table) {
    struct stat sb;
    if (::stat(name, &sb) == 0) return;
    std::string other = program_dir + table;
    if (::stat(other.c_str(), &sb) == 0) copy_text(name, FILE_NAME_SIZE, other.c_str());
}

}  // namespace

int run_editor(EditorState& st, int argc, char** argv) {
    // A write past a file-size limit fails like one on a full disk, and is
    // handled as such, instead of killing the editor.
    if (std::signal(SIGXFSZ, SIG_IGN) == SIG_ERR) return 1;
    if (!install_signal_handlers()) return 1;
    st.console.encoding = choose_console_encoding();
    st.utf8_text_files = utf8_requested();
    return run_editor_in(st, program_directory(), argc, argv);
}

int run_editor_in(EditorState& st, const std::string& program_dir, int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "--help") == 0) {
        say(st, "%s", USAGE);
        flush_all(st);
        return 0;
    }
    if (argc >= 2 && std::strcmp(argv[1], "--version") == 0) {
        say(st, "kiv %s\n", KIV_VERSION);
        flush_all(st);
        return 0;
    }
    std::string dir = home_directory(program_dir);
    if (!build_file_names(st, dir.c_str())) {
        say(st, "KIV_HOMEのディレクトリ名が長すぎます.\n");
        flush_all(st);
        return 1;
    }
    if (dir != program_dir) {
        fall_back_to_program_dir(st.cell_table_name, program_dir, "celmap.dat");
        fall_back_to_program_dir(st.substitution_name, program_dir, "zen2zen.dat");
        fall_back_to_program_dir(st.import_name, program_dir, "zen2num.dat");
    }
    settle_document_name(st, argc, argv);
    if (!open_tables(st)) return 1;
    if (!lock_work_file(st) || !look_for_cut_off_work(st)) {
        flush_all(st);
        return 1;
    }
    int status = open_document(st);
    if (status != 0) {
        flush_all(st);
        return status;
    }
    return command_loop(st);
}
