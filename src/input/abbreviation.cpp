// Abbreviations: keys typed at the front of an input line that stand for a
// longer input text, kept in the abbreviation table num2num.dat, and the
// -n command that registers them and turns expansion on and off.
//
// The table holds entries ("key expansion") in falling order of key, each
// followed by a separator line "-=".  Registration rewrites the table
// through the abbreviation scratch file kiv003.tmp.
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "input/input.h"
#include "platform/replace_file.h"

namespace {

// The longest entry a table line holds: a table line is read with a limit
// of 256 bytes, line end included.
constexpr size_t MAX_ENTRY_LENGTH = TABLE_LINE_SIZE - 2;

void strip_line_end(char* text) {
    char* nl = std::strchr(text, '\n');
    if (nl) *nl = '\0';
}

// Opens the table for reading and writing; a table that does not exist yet
// is created empty.  False when it can be neither opened nor created.
bool open_table(EditorState& st) {
    st.files.abbreviation_table = st.files.streams.open(st.files.abbreviation_table_name, "r+", true);
    if (st.files.abbreviation_table) return true;
    struct stat sb;
    if (::stat(st.files.abbreviation_table_name, &sb) == 0 || errno != ENOENT) return false;
    st.files.abbreviation_table = st.files.streams.open(st.files.abbreviation_table_name, "w+", true);
    return st.files.abbreviation_table != nullptr;
}

// Puts the new table of the scratch file in the table's place: it is
// copied into a file beside the table and renamed over it once all of it
// was written, so the table is always the old one or the new one whole.
// The table stays open for reading and writing.  False when the table
// could not be rewritten; it is then as it was.
bool rewrite_table(EditorState& st, TextStream*& scratch) {
    flush_all(st);
    scratch->rewind();
    Replacement r;
    TextStream* fresh = nullptr;
    if (!scratch->failed() && begin_replacement(r, resolve_path(st.files.abbreviation_table_name)))
        fresh = open_replacement(st.files.streams, r);
    bool ok = fresh != nullptr;
    if (ok) {
        char line[TABLE_LINE_SIZE];
        while (scratch->gets(line, TABLE_LINE_SIZE)) fresh->puts(line);
        ok = finish_replacement(st.files.streams, fresh, r, !scratch->read_failed());
    }
    st.files.streams.close(scratch);
    st.files.streams.close(st.files.abbreviation_table);
    st.files.abbreviation_table = st.files.streams.open(st.files.abbreviation_table_name, "r+", true);
    return ok;
}

}  // namespace

void expand_abbreviation(EditorState& st) {
    if (!st.files.abbreviation_table || std::strncmp(st.session.input_line, "456", 3) != 0) return;
    char entry[TABLE_LINE_SIZE];
    st.files.abbreviation_table->rewind();
    bool line_open = false;  // the piece read last was not a whole line
    while (st.files.abbreviation_table->gets(entry, TABLE_LINE_SIZE)) {
        // Only the first piece of a line too long for one read is an entry.
        bool continued = line_open;
        line_open = std::strchr(entry, '\n') == nullptr;
        if (continued) continue;
        strip_line_end(entry);
        if (entry[0] == '-') continue;
        char* space = std::strchr(entry, ' ');
        if (!space || space == entry || space[1] == '\0') continue;
        size_t key_length = static_cast<size_t>(space - entry);
        if (std::strncmp(st.session.input_line, entry, key_length) != 0) continue;

        const char* expansion = space + 1;
        char rest[INPUT_LINE_SIZE];
        copy_text(rest, INPUT_LINE_SIZE, st.session.input_line + key_length);
        if (std::strcmp(rest, ".") == 0) rest[0] = '\0';
        // An expansion that would not fit the input line is not made: the
        // line is then taken as typed, and nothing typed is lost.
        if (std::strlen(expansion) + std::strlen(rest) < INPUT_LINE_SIZE) {
            std::strcpy(st.session.input_line, expansion);
            std::strcat(st.session.input_line, rest);
        }
        break;
    }
}

void register_abbreviation(EditorState& st, const Command& command) {
    const char* argument = command.argument.c_str();
    // "-n 4565 36": the blank after the command is no part of the key.
    while (*argument == ' ') ++argument;
    if (argument[0] == ';') {
        st.files.streams.close(st.files.abbreviation_table);
        say(st, "オフ");
        return;
    }
    st.files.streams.close(st.files.abbreviation_table);
    if (!open_table(st)) {
        say(st, "短縮ワードファイルを開けませんでした.");
        return;
    }
    if (argument[0] == '\0') {
        say(st, "オン");
        return;
    }
    const char* space = std::strchr(argument, ' ');
    // An entry longer than a table line could not be read back whole.
    if (!space || std::strlen(argument) > MAX_ENTRY_LENGTH) {
        say(st, "??");
        return;
    }

    TextStream* scratch = st.files.streams.open(st.files.abbreviation_scratch_name, "w+", true);
    if (!scratch) {
        say(st, "ファイルを作れませんでした.\n");
        return;
    }
    size_t n = static_cast<size_t>(space - argument) + 1;
    int number = 0;
    int inserted_at = 0;
    bool line_open = false;  // the text copied last has no line end
    char entry[TABLE_LINE_SIZE];
    st.files.abbreviation_table->rewind();
    while (st.files.abbreviation_table->gets(entry, TABLE_LINE_SIZE)) {
        // A line too long for one read is kept whole: the new entry never
        // goes between its pieces.
        bool continued = line_open;
        if (!continued) ++number;
        if (!continued && entry[0] != '-') {
            int order = std::strncmp(entry, argument, n);
            if (order == 0) {
                say(st, "%d: Same", number);
                st.files.streams.close(scratch);
                st.files.abbreviation_table->rewind();
                return;
            }
            if (order < 0 && inserted_at == 0) {
                if (line_open) scratch->putc('\n');
                scratch->printf("%s\n-=\n", argument);
                inserted_at = number;
            }
        }
        scratch->puts(entry);
        line_open = std::strchr(entry, '\n') == nullptr;
    }

    if (inserted_at == 0) {
        // A last line without a line end must not run into the new entry.
        if (line_open) scratch->putc('\n');
        scratch->printf("%s\n-=\n", argument);
    }
    // The entry is reported only once the table holds it.
    if (!rewrite_table(st, scratch)) {
        say(st, "ファイルを作れませんでした.\n");
        return;
    }
    say(st, "登録:%d\n", number + 1);
    if (inserted_at != 0) say(st, "%d\n", inserted_at);
}
