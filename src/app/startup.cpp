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

#include "app/command_table.h"
#include "app/editor.h"
#include "app/recovery.h"
#include "platform/program_dir.h"
#include "platform/replace_file.h"
#include "platform/signals.h"
#include "render/recount.h"
#include "state/document.h"
#include "state/editor_files.h"
#include "state/session_marker.h"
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

void settle_document_name(EditorState& st, const char* argument) {
    if (!argument) {
        std::string name = std::string(st.program_dir) + "kiv.bse";
        set_document_name(st, name.c_str());
    } else if (std::strcmp(argument, ".") == 0) {
        history_io(st, 'r');
    } else {
        set_document_name(st, argument);
    }
}

namespace {

// The document's name as the history file keeps it: absolute, so that
// "kiv ." finds the document from any directory; as it is when it is
// absolute already or its absolute form would not fit a name.
std::string absolute_name(const char* name) {
    if (name[0] == '/') return name;
    char cwd[FILE_NAME_SIZE * 4];
    if (!::getcwd(cwd, sizeof cwd)) return name;
    std::string full = std::string(cwd) + (std::strcmp(cwd, "/") == 0 ? "" : "/") + name;
    return full.size() < FILE_NAME_SIZE ? full : std::string(name);
}

}  // namespace

void history_io(EditorState& st, char mode) {
    if (mode == 'r') {
        TextStream* f = st.streams.open(st.history_name, "r", true);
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
    // A name with a line end would be read back as another name: the
    // history keeps the one before.
    if (st.document_name[0] == '\0' || std::strchr(st.document_name, '\n')) return;
    if (!replace_own_file(st.history_name, absolute_name(st.document_name)))
        report_error(st, st.history_name, "書き込めませんでした", errno);
}

bool open_tables(EditorState& st) {
    st.cell_table = st.streams.open(st.cell_table_name, "r");
    if (!st.cell_table) return false;
    st.substitution_table = st.streams.open(st.substitution_name, "r");
    st.import_table = st.streams.open(st.import_name, "r");
    load_tables(st);
    return true;
}

namespace {

int open_locked_document(EditorState& st);

// After a file that is no braille document: how to make one of a text.
// The braille document is named as the text with ".bse" for its
// extension; a name that already ends so gets no advice.
void report_translation_hint(EditorState& st) {
    std::string text = st.document_name;
    size_t slash = text.rfind('/');
    size_t dot = text.rfind('.');
    std::string stem = dot != std::string::npos && dot > (slash == std::string::npos ? 0 : slash + 1)
                           ? text.substr(0, dot)
                           : text;
    if (text.size() >= 4 && text.compare(text.size() - 4, 4, ".bse") == 0) return;
    // The names are the file system's bytes, and are written as they are.
    std::string command = "kiv --translate -o " + stem + ".bse " + text;
    console_write_error(st.console,
                        "kiv: " + error_text(st.console, "テキストを点訳して点字文書にするには: ") + command + "\n");
}

// Opens the document, or creates it when it does not exist.  False, with
// a message, when it can be neither.
bool open_or_create_document(EditorState& st) {
    for (;;) {
        st.document = st.streams.open(st.document_name, "r+");
        struct stat sb;
        if (st.document && (::fstat(st.document->fd(), &sb) != 0 || !S_ISREG(sb.st_mode))) {
            // Put in the name's place after it was looked at.
            st.streams.close(st.document);
            report_error(st, st.document_name, "通常のファイルではありません");
            return false;
        }
        if (st.document) return true;
        // Only a document that does not exist is created: an existing file
        // that cannot be read and written is never emptied.
        int error = errno;
        if (::stat(st.document_name, &sb) == 0 || errno != ENOENT) {
            report_error(st, st.document_name, "開けません", error);
            return false;
        }
        st.document = st.streams.open(st.document_name, "w+x");
        if (st.document) return true;
        // Made meanwhile by another: that one is opened.
        if (errno == EEXIST) continue;
        report_error(st, st.document_name, "開けません", errno);
        return false;
    }
}

}  // namespace

int open_document(EditorState& st) {
    int status = open_locked_document(st);
    // A document that could not be opened keeps no lock file beside it.
    if (status != 0) unlock_document(st);
    return status;
}

namespace {

int open_locked_document(EditorState& st) {
    st.command_code = COMMAND_FIRST_PROMPT;
    if (st.document_name_too_long) {
        report_error(st, nullptr, "文書の名前が長すぎます");
        return 1;
    }
    if (st.document_name[0] == '\0') {
        report_error(st, st.history_name, "前回の文書の名前がありません");
        return 1;
    }
    // The editor's own files and anything but a regular file are never
    // opened as a document: they would be emptied, or read without end.
    const char* unusable = unusable_file_reason(st, st.document_name);
    if (unusable[0] != '\0') {
        report_error(st, st.document_name, unusable);
        return 1;
    }
    st.document_seen = FileState();
    st.overwrite_asked = false;
    for (int tries = 0;; ++tries) {
        if (!open_or_create_document(st)) return 1;
        int locked = lock_document(st);
        if (locked < 0) return 1;
        if (locked == 0 || tries == 10) break;
        st.streams.close(st.document);
    }
    // Temporary files beside the document that an editor killed while it
    // wrote them left behind.
    remove_stale_temporaries_beside(resolve_path(st.document_name));
    // Unsaved work of a cut-off session on this document is kept as it is.
    int resumed = open_cut_off_work(st);
    if (resumed < 0) return 1;
    if (!resumed) st.work = st.streams.open(st.work_name, "w+", true);
    if (!st.work) {
        report_error(st, st.work_name, "作業ファイルを作れません", errno);
        return 1;
    }
    // A work file that is not the whole document must never be saved over
    // it: the editor ends before any command can run.
    // A big document takes a while: a signal that ends the editor ends it
    // there too.
    if (!resumed && !copy_stream(st, st.document, st.work, true)) {
        if (int status = end_on_signal(st)) return status;
        int error = st.work->error() ? st.work->error() : st.document->error();
        report_error(st, st.work_name, "文書を作業ファイルに写せませんでした", error ? error : EIO);
        return 1;
    }
    if (!resumed && st.document->saw_nul()) {
        report_error(st, st.document_name, "NUL を含むため点字文書として開けません");
        return 1;
    }
    if (check_header(st) != 0) {
        report_error(st, st.document_name, "点字文書の見出し行ではありません");
        report_translation_hint(st);
        return 1;
    }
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

}  // namespace

namespace {

const char USAGE[] =
    "使い方: kiv [オプション] [文書名 | .]\n"
    "  文書名なし  ホームディレクトリ (下記) の kiv.bse を編集します.\n"
    "  .           前回編集した文書 (kiv32.log に絶対パスで記録) を編集します.\n"
    "  -h, --help  この説明を表示します.\n"
    "  --version   版を表示します.\n"
    "  --          オプションの終わり: 次の引数は '-' で始まっても文書名です.\n"
    "編集中は -h か -- で命令の一覧を表示します. 終了は -q です.\n"
    "\n"
    "ファイルの置き場所 (ホームディレクトリ):\n"
    "  作業ファイル kiv000.kvw, 一時ファイル kiv001.tmp kiv003.tmp, kiv32.log,\n"
    "  短縮ワード num2num.dat, 既定の文書 kiv.bse は次の順に決まる場所に置きます.\n"
    "  1. 環境変数 KIV_HOME のディレクトリ (存在しなければ起動しません).\n"
    "  2. プログラムのディレクトリ: 作ったままの kiv (横に kiv-build-tree がある) で,\n"
    "     書き込めるとき. インストールした kiv はこのディレクトリに書きません.\n"
    "  3. ${XDG_STATE_HOME:-$HOME/.local/state}/kiv (無ければ作ります).\n"
    "  ほかの利用者のものか, ほかの利用者が書き込めるディレクトリはホームに使いません:\n"
    "  1. と 3. では起動せず, 2. は飛ばします.\n"
    "  点字表 celmap.dat, zen2zen.dat, zen2num.dat はホームにあればそこから,\n"
    "  無ければプログラムのディレクトリから読みます.\n"
    "\n"
    "環境変数:\n"
    "  KIV_ENCODING  端末の文字コード: cp932 か utf-8. 未設定なら自動\n"
    "                (端末で UTF-8 のロケールなら utf-8, それ以外は cp932).\n"
    "                utf-8 のときテキスト形式の書き出しは UTF-8, 改行 LF です.\n"
    "  KIV_HOME      ホームディレクトリ (上記).\n"
    "\n"
    "点訳 (漢字かな交じり文から点字へ):\n"
    "  kiv --translate [--unicode] [--explain] [ファイル ...]\n"
    "                1行ごとに点字 (BSE の文字, --unicode なら Unicode 点字) を標準出力へ.\n"
    "                --explain なら各行のあとに点訳の過程 (語, 解析結果, 規則) も.\n"
    "                読みを推定した語は標準エラーへ (行番号, ファイルが複数なら ファイル:行番号).\n"
    "  kiv --translate -o 出力.bse [--layout 3218] [--force] ファイル\n"
    "                行の桁数に割り付けた点字文書を書きます. 既存のファイルは --force で上書き.\n"
    "  words.txt     自分の単語帳 (UTF-8): ${XDG_CONFIG_HOME:-$HOME/.config}/kiv/words.txt,\n"
    "                それが無ければホームの words.txt. 1行に「書き表し<タブ>読み」,\n"
    "                読みは分かち書きの空白入り (例: 点字図書館<タブ>テンジ トショカン),\n"
    "                # 以降は注釈. 辞書と同梱の例外表より優先し, 長い書き表しから当てます.\n"
    "\n"
    "編集中のスイッチ: <文書.txt;k 点訳して読み込み, <点字.txt;u Unicode 点字の読み込み,\n"
    "  >出力.txt;u Unicode 点字で書き出し, >出力.brf 点字印刷用の BRF で書き出し.\n";

// Makes the directory and its missing parents, each with mode 0700.
bool make_directories(const std::string& dir) {
    struct stat sb;
    if (::stat(dir.c_str(), &sb) == 0) {
        if (S_ISDIR(sb.st_mode)) return true;
        errno = ENOTDIR;
        return false;
    }
    size_t slash = dir.find_last_of('/', dir.size() > 1 ? dir.size() - 2 : 0);
    if (slash != std::string::npos && slash > 0 && !make_directories(dir.substr(0, slash))) return false;
    return ::mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST;
}

// A data table missing from the home directory is read from the program
// directory.
void fall_back_to_program_dir(char* name, const std::string& program_dir, const char* table) {
    struct stat sb;
    if (::stat(name, &sb) == 0) return;
    std::string other = program_dir + table;
    if (::stat(other.c_str(), &sb) == 0) copy_text(name, FILE_NAME_SIZE, other.c_str());
}

// What the command line asks for.
struct Arguments {
    bool help = false, version = false;
    const char* document = nullptr;  // nullptr: the default document
    const char* refused = nullptr;   // an option that is not known
};

Arguments read_arguments(int argc, char** argv) {
    Arguments a;
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (options && arg[0] == '-') {
            if (std::strcmp(arg, "--") == 0) {
                options = false;
            } else if (std::strcmp(arg, "-h") == 0 || std::strcmp(arg, "--help") == 0) {
                a.help = true;
            } else if (std::strcmp(arg, "--version") == 0) {
                a.version = true;
            } else if (!a.refused) {
                a.refused = arg;
            }
            continue;
        }
        // The first name is the document; the editor edits one at a time.
        if (!a.document) a.document = arg;
    }
    return a;
}

// Prints text of the editor's own for the user to read in a pager or a
// file: in the locale's encoding.
void say_in_locale(EditorState& st, const char* text) {
    ConsoleEncoding editing = st.console.encoding;
    st.console.encoding = choose_help_encoding();
    say(st, "%s", text);
    st.console.encoding = editing;
    flush_all(st);
}

// A home that another user owns or may write could be made to hold links
// from the editor's file names to any file of the user's: only a directory
// of the user's own that no one else may write is used.
bool private_directory(const std::string& dir) {
    struct stat sb;
    return ::stat(dir.c_str(), &sb) == 0 && S_ISDIR(sb.st_mode) && sb.st_uid == ::geteuid() &&
           (sb.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

const char UNSAFE_HOME[] = "ほかの利用者のものか, ほかの利用者が書き込めるため, ホームディレクトリに使えません";

}  // namespace

const char BUILD_TREE_MARK[] = "kiv-build-tree";

bool settle_console(EditorState& st) {
    st.console.encoding = choose_console_encoding();
    st.console.error_encoding = choose_error_encoding();
    if (const char* setting = unknown_encoding_setting()) {
        std::string what = std::string("KIV_ENCODING=") + setting;
        report_error(st, what.c_str(), "知らない文字コードです (cp932 か utf-8 を指定します)");
        return false;
    }
    return true;
}

std::string editor_home(EditorState& st, const std::string& program_dir, bool make) {
    const char* home = std::getenv("KIV_HOME");
    if (home && *home) {
        std::string dir = home;
        struct stat sb;
        if (::stat(dir.c_str(), &sb) != 0 || !S_ISDIR(sb.st_mode)) {
            if (make) report_error(st, home, "KIV_HOME のディレクトリを使えません", errno ? errno : ENOTDIR);
            return std::string();
        }
        if (!private_directory(dir)) {
            if (make) report_error(st, home, UNSAFE_HOME);
            return std::string();
        }
        if (dir.back() != '/') dir += '/';
        return dir;
    }
    struct stat mark;
    if (::stat((program_dir + BUILD_TREE_MARK).c_str(), &mark) == 0 && S_ISREG(mark.st_mode) &&
        ::access(program_dir.c_str(), W_OK) == 0 && private_directory(program_dir))
        return program_dir;
    auto trimmed = [](std::string dir) {
        while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
        return dir;
    };
    const char* state = std::getenv("XDG_STATE_HOME");
    const char* user_home = std::getenv("HOME");
    std::string base;
    if (state && state[0] == '/') {
        base = trimmed(state);
    } else if (user_home && user_home[0] == '/') {
        base = trimmed(user_home) + "/.local/state";
    } else {
        if (make) report_error(st, nullptr, "HOME が設定されていないため作業ファイルの置き場所がありません");
        return std::string();
    }
    std::string dir = base + "/kiv";
    if (make && !make_directories(dir)) {
        report_error(st, dir.c_str(), "作れません", errno);
        return std::string();
    }
    if (make && !private_directory(dir)) {
        report_error(st, dir.c_str(), UNSAFE_HOME);
        return std::string();
    }
    return dir + "/";
}

int run_editor(EditorState& st, int argc, char** argv) {
    // A write past a file-size limit fails like one on a full disk, and is
    // handled as such, instead of killing the editor.
    if (std::signal(SIGXFSZ, SIG_IGN) == SIG_ERR) return 1;
    if (!install_signal_handlers()) return 1;
    if (!settle_console(st)) return 2;
    return run_editor_in(st, program_directory(), argc, argv);
}

int run_editor_in(EditorState& st, const std::string& program_dir, int argc, char** argv) {
    st.commands = command_table();
    // Text files are written in the console's encoding.
    st.utf8_text_files = st.console.encoding == ConsoleEncoding::utf8;
    Arguments args = read_arguments(argc, argv);
    if (args.refused) {
        report_error(st, args.refused, "不明なオプションです (使い方は kiv --help)");
        return 2;
    }
    if (args.help) {
        say_in_locale(st, USAGE);
        return 0;
    }
    if (args.version) {
        say_in_locale(st, (std::string("kiv ") + KIV_VERSION + "\n").c_str());
        return 0;
    }
    std::string dir = editor_home(st, program_dir, true);
    if (dir.empty()) return 1;
    if (!build_file_names(st, dir.c_str())) {
        report_error(st, dir.c_str(), "ディレクトリ名が長すぎます");
        return 1;
    }
    if (dir != program_dir) {
        fall_back_to_program_dir(st.cell_table_name, program_dir, "celmap.dat");
        fall_back_to_program_dir(st.substitution_name, program_dir, "zen2zen.dat");
        fall_back_to_program_dir(st.import_name, program_dir, "zen2num.dat");
    }
    settle_document_name(st, args.document);
    if (args.document && std::strcmp(args.document, ".") == 0 && st.document_name[0] == '\0' &&
        !st.document_name_too_long) {
        struct stat sb;
        int error = ::stat(st.history_name, &sb) == 0 ? 0 : errno;
        report_error(st, st.history_name, "前回の文書がわかりません", error);
        return 1;
    }
    if (!open_tables(st)) {
        report_error(st, st.cell_table_name, "点字表を開けません", errno);
        return 1;
    }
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
