// The command line: the options, the usage and the version, and the
// console's encodings.
#include <cstring>
#include <string>

#include "app/editor.h"
#include "app/startup.h"

namespace {

// The three places for the home directory are described in the order in which editor_home tries
// them, and the data tables as fall_back_to_program_dir finds them: a change there has to be
// repeated in this text.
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

}  // namespace

// Only sorts the arguments and leaves acting on them to the caller. For "-h a.bse b.bse" it sets
// help and takes a.bse as the document; the second name is dropped.
Arguments read_arguments(int argc, char** argv) {
    Arguments a;
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        // A lone "-" also comes in here and is refused as an unknown option. An empty argument
        // does not: it counts as a name.
        if (options && arg[0] == '-') {
            if (std::strcmp(arg, "--") == 0) {
                // From here on "--help", or even a second "--", is a name. The first "--" itself
                // is never one.
                options = false;
            } else if (std::strcmp(arg, "-h") == 0 || std::strcmp(arg, "--help") == 0) {
                a.help = true;
            } else if (std::strcmp(arg, "--version") == 0) {
                a.version = true;
            } else if (!a.refused) {
                // The first unknown option is kept for the caller and the scan goes on, so a later
                // --help or --version is still seen.
                a.refused = arg;
            }
            // Keeps an option, known or refused, from being taken as the document below.
            continue;
        }
        // The first name is the document; the editor edits one at a time.
        if (!a.document) a.document = arg;
    }
    return a;
}

namespace {

// Prints text of the editor's own for the user to read in a pager or a
// file: in the locale's encoding.
void say_in_locale(EditorState& st, const char* text) {
    // The encoding chosen for editing is put aside and restored after the text, because whatever
    // the editor prints later depends on it.
    ConsoleEncoding editing = st.console.encoding;
    st.console.encoding = choose_help_encoding();
    say_text(st, text);
    st.console.encoding = editing;
    flush_all(st);
}

}  // namespace

// USAGE is fixed text, unlike the list of editing commands, which print_help builds from the
// command table.
void print_usage(EditorState& st) { say_in_locale(st, USAGE); }

// The joined string is a temporary that lives until the call returns, so the pointer is valid for
// as long as the text is being printed.
void print_version(EditorState& st) { say_in_locale(st, (std::string("kiv ") + KIV_VERSION + "\n").c_str()); }

bool settle_console(EditorState& st) {
    // Both encodings are chosen before the setting is checked, because the report of an unknown
    // setting is itself printed and needs an encoding by then.
    st.console.encoding = choose_console_encoding();
    st.console.error_encoding = choose_error_encoding();
    if (const char* setting = unknown_encoding_setting()) {
        // The message shows the variable with its value, for example "KIV_ENCODING=abc", so that
        // the user sees which setting to correct.
        std::string what = std::string("KIV_ENCODING=") + setting;
        report_error(st, what.c_str(), "知らない文字コードです (cp932 か utf-8 を指定します)");
        return false;
    }
    return true;
}
