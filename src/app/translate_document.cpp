// The translation on the command line: "kiv --translate" writes braille for
// each line of text on standard output; with "-o OUT.bse" it writes a new
// braille document instead, laid out for the page.
#include "app/translate_document.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/editor.h"
#include "exchange/exchange.h"
#include "platform/replace_file.h"
#include "state/editor_files.h"
#include "state/editor_state.h"
#include "translate/line_layout.h"
#include "translate/translate.h"

namespace {

bool read_whole(const std::string& name, std::string& bytes) {
    FILE* f = std::fopen(name.c_str(), "rb");
    if (!f) return false;
    char block[1 << 16];
    size_t n;
    while ((n = std::fread(block, 1, sizeof block, f)) > 0) bytes.append(block, n);
    bool ok = !std::ferror(f);
    return std::fclose(f) == 0 && ok;
}

struct DocumentRequest {
    std::string output, input;
    int layout = 3218;
    bool force = false;
};

int write_document(EditorState& st, const DocumentRequest& request) {
    // The work file or the session marker written over would be taken for
    // the editor's own work at its next start.
    if (is_editor_file(st, request.output.c_str())) {
        report_error(st, request.output.c_str(), "kivが使うファイルです");
        return 1;
    }
    struct stat sb;
    if (!request.force && ::lstat(request.output.c_str(), &sb) == 0) {
        report_error(st, request.output.c_str(), "既に存在します (上書きは --force)");
        return 1;
    }
    std::string text;
    if (!read_whole(request.input, text)) {
        report_error(st, request.input.c_str(), "読み込めません", errno);
        return 1;
    }
    std::string error;
    std::unique_ptr<translate::Translator> translator = translate::Translator::open(translate::Options(), &error);
    if (!translator) {
        report_error(st, nullptr, ("点訳できません: " + utf8_to_cp932(error)).c_str());
        return 1;
    }
    add_word_list(st, *translator);  // bad entries are reported; the good ones apply
    if (!looks_like_utf8(text)) text = cp932_to_utf8(text);
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);

    const int columns = request.layout / 100, lines_per_page = request.layout % 100;
    std::string body;
    long lines = 0, number = 0;
    size_t pos = 0;
    std::string_view line;
    while (translate::next_line(text, pos, line)) {
        ++number;
        translate::Line cells = translator->translate_line(line);
        for (const auto& cut : translate::lay_out(cells, columns)) {
            body += translate::to_braille_ascii(cut) + "\r\n";
            ++lines;
        }
        for (const translate::Guess& g : cells.guesses) {
            std::string guess = std::to_string(number) + "\t" + g.word + "\t" + g.reading + "\n";
            console_write_error(st.console, guess);
        }
    }
    long pages = (lines + lines_per_page - 1) / lines_per_page;
    if (pages < 1) pages = 1;
    if (pages > 9999) pages = 9999;
    char header[32];
    std::snprintf(header, sizeof header, "%04ld%04d\r\n", pages, request.layout);
    std::string document = std::string(504, ' ') + header + body;
    if (!replace_file_content(request.output, document)) {
        report_error(st, request.output.c_str(), "書き込めませんでした", errno);
        return 1;
    }
    return 0;
}

}  // namespace

int translate_main(int argc, char** argv, const std::string& program_dir) {
    EditorState st;
    st.console.encoding = choose_console_encoding();
    // The word list lies in the editor's home, as the editor finds it;
    // nothing is made for it.
    std::string home = editor_home(st, program_dir, false);
    if (home.empty() || !build_file_names(st, home.c_str())) st.program_dir[0] = '\0';
    // argv[1] is "--translate".  "-o" asks for a document; anything else
    // goes to the line-by-line translation.
    DocumentRequest request;
    bool document = false;
    std::vector<char*> rest;
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        if ((a == "-o" || a == "--layout") && i + 1 >= argc) {
            report_error(st, argv[i], "の後に値がありません (使い方は kiv --help)");
            return 2;
        }
        if (a == "-o") {
            document = true;
            request.output = argv[++i];
        } else if (a == "--layout") {
            std::string value = argv[++i];
            int code = value.size() == 4 && value.find_first_not_of("0123456789") == std::string::npos
                           ? std::atoi(value.c_str())
                           : 0;
            if (code / 100 < 10 || code % 100 < 10) {
                report_error(st, value.c_str(), "桁行数は1010以上9999以下の4桁です");
                return 2;
            }
            request.layout = code;
        } else if (a == "--force") {
            request.force = true;
        } else {
            rest.push_back(argv[i]);
        }
    }
    if (!document) {
        if (request.force || request.layout != 3218) {
            report_error(st, nullptr, "--layout と --force は -o と使います (使い方は kiv --help)");
            return 2;
        }
        std::string list_name, entries;
        std::vector<std::pair<std::string, std::string>> extra;
        if (read_word_list(st, list_name, entries)) extra.emplace_back(list_name, entries);
        return translate::translate_command(static_cast<int>(rest.size()), rest.data(), extra);
    }
    if (rest.size() != 1 || rest[0][0] == '-') {
        report_error(st, nullptr, "-o には読み込むファイルを一つ指定します (使い方は kiv --help)");
        return 2;
    }
    request.input = rest[0];
    return write_document(st, request);
}
