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

// The target of an export and how it is written.
struct Target {
    Format format = Format::braille;
    bool append = false;   // ">>": written at the end of what the file holds
    bool direct = false;   // written in place, not beside it and renamed
    bool existed = false;  // the file was there before, as `before` says
    struct stat before = {};
    Replacement replacement;  // when not direct
};

// Chooses the target that the command names and opens it as the exchange
// stream.  False, said, when there is none to write.
bool open_target(EditorState& st, const Command& command, Target& t) {
    const char* switches = command.switches.c_str();
    bool replace = std::strchr(switches, 'y') != nullptr;
    const char* name = command.argument.c_str();
    t.format = export_format(name, switches);
    t.append = command.doubled;

    // A name that does not fit is refused, never cut into another name.
    if (!copy_text(st.files.exchange_name, FILE_NAME_SIZE, name)) {
        say_text(st, CREATE_FAILED);
        return false;
    }
    if (!t.append && !replace && file_exists(st, st.files.exchange_name)) {
        say(st, "ファイルは既に存在しています.\n");
        return false;
    }
    // The work file and the scratch files are never written over.
    if (is_editor_file(st, st.files.exchange_name)) {
        say_text(st, CREATE_FAILED);
        return false;
    }
    t.existed = ::stat(st.files.exchange_name, &t.before) == 0;
    // A file that is not a regular one (a terminal, a pipe) and the file
    // that standard output goes to are written directly; any other target
    // is written beside it and renamed over it once all of it is written,
    // so that a failed export leaves the old file as it was.
    struct stat out;
    t.direct = t.append || (t.existed && !S_ISREG(t.before.st_mode)) ||
               (t.existed && ::fstat(STDOUT_FILENO, &out) == 0 && out.st_dev == t.before.st_dev &&
                out.st_ino == t.before.st_ino);
    if (t.direct) {
        st.files.exchange = st.files.streams.open(st.files.exchange_name, t.append ? "a" : "w");
    } else if (st.files.exchange_name[0] != '\0' &&
               begin_replacement(t.replacement, resolve_path(st.files.exchange_name))) {
        st.files.exchange = open_replacement(st.files.streams, t.replacement);
    }
    if (!st.files.exchange) {
        if (st.files.exchange_name[0] != '\0')
            report_error(st, st.files.exchange_name, "作れません", t.replacement.error);
        say_text(st, st.files.exchange_name[0] == '\0' ? "FileName?\n" : CREATE_FAILED);
        return false;
    }
    return true;
}

// The writers, one for each format: each writes one read of the body
// (`length` characters, a newline only as the last one).

void write_braille(EditorState& st, const char* read, size_t length) { st.files.exchange->puts(read, length); }

// Unicode braille patterns.
void write_unicode(EditorState& st, const char* read, size_t length) {
    std::string line;
    for (size_t i = 0; i < length; ++i) {
        if (read[i] == '\n') {
            line += '\n';
            continue;
        }
        int dots = braille_ascii_dots(static_cast<unsigned char>(read[i]));
        line += dots >= 0 ? unicode_braille(dots) : std::string("\xEF\xBF\xBD");  // U+FFFD: no cell
    }
    st.files.exchange->write(line.data(), line.size());
}

// A Braille Ready File: a page ends after lines_per_page lines; a form feed
// goes before the next page.
struct BrfPages {
    long lines = 0;
    bool ended = false;
};

void write_brf(EditorState& st, BrfPages& pages, const char* read, size_t length) {
    bool ends_line = length > 0 && read[length - 1] == '\n';
    if (ends_line) ++pages.lines;
    if (pages.ended) st.files.exchange->write("\f", 1);
    pages.ended = false;
    st.files.exchange->puts(read, length);
    if (ends_line && pages.lines % st.session.lines_per_page == 0) pages.ended = true;
}

// Kana text, in the console's encoding.
void write_text(EditorState& st, char* read, size_t length) {
    bool ends_line = length > 0 && read[length - 1] == '\n';
    if (ends_line) read[length - 1] = '\0';
    // The render line fits the display line: both have the same size.
    size_t kana_length = text_sequence(st.tables, st.session, read);
    std::memcpy(st.session.display_line, st.session.render_line, kana_length + 1);
    if (st.files.utf8_text_files) {
        st.files.exchange->puts(cp932_to_utf8(st.session.display_line).c_str());
    } else {
        st.files.exchange->puts(st.session.display_line, kana_length);
    }
    if (!ends_line) return;
    // A UTF-8 text ends its lines as Linux tools expect.
    if (st.files.utf8_text_files) {
        st.files.exchange->write("\n", 1);
    } else {
        st.files.exchange->putc('\n');
    }
    read[length - 1] = '\n';
}

// Writes the body from line `skip` on in the target's format, and counts
// the whole work file on the way as recount would (the work file does not
// change).  Returns the number of reads written.  A signal that ends the
// editor stops it.
int write_body(EditorState& st, DocumentReader& work, const Target& t, long skip, Recount& recounted) {
    int count = 0;
    BrfPages pages;
    while (ending_signal() == 0 && work.next()) {
        char* read = work.line();
        size_t length = work.length();
        count_read(recounted, read, length);
        if (skip > 0) {
            --skip;
            continue;
        }
        ++count;
        switch (t.format) {
        case Format::unicode: write_unicode(st, read, length); break;
        case Format::brf: write_brf(st, pages, read, length); break;
        case Format::text: write_text(st, read, length); break;
        case Format::braille: write_braille(st, read, length); break;
        }
    }
    return count;
}

// Closes the target and says how the export went.  A target that could
// not be written whole is not left half-written: a replaced file stays as
// it was, an appended one is cut back to what it held.
void finish_export(EditorState& st, Target& t, int count) {
    bool cut = ending_signal() != 0;
    if (cut) st.files.work->seek_end();
    bool failed;
    if (t.direct) {
        failed = !st.files.exchange->end_here() || cut;
        if (!st.files.streams.close(st.files.exchange)) failed = true;
    } else {
        failed = !finish_replacement(st.files.streams, st.files.exchange, t.replacement, !cut);
    }
    if (failed) {
        if (t.append && t.existed && S_ISREG(t.before.st_mode) &&
            ::truncate(st.files.exchange_name, t.before.st_size) != 0) {
            report_error(st, st.files.exchange_name, "元の長さに戻せませんでした", errno);
        }
        say(st, "ファイルに書き込めませんでした.\n");
    } else {
        say(st, "%d行出力しました.\n", count);
    }
}

}  // namespace

void export_file(EditorState& st, const Command& command) {
    if (command.line[0] != '>') return;
    flush_all(st);
    Target target;
    if (!open_target(st, command, target)) return;

    say_text(st, format_words(target.format));
    say_name(st, st.files.exchange_name);
    say(st, "へ保存します.\n");
    int start_page = 0;
    if (const char* b = std::strchr(command.switches.c_str(), 'b')) start_page = read_number(b + 1);
    long skip = 0;
    if (start_page > 1) {
        say(st, "%dページ目から\n", start_page);
        skip = (static_cast<long>(start_page) - 1) * st.session.lines_per_page;
    }

    flush_all(st);
    DocumentReader work(st.files.work);
    if (!target.append && target.format == Format::braille) st.files.exchange->puts(work.header());
    st.session.display_line[0] = '\0';
    st.session.render_line[0] = '\0';
    Recount recounted;
    int count = write_body(st, work, target, skip, recounted);
    finish_export(st, target, count);
    flush_all(st);
    finish_recount(st, recounted, work.line());
}
