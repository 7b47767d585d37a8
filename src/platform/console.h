// The console: standard output, standard input read line by line.
//
// The editor's own text is CP932.  On a UTF-8 console it is converted on
// the way out; file names are the file system's bytes and are written as
// they are.  Tests may redirect both ends: output into a string, input from
// any FILE.
#pragma once

#include <cstdio>
#include <string>

#include "platform/charset.h"
#include "platform/own_text.h"

enum class ConsoleEncoding { cp932, utf8 };

struct Console {
    FILE* in = stdin;
    // When set, output is appended here instead of going to standard output.
    std::string* capture = nullptr;
    // When set, diagnostics are appended here instead of going to standard
    // error.
    std::string* error_capture = nullptr;
    ConsoleEncoding encoding = ConsoleEncoding::cp932;
    // The encoding of diagnostics on standard error, which need not go
    // where standard output goes.
    ConsoleEncoding error_encoding = ConsoleEncoding::cp932;
    // Set when the last read was cut short by a signal rather than ended.
    bool interrupted = false;
    // The CP932 forms of the messages written so far.
    OwnTexts texts;
};

// Chooses the console encoding from KIV_ENCODING ("cp932", "utf-8"), or,
// when it is unset or empty, UTF-8 exactly when standard output is a
// terminal and the locale's codeset is UTF-8.
ConsoleEncoding choose_console_encoding();
// The encoding of --help and --version: as KIV_ENCODING says, else the
// locale's (LC_ALL, LC_CTYPE, LANG), whether or not standard output is a
// terminal.
ConsoleEncoding choose_help_encoding();
// The encoding of standard error: as KIV_ENCODING says, else the locale's,
// whether standard error is a terminal (whose encoding the locale names) or
// a file, and wherever standard output goes.
ConsoleEncoding choose_error_encoding();
// KIV_ENCODING's value when it is set to a name that is none of the known
// ones ("cp932", "utf-8", "utf8", in any case), else nullptr.
const char* unknown_encoding_setting();

// Writes the editor's own text (CP932).
void console_write(Console& con, const char* text);
// Writes bytes that are not the editor's text (file names) unconverted.
void console_write_raw(Console& con, const char* bytes);
void console_flush(Console& con);
// Writes a diagnostic line, already in the encoding of standard error, to
// standard error.
void console_write_error(Console& con, const std::string& bytes);
// UTF-8 text in the encoding of standard error.
std::string error_text_from_utf8(const Console& con, const std::string& text);
// Reads one line (at most limit-1 characters, newline kept) from the
// console's input.  A CR before the line's LF is dropped, as a text-mode
// console would.  Returns false at the end of input, and when a signal cut
// the read short (`interrupted` set; what was read of the line is dropped).
bool console_read_line(Console& con, char* buf, int limit);
