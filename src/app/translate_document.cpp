// The translation on the command line: "kiv --translate" writes braille for
// each line of text on standard output (with "--explain", each followed by
// the translator's trace of it); with "-o OUT.bse" it writes a new braille
// document instead, laid out for the page.
#include "app/translate_document.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/editor.h"
#include "exchange/exchange.h"
#include "platform/replace_file.h"
#include "platform/text_encoding.h"
#include "state/editor_files.h"
#include "state/editor_state.h"
#include "translate/line_layout.h"
#include "translate/translate.h"

namespace {

const char USAGE_HINT[] = " (使い方は kiv --help)";

// Reads a named input whole: "-" is standard input.
bool read_whole(const std::string& name, std::string& bytes) {
    int fd = name == "-" ? 0 : ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char block[1 << 16];
    ssize_t n;
    for (;;) {
        n = ::read(fd, block, sizeof block);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        bytes.append(block, static_cast<size_t>(n));
    }
    int error = errno;
    if (fd != 0 && ::close(fd) != 0 && n == 0) return false;
    errno = error;
    return n == 0;
}

// Reports a failure of an input: a file by its name, as it was given;
// standard input ("-") in words.
void report_input(EditorState& st, const std::string& name, const std::string& what, int error = 0) {
    if (name == "-") {
        report_error(st, nullptr, ("標準入力: " + what).c_str(), error);
    } else {
        report_error(st, name.c_str(), what.c_str(), error);
    }
}

// An input as UTF-8 text, its byte order mark and broken sequences left
// out (and reported); false, reported, when it cannot be read or is no
// text.
bool read_text(EditorState& st, const std::string& name, std::string& text) {
    std::string bytes;
    if (!read_whole(name, bytes)) {
        report_input(st, name, "読み込めません", errno);
        return false;
    }
    TextVerdict verdict = check_text(bytes);
    if (verdict.kind == TextKind::refused) {
        report_input(st, name, verdict.reason);
        return false;
    }
    if (verdict.broken > 0) report_input(st, name, broken_text_report(verdict));
    text = drop_broken_utf8(verdict.kind == TextKind::utf8 ? bytes : cp932_to_utf8(bytes));
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
    return true;
}

// The translator with the transcriber's word list; nullptr, reported, when
// there is none.
std::unique_ptr<translate::Translator> open_translator(EditorState& st) {
    std::string error;
    std::unique_ptr<translate::Translator> translator = translate::Translator::open(translate::Options(), &error);
    if (!translator) {
        report_error(st, nullptr, ("点訳できません: " + within_cp932(error)).c_str());
        return nullptr;
    }
    add_word_list(st, *translator);  // bad entries are reported; the good ones apply
    return translator;
}

// Lists the guessed readings of a line on standard error: "LINE", or
// "FILE:LINE" when `file` is given, the word and its reading.
void report_guesses(EditorState& st, const translate::Line& cells, const std::string& file, long line) {
    for (const translate::Guess& g : cells.guesses) {
        std::string where = file.empty() ? std::to_string(line) : file + ":" + std::to_string(line);
        std::string reading = g.reading.empty() ? error_text_from_utf8(st.console, "(読みなし)")
                                                : error_text_from_utf8(st.console, g.reading);
        console_write_error(st.console,
                            where + "\t" + error_text_from_utf8(st.console, g.word) + "\t" + reading + "\n");
    }
}

struct Request {
    std::vector<std::string> inputs;
    std::string output;  // empty: line by line to standard output
    int layout = 3218;
    bool layout_given = false, force = false, unicode = false;
    bool explain = false;  // the translator's trace after each line
};

int write_document(EditorState& st, const Request& request) {
    // The work file or the session marker written over would be taken for
    // the editor's own work at its next start.
    if (is_editor_file(st, request.output.c_str())) {
        report_error(st, request.output.c_str(), "kivが使うファイルです");
        return 1;
    }
    const std::string& input = request.inputs[0];
    struct stat sb;
    if (!request.force && ::lstat(request.output.c_str(), &sb) == 0) {
        report_error(st, request.output.c_str(), "既に存在します (上書きは --force)");
        return 1;
    }
    std::string text;
    if (!read_text(st, input, text)) return 1;
    std::unique_ptr<translate::Translator> translator = open_translator(st);
    if (!translator) return 1;

    const int columns = request.layout / 100, lines_per_page = request.layout % 100;
    std::string body;
    long lines = 0, number = 0;
    size_t pos = 0;
    std::string_view line;
    while (translate::next_line(text, pos, line)) {
        translate::Line cells = translator->translate_line(line);
        for (const auto& cut : translate::lay_out(cells, columns)) {
            body += translate::to_braille_ascii(cut) + "\r\n";
            ++lines;
        }
        report_guesses(st, cells, std::string(), ++number);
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

// One line of braille for each line of text, file after file; a file that
// cannot be read or is no text is reported and the others go on (status
// 1).  With several files the guesses name their file, and each file's
// lines are counted from 1.
int write_lines(EditorState& st, const Request& request) {
    std::unique_ptr<translate::Translator> translator = open_translator(st);
    if (!translator) return 1;
    int status = 0;
    std::string out;
    auto flush_out = [&out]() {
        bool ok = std::fwrite(out.data(), 1, out.size(), stdout) == out.size() && std::fflush(stdout) == 0;
        out.clear();
        return ok;
    };
    for (const std::string& name : request.inputs) {
        std::string text;
        if (!read_text(st, name, text)) {
            status = 1;
            continue;
        }
        std::string file = request.inputs.size() > 1 ? name : std::string();
        long number = 0;
        size_t pos = 0;
        std::string_view line;
        while (translate::next_line(text, pos, line)) {
            translate::Line cells = translator->translate_line(line);
            out += request.unicode ? translate::to_unicode_braille(cells.cells)
                                   : translate::to_braille_ascii(cells.cells);
            out += '\n';
            if (request.explain) out += error_text_from_utf8(st.console, translator->explain(line));
            // The braille goes out before the guesses of its line.
            if (!cells.guesses.empty() || out.size() >= (1u << 16)) {
                if (!flush_out()) {
                    report_error(st, nullptr, "標準出力に書き込めません", errno);
                    return 1;
                }
            }
            report_guesses(st, cells, file, ++number);
        }
    }
    if (!flush_out()) {
        report_error(st, nullptr, "標準出力に書き込めません", errno);
        return 1;
    }
    return status;
}

// Reads the command line after "--translate"; false, reported, for a
// request that cannot be carried out as asked (status 2).
bool read_request(EditorState& st, int argc, char** argv, Request& request) {
    bool options = true, document = false;
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        if (!options || a == "-" || a.empty() || a[0] != '-') {
            request.inputs.push_back(a);
        } else if (a == "--") {
            options = false;
        } else if (a == "--unicode") {
            request.unicode = true;
        } else if (a == "--explain") {
            request.explain = true;
        } else if (a == "--force") {
            request.force = true;
        } else if (a == "-o" || a == "--layout") {
            if (i + 1 >= argc) {
                report_error(st, argv[i], (std::string("の後に値がありません") + USAGE_HINT).c_str());
                return false;
            }
            std::string value = argv[++i];
            if (a == "-o") {
                document = true;
                request.output = value;
                continue;
            }
            int code = value.size() == 4 && value.find_first_not_of("0123456789") == std::string::npos
                           ? std::atoi(value.c_str())
                           : 0;
            if (code / 100 < 10 || code % 100 < 10) {
                report_error(st, value.c_str(), "桁行数は1010以上9999以下の4桁です");
                return false;
            }
            request.layout = code;
            request.layout_given = true;
        } else {
            report_error(st, argv[i], (std::string("不明なオプションです") + USAGE_HINT).c_str());
            return false;
        }
    }
    if (!document) {
        if (request.force || request.layout_given) {
            std::string what = std::string(request.force ? "--force" : "--layout") + " は -o 出力.bse と一緒に使います";
            report_error(st, nullptr, (what + USAGE_HINT).c_str());
            return false;
        }
        if (request.inputs.empty()) request.inputs.push_back("-");
        return true;
    }
    if (request.unicode) {
        report_error(st, nullptr,
                     (std::string("--unicode と -o は一緒に使えません: 点字文書は BSE の文字で書きます") + USAGE_HINT).c_str());
        return false;
    }
    if (request.explain) {
        report_error(st, nullptr, (std::string("--explain は -o と一緒に使えません") + USAGE_HINT).c_str());
        return false;
    }
    if (request.inputs.size() != 1) {
        report_error(st, nullptr, (std::string("-o には読み込むファイルを一つ指定します") + USAGE_HINT).c_str());
        return false;
    }
    const std::string& input = request.inputs[0];
    if (input == request.output || same_file(input.c_str(), request.output.c_str())) {
        report_error(st, request.output.c_str(), "読み込むファイルです. 別の名前に書きます");
        return false;
    }
    return true;
}

}  // namespace

int translate_main(int argc, char** argv, const std::string& program_dir) {
    EditorState st;
    if (!settle_console(st)) return 2;
    // The word list lies in the editor's home, as the editor finds it;
    // nothing is made for it.
    std::string home = editor_home(st, program_dir, false);
    if (home.empty() || !build_file_names(st, home.c_str())) st.files.program_dir[0] = '\0';
    Request request;
    if (!read_request(st, argc, argv, request)) return 2;
    return request.output.empty() ? write_lines(st, request) : write_document(st, request);
}
