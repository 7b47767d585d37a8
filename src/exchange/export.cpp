// Export of the work file, or of its later pages, to another file as a
// braille document or as kana text: the '>' command, and ">>" to append.
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "exchange/exchange.h"
#include "platform/braille_ascii.h"
#include "platform/replace_file.h"
#include "platform/signals.h"
#include "render/render.h"
#include "render/recount.h"
#include "state/document.h"
#include "state/editor_files.h"

namespace {

const char CREATE_FAILED[] = "ファイルを作れませんでした.\n";

// What an export writes.
enum class Format {
    braille,  // a braille document: the header line, then the body
    text,     // kana text
    unicode,  // the body as Unicode braille patterns, UTF-8, LF line ends
    brf,      // a Braille Ready File: the body in braille ASCII, CR LF line ends,
              // a form feed between pages
};

// The 'u' switch gives Unicode braille; else "txt" after the last '.' gives
// text, "bse" braille and "brf" a Braille Ready File; else the 't' switch
// decides.
Format export_format(const char* name, const char* switches) {
    if (std::strchr(switches, 'u')) return Format::unicode;
    const char* dot = std::strrchr(name, '.');
    if (dot) {
        if (strcasecmp(dot + 1, "txt") == 0) return Format::text;
        if (strcasecmp(dot + 1, "bse") == 0) return Format::braille;
        if (strcasecmp(dot + 1, "brf") == 0) return Format::brf;
    }
    return std::strchr(switches, 't') ? Format::text : Format::braille;
}

const char* format_words(Format format) {
    switch (format) {
    case Format::text: return "テキスト形式で、";
    case Format::unicode: return "Unicode点字形式で、";
    case Format::brf: return "BRF形式で、";
    case Format::braille: break;
    }
    return "点字形式で、";
}

// A read of the body as Unicode braille patterns.
void put_unicode(TextStream* out, const char* read, size_t length) {
    std::string line;
    for (size_t i = 0; i < length; ++i) {
        if (read[i] == '\n') {
            line += '\n';
            continue;
        }
        int dots = braille_ascii_dots(static_cast<unsigned char>(read[i]));
        line += dots >= 0 ? unicode_braille(dots) : std::string("\xEF\xBF\xBD");  // U+FFFD: no cell
    }
    out->write(line.data(), line.size());
}

}  // namespace

void export_file(EditorState& st, const Command& command) {
    if (command.line[0] != '>') return;
    flush_all(st);

    const char* switches = command.switches.c_str();
    bool replace = std::strchr(switches, 'y') != nullptr;
    int start_page = 0;
    if (const char* b = std::strchr(switches, 'b')) start_page = read_number(b + 1);
    const char* name = command.argument.c_str();
    Format format = export_format(name, switches);
    bool text = format == Format::text;
    bool append = command.doubled;

    // A name that does not fit is refused, never cut into another name.
    if (!copy_text(st.exchange_name, FILE_NAME_SIZE, name)) {
        say(st, "%s", CREATE_FAILED);
        return;
    }
    if (!append && !replace && file_exists(st, st.exchange_name)) {
        say(st, "ファイルは既に存在しています.\n");
        return;
    }
    // The work file and the scratch files are never written over.
    if (is_editor_file(st, st.exchange_name)) {
        say(st, "%s", CREATE_FAILED);
        return;
    }
    struct stat before;
    bool existed = ::stat(st.exchange_name, &before) == 0;
    // A file that is not a regular one (a terminal, a pipe) and the file
    // that standard output goes to are written directly; any other target
    // is written beside it and renamed over it once all of it is written,
    // so that a failed export leaves the old file as it was.
    struct stat out;
    bool direct = append || (existed && !S_ISREG(before.st_mode)) ||
                  (existed && ::fstat(STDOUT_FILENO, &out) == 0 && out.st_dev == before.st_dev &&
                   out.st_ino == before.st_ino);
    Replacement replacement;
    if (direct) {
        st.exchange = st.streams.open(st.exchange_name, append ? "a" : "w");
    } else if (st.exchange_name[0] != '\0' &&
               begin_replacement(replacement, resolve_path(st.exchange_name))) {
        st.exchange = open_replacement(st.streams, replacement);
    }
    if (!st.exchange) {
        if (st.exchange_name[0] != '\0') report_error(st, st.exchange_name, "作れません", replacement.error);
        say(st, "%s", st.exchange_name[0] == '\0' ? "FileName?\n" : CREATE_FAILED);
        return;
    }

    say(st, "%s", format_words(format));
    say_name(st, st.exchange_name);
    say(st, "へ保存します.\n");
    long skip = 0;
    if (start_page > 1) {
        say(st, "%dページ目から\n", start_page);
        skip = (static_cast<long>(start_page) - 1) * st.lines_per_page;
    }

    flush_all(st);
    st.work->rewind();
    st.display_line[0] = '\0';
    st.work->gets(st.display_line, HEADER_READ_LIMIT);
    if (!append && format == Format::braille) st.exchange->puts(st.display_line);
    st.display_line[0] = '\0';
    st.render_line[0] = '\0';

    // The pass reads the work file as recount would, and counts it on the
    // way: the work file does not change.
    Recount recounted;
    int count = 0;
    long brf_lines = 0;
    bool brf_page_ended = false;
    size_t length = 0;
    // A signal that ends the editor stops the export, which then fails.
    while (ending_signal() == 0 && st.work->gets(st.input_line, INPUT_LINE_SIZE, &length)) {
        count_read(recounted, st.input_line, length);
        if (skip > 0) {
            --skip;
            continue;
        }
        ++count;
        bool ends_line = length > 0 && st.input_line[length - 1] == '\n';
        if (format == Format::unicode) {
            put_unicode(st.exchange, st.input_line, length);
            continue;
        }
        if (format == Format::brf) {
            // A page ends after lines_per_page lines; a form feed goes
            // before the next page.
            if (ends_line) ++brf_lines;
            if (brf_page_ended) st.exchange->write("\f", 1);
            brf_page_ended = false;
            st.exchange->puts(st.input_line, length);
            if (ends_line && brf_lines % st.lines_per_page == 0) brf_page_ended = true;
            continue;
        }
        if (!text) {
            st.exchange->puts(st.input_line, length);
            continue;
        }
        // A read holds a newline only as its last character.
        st.line_ended = ends_line;
        if (st.line_ended) st.input_line[length - 1] = '\0';
        // The render line fits the display line: both have the same size.
        size_t kana_length = text_sequence(st);
        std::memcpy(st.display_line, st.render_line, kana_length + 1);
        if (st.utf8_text_files) {
            st.exchange->puts(cp932_to_utf8(st.display_line).c_str());
        } else {
            st.exchange->puts(st.display_line, kana_length);
        }
        if (st.line_ended) {
            // A UTF-8 text ends its lines as Linux tools expect.
            if (st.utf8_text_files) {
                st.exchange->write("\n", 1);
            } else {
                st.exchange->putc('\n');
            }
            st.input_line[length - 1] = '\n';
        }
    }

    // A target that could not be written whole is not left half-written:
    // a replaced file stays as it was, an appended one is cut back to what
    // it held.
    bool cut = ending_signal() != 0;
    if (cut) st.work->seek_end();
    bool failed;
    if (direct) {
        failed = !st.exchange->end_here() || cut;
        if (!st.streams.close(st.exchange)) failed = true;
    } else {
        failed = !finish_replacement(st.streams, st.exchange, replacement, !cut);
    }
    if (failed) {
        if (append && existed && S_ISREG(before.st_mode) && ::truncate(st.exchange_name, before.st_size) != 0) {
            report_error(st, st.exchange_name, "元の長さに戻せませんでした", errno);
        }
        say(st, "ファイルに書き込めませんでした.\n");
    } else {
        say(st, "%d行出力しました.\n", count);
    }

    flush_all(st);
    finish_recount(st, recounted);
}
