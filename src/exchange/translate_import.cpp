// Import with translation: a text in ordinary Japanese (kanji and kana
// mixed, UTF-8 or CP932) translated into braille, laid out in lines of the
// document's width and appended to the work file (the '<' command with the
// 'k' switch).
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "exchange/exchange.h"
#include "platform/signals.h"
#include "platform/text_encoding.h"
#include "render/recount.h"
#include "state/document.h"
#include "translate/line_layout.h"
#include "translate/translate.h"

namespace {

const char READ_FAILED[] = "読み込めませんでした.\n";
// The guessed readings listed after an import; the rest are counted.
constexpr size_t MOST_GUESSES_SHOWN = 20;

// The line is the 1-based number of the source text line, not of the braille line it produced.
// Both strings stay UTF-8 until they are printed.
struct Guessed {
    long line;
    std::string word, reading;  // UTF-8
};

}  // namespace

// The user's own list wins only if it exists on disk. The fallback beside the program is returned
// without a check, so callers must cope with a name that cannot be opened, and with an empty one
// when no program directory is known.
std::string word_list_name(const EditorState& st) {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const char* user_home = std::getenv("HOME");
    std::string dir;
    // Only absolute paths count, so a relative XDG_CONFIG_HOME falls through to HOME. With
    // HOME=/home/u alone, the name tried is /home/u/.config/kiv/words.txt.
    if (config && config[0] == '/') {
        dir = config;
    } else if (user_home && user_home[0] == '/') {
        dir = std::string(user_home) + "/.config";
    }
    if (!dir.empty()) {
        if (dir.back() != '/') dir += '/';
        std::string name = dir + "kiv/words.txt";
        struct stat sb;
        if (::stat(name.c_str(), &sb) == 0) return name;
    }
    if (st.files.program_dir[0] == '\0') return std::string();
    // Joined without a separator, so program_dir has to end in '/'.
    return std::string(st.files.program_dir) + "words.txt";
}

// False means there was no list to read. Faulty entries are reported one by one but do not turn
// the result false.
bool read_word_list(EditorState& st, std::string& name, std::string& entries) {
    name = word_list_name(st);
    if (name.empty()) return false;
    TextStream* list = st.files.streams.open(name.c_str(), "r");
    if (!list) return false;
    std::string text;
    char piece[4096];
    size_t length = 0;
    while (list->gets(piece, sizeof piece, &length)) text.append(piece, length);
    st.files.streams.close(list);
    std::vector<std::string> faults;
    entries = translate::word_list_entries(text, faults);
    for (const std::string& fault : faults) report_error(st, name.c_str(), within_cp932(fault).c_str());
    return true;
}

// The list is optional, so a missing one counts as success; false comes only when the translator
// objects to the entries.
bool add_word_list(EditorState& st, translate::Translator& translator) {
    std::string name, entries, error;
    if (!read_word_list(st, name, entries)) return true;
    if (translator.add_entries(entries, name, &error)) return true;
    report_error(st, name.c_str(), within_cp932(error).c_str());
    return false;
}

namespace {

// Reads one line of the text, whatever its length, without its line end.
bool read_text_line(TextStream* source, std::string& line) {
    line.clear();
    char piece[4096];
    size_t length = 0;
    bool any = false;
    while (source->gets(piece, sizeof piece, &length)) {
        any = true;
        // Only a piece ending in '\n' ends the line; a line longer than the buffer is gathered
        // over several pieces.
        if (length > 0 && piece[length - 1] == '\n') {
            line.append(piece, length - 1);
            return true;
        }
        line.append(piece, length);
    }
    // A last line without '\n' still counts: "a\nb" gives "a", then "b", then false. An empty line
    // returns true with an empty string.
    return any;
}

}  // namespace

namespace {

// The translator with the user's word list: made once, and again only when
// the list changed.  nullptr, reported, when it cannot be made.
translate::Translator* ready_translator(EditorState& st) {
    struct stat sb;
    std::string list = word_list_name(st);
    // Size and modification time identify the list's state; three times -1 stands for no list, so
    // adding or removing one also changes the stamp.
    long long seen[3] = {-1, -1, -1};
    if (!list.empty() && ::stat(list.c_str(), &sb) == 0)
        seen[0] = sb.st_size, seen[1] = sb.st_mtim.tv_sec, seen[2] = sb.st_mtim.tv_nsec;
    if (st.tables.translator && std::equal(seen, seen + 3, st.tables.word_list_seen)) return st.tables.translator.get();
    std::string error;
    std::shared_ptr<translate::Translator> translator = translate::Translator::open(translate::Options(), &error);
    if (!translator) {
        report_error(st, nullptr, ("点訳できません: " + within_cp932(error)).c_str());
        return nullptr;
    }
    add_word_list(st, *translator);  // a list with bad entries still gives the good ones
    st.tables.translator = translator;
    // The stamp was taken before the list was read, so a change made in between causes a rebuild
    // at the next import.
    std::copy(seen, seen + 3, st.tables.word_list_seen);
    return st.tables.translator.get();
}

}  // namespace

// The translator and the check of the whole source come first, so a refusal there leaves the work
// file untouched. After that, a failure cuts the work file back to its earlier size.
void translate_import(EditorState& st) {
    st.session.voicing_pending = false;
    translate::Translator* translator = ready_translator(st);
    if (!translator) {
        say_text(st, READ_FAILED);
        return;
    }
    TextStream* source = st.files.streams.open(st.files.exchange_name, "r");
    TextVerdict verdict;
    if (!source || !check_text_file(source->fd(), verdict)) {
        report_error(st, st.files.exchange_name, "開けません", errno);
        st.files.streams.close(source);
        say_text(st, READ_FAILED);
        return;
    }
    if (verdict.kind == TextKind::refused) {
        report_error(st, st.files.exchange_name, verdict.reason.c_str());
        st.files.streams.close(source);
        say_text(st, READ_FAILED);
        return;
    }
    // Broken characters do not stop the import; they are reported here and dropped line by line
    // below.
    if (verdict.broken > 0) report_error(st, st.files.exchange_name, broken_text_report(verdict).c_str());
    bool utf8 = verdict.kind == TextKind::utf8;
    // The check used the same descriptor, so reading has to start over from the top.
    source->rewind();

    // Measured before the extra line end is written, so that taking the import back removes that
    // too.
    long before = work_size(st);
    // The text begins on a line of its own.
    if (st.session.column > 0) st.files.work->putc('\n');
    std::vector<Guessed> guessed;
    std::string line;
    long number = 0, braille_lines = 0;
    while (ending_signal() == 0 && read_text_line(source, line)) {
        ++number;
        // read_text_line strips only the '\n', which leaves the '\r' of a CRLF file.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string text = drop_broken_utf8(utf8 ? line : cp932_to_utf8(line));
        if (number == 1 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
        translate::Line cells = translator->translate_line(text);
        // One text line can fill several braille lines, hence the two separate counts.
        for (const auto& cut : translate::lay_out(cells, st.session.columns)) {
            std::string braille = translate::to_braille_ascii(cut);
            braille += '\n';
            st.files.work->puts(braille.data(), braille.size());
            ++braille_lines;
        }
        for (const translate::Guess& g : cells.guesses) guessed.push_back({number, g.word, g.reading});
    }
    // Also true when an ending signal stopped the loop, not just for a NUL. The work file is then
    // already restored, so the branch below only reports and recounts. The source must still be
    // open here.
    bool holds_nul = take_back_cut_source(st, source, before);
    bool source_failed = source->read_failed();
    st.files.streams.close(source);
    if (holds_nul) {
        say_text(st, READ_FAILED);
        recount(st);
        return;
    }
    // Either failure undoes the whole import; a read failure is the one reported when both
    // occurred.
    if (source_failed || work_write_failed(st)) {
        restore_work_file(st, before);
        if (source_failed) {
            report_error(st, st.files.exchange_name, "読み込めませんでした", EIO);
            say_text(st, READ_FAILED);
        } else {
            report_work_write_failure(st);
        }
        recount(st);
        return;
    }
    say(st, "%ld行読み込みました (点字 %ld行).\n", number, braille_lines);
    for (size_t i = 0; i < guessed.size() && i < MOST_GUESSES_SHOWN; ++i) {
        const Guessed& g = guessed[i];
        std::string reading = utf8_to_cp932(g.reading.empty() ? "(読みなし)" : g.reading);
        say(st, "読み推定: %ld行 %s %s\n", g.line, utf8_to_cp932(g.word).c_str(), reading.c_str());
    }
    // With 25 guesses, 20 are listed and this line counts the other 5.
    if (guessed.size() > MOST_GUESSES_SHOWN) say(st, "読み推定: ほか%zu語\n", guessed.size() - MOST_GUESSES_SHOWN);
    recount(st);
}
