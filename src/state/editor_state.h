// The one record of editor state.  Every operation of the editor is a plain
// function taking this record by reference; nothing else holds state.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/console.h"
#include "state/command.h"
#include "platform/text_stream.h"

// Buffer sizes.  Every line passes through these; the read limits below are
// what the document format relies on.
constexpr int INPUT_LINE_SIZE = 512;      // lines are read with a limit of 512 (511 characters)
constexpr int HEADER_READ_LIMIT = 1024;   // header lines are read with a limit of 1024
constexpr int DISPLAY_LINE_SIZE = 1024;   // two bytes a cell
constexpr int FILE_NAME_SIZE = 256;       // file names: at most 255 characters
constexpr int HEADER_LENGTH = 514;        // 512 characters and CR LF
constexpr int MAX_BODY_LINES = 9999;

// Command codes with a special meaning.
constexpr int COMMAND_NONE = 0;
constexpr int COMMAND_FIRST_PROMPT = 27;

// The 36 full-width digits and capital letters: glyph i at bytes 2i, 2i+1.
extern const char FULL_WIDTH_TABLE[];

// The brackets that the text fix-ups pair.
// Their CP932 bytes: they are compared with the document's text.
constexpr char OPEN_QUOTE[] = "\x81\x75", CLOSE_QUOTE[] = "\x81\x76";  // 「 」
constexpr char OPEN_PAREN[] = "\x81\x69", CLOSE_PAREN[] = "\x81\x6A";  // （ ）
static_assert(OPEN_QUOTE[0] == OPEN_PAREN[0] && CLOSE_QUOTE[0] == OPEN_QUOTE[0] &&
                  CLOSE_PAREN[0] == OPEN_PAREN[0],
              "bracket glyphs share their first byte");
static_assert(OPEN_QUOTE[1] != OPEN_QUOTE[0] && OPEN_PAREN[1] != OPEN_QUOTE[0] &&
                  CLOSE_QUOTE[1] != OPEN_QUOTE[0] && CLOSE_PAREN[1] != OPEN_QUOTE[0] &&
                  CLOSE_QUOTE[1] != OPEN_PAREN[1] && CLOSE_PAREN[1] != OPEN_QUOTE[1],
              "a closing glyph's second byte begins or ends no other bracket");

// The tables in memory and their indexes: the Tables part.
#include "state/tables.h"

// The editing session: the position of the end of the work file, the
// layout, the modes, and the lines being worked on.  Changed by the input
// line processor and the commands; the renderer writes the display and
// render lines.
struct Session {
    // Position of the end of the work file, where the next cell goes.
    int page = 0;        // page, from 0
    int line = 0;        // line in the page, from 0
    int column = 0;      // cells in that line
    int line_count = 0;  // body lines of the work file, as the last recount found them

    // Layout.
    int layout_code = 3218;   // cells a line and lines a page as four digits
    int columns = 32;         // cells a line
    int lines_per_page = 18;  // lines a page

    int command_code = COMMAND_NONE;  // the command the line reached, or COMMAND_NONE / COMMAND_FIRST_PROMPT

    // Modes and flags.
    int entry_order = 1;           // how keys typed together are cut into cells: 1, -1 by dot order, 0 by hand
    bool rejected = false;         // the line was not understood
    bool browse_on = false;        // browse mode takes every line
    bool numeric_mode = false;     // after the numeric indicator: letters echo as digits
    bool foreign_mode = false;     // after the foreign-letter indicator: letters echo as capitals
    bool voicing_pending = false;  // a voicing prefix waits for its cell (voicing_key)
    bool wrap_request = false;     // -j asked for the held line to be wrapped

    // Further positions.
    int wrapped_line = 0;  // where the line held for the wrap stands (edit/wrap.cpp); 0 when none
    int page_label = 0;    // the number of the next page-number line
    int browse_line = 0;   // the body line browse mode stands at
    int browse_extra = 0;  // lines browse mode still shows after that one
    int start_column = 0;  // the cell a move (-0nn) or a raw view (*0nn) starts at; 0 when none

    // Text buffers, each one NUL-terminated string.
    char input_line[INPUT_LINE_SIZE] = {};        // the line being processed: typed, or the commands kept
    char pending_commands[INPUT_LINE_SIZE] = {};  // what follows "//": the next line to process
    char clipboard[INPUT_LINE_SIZE] = ".";        // what -c copied and -v pastes
    char display_line[DISPLAY_LINE_SIZE] = {};    // the glyphs of the line being typed, two bytes a cell
    char render_line[DISPLAY_LINE_SIZE] = {};     // that line rendered as kana
    char cut_text[INPUT_LINE_SIZE] = {};          // the line a deletion cut, for the write-back (-.nn)
    char cell_output = 0;                         // what the step produced: a cell, '\n' or 0
    char dot_pattern[7] = "000000";               // the dots of the cell being entered, dot 1 first
    char cell_kana[3] = {};                       // the glyph echoed for that cell
    char voicing_key[5] = {};                     // the voicing prefix's glyph and the next cell's
};

// A file as the editor last saw it.
struct FileState {
    long long size = -1;
    long long seconds = 0, nanoseconds = 0;  // modification time
    uint64_t hash = 0;
};

// The files: names built at start-up, the open streams, the locks.  The
// names are set at start-up (the document's also by -f), the exchange name
// by the paste, import and export commands; the streams are opened and
// closed by the document store, the exchange commands and start-up.
struct Files {
    char program_dir[FILE_NAME_SIZE] = {};                // the editor's home, ending in '/'
    char cell_table_name[FILE_NAME_SIZE] = {};            // celmap.dat
    char history_name[FILE_NAME_SIZE] = {};               // kiv32.log: the last document's path
    char scratch_name[FILE_NAME_SIZE] = {};               // kiv001.tmp: the work file rebuilt
    char abbreviation_scratch_name[FILE_NAME_SIZE] = {};  // kiv003.tmp: the abbreviations rewritten
    char work_name[FILE_NAME_SIZE] = {};                  // kiv000.kvw: the work file
    char substitution_name[FILE_NAME_SIZE] = {};          // zen2zen.dat
    char import_name[FILE_NAME_SIZE] = {};                // zen2num.dat
    char abbreviation_table_name[FILE_NAME_SIZE] = {};    // num2num.dat
    char document_name[FILE_NAME_SIZE] = {};              // the document, as it was named
    char exchange_name[FILE_NAME_SIZE] = {};              // the file of the last paste, import or export
    // Set when a document name did not fit document_name: such a document
    // cannot be opened (a name is never cut into another name).
    bool document_name_too_long = false;

    // Open files, owned by `streams`; nullptr is "none".  A handle is
    // cleared whenever its stream is closed.
    TextStream* cell_table = nullptr;          // the tables, opened at start-up and read into `tables`
    TextStream* substitution_table = nullptr;  // the same; nullptr when there is none
    TextStream* import_table = nullptr;        // the same
    TextStream* abbreviation_table = nullptr;  // open while abbreviations are on (-n)
    TextStream* document = nullptr;            // the open document
    TextStream* work = nullptr;                // the work file, standing at its end between commands
    TextStream* exchange = nullptr;            // the file a paste, import or export reads or writes
    TextStream* import_source = nullptr;       // the text an import reads
    StreamSet streams;                         // owns every stream above

    // Exported text files are written in UTF-8 with LF line ends: the
    // console is UTF-8.
    bool utf8_text_files = false;
    // A descriptor of the editor's home directory held for the whole run
    // with an exclusive lock, so that a second editor on the same home
    // cannot share the work file.  -1 when not held.
    int work_lock = -1;
    // A descriptor of the open document that holds its write lock; -1 when
    // not held.
    int document_lock = -1;
    // The document as it was when the work file was last made equal to it
    // (at the opening and after every save); a save finds out from it that
    // another program changed the document meanwhile.  Size -1: not known.
    FileState document_seen;
    // A save was held back because the document had changed: the change it
    // found.  The next save over that same change goes ahead.
    bool overwrite_asked = false;
    FileState overwrite_seen;  // the change that save found

    // Recovery of work that a cut-off session left (app/recovery.cpp).
    // The session marker beside the work file, built with the file names.
    char marker_name[FILE_NAME_SIZE] = {};
    // Set at start-up when the next opening keeps the work file, found
    // holding unsaved work of the same, unchanged document.
    bool resume_work = false;
    // The work file as it was last synced: inode, size and modification
    // time in nanoseconds; -1 before the first sync.
    long long synced_work[3] = {-1, -1, -1};
    bool sync_failure_reported = false;
};

// The one record of the editor: its parts, each with its owner
// (docs/architecture.md).
struct EditorState {
    Tables tables;    // read at start-up (app/startup.cpp), read-only after
    Session session;  // the position, layout, modes and lines: changed by the commands
    Files files;      // names, streams and locks: the document store, exchange and start-up
    Console console;  // where output goes and in which encoding: set at start-up
};

// The parts of the editor state with the tables read-only: what the
// recount and the viewers are given, so that they cannot change a table.
// Made from the state where they are called.
struct EditorParts {
    EditorParts(EditorState& st)  // NOLINT(google-explicit-constructor): made wherever the state is passed
        : tables(st.tables), session(st.session), files(st.files), console(st.console) {}
    const Tables& tables;
    Session& session;
    Files& files;
    Console& console;
};

// Flushes every open stream and the console.
void flush_all(EditorState& st);
void flush_all(Files& files, Console& console);
// Prints the editor's own text to the console: `fmt` is a text of the
// sources (UTF-8), its arguments are the editor's text (CP932: glyphs,
// document text) or numbers.
void say(EditorState& st, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void say(Console& console, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// Prints a text of the sources (UTF-8) as it is, unformatted.
void say_text(EditorState& st, const char* utf8);
void say_text(Console& console, const char* utf8);
// Prints a file name to the console as it is: file names are the file
// system's bytes and are never converted.
void say_name(EditorState& st, const char* name);
// Prints one diagnostic line on standard error: "kiv: ", the file name as
// it is (when given), what failed (UTF-8, a text of the sources or built
// from them) and the system's reason for `error` (when not 0).
void report_error(EditorState& st, const char* name, const char* what, int error = 0);
// Copies src into a buffer of the given size; returns false (and leaves dst
// empty) when it does not fit.
bool copy_text(char* dst, int size, const char* src);
// Reads a decimal integer: leading blanks skipped, an optional sign, digits
// up to the first other character; no digits give 0.
int read_number(const char* text);
