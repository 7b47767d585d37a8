// The console: standard output, standard input read line by line.
//
// The editor's own text is CP932.  On a UTF-8 console it is converted on
// the way out; file names are the file system's bytes and are written as
// they are.  Tests may redirect both ends: output into a string, input from
// any FILE.
#pragma once

#include <cstdio>
#include <string>

enum class ConsoleEncoding { cp932, utf8 };

struct Console {
    FILE* in = stdin;
    // When set, output is appended here instead of going to standard output.
    std::string* capture = nullptr;
    ConsoleEncoding encoding = ConsoleEncoding::cp932;
};

// True when KIV_ENCODING asks for UTF-8: exported text files are then
// written in UTF-8 too.
bool utf8_requested();
// Chooses the console encoding from KIV_ENCODING ("cp932", "utf-8"), or,
// when it is unset or empty, UTF-8 exactly when standard output is a
// terminal and the locale's codeset is UTF-8.
ConsoleEncoding choose_console_encoding();

// Writes the editor's own text (CP932).
void console_write(Console& con, const char* text);
// Writes bytes that are not the editor's text (file names) unconverted.
void console_write_raw(Console& con, const char* bytes);
void console_flush(Console& con);
// Reads one line (at most limit-1 characters, newline kept) from the
// console's input.  A CR before the line's LF is dropped, as a text-mode
// console would.  Returns false at the end of input.
bool console_read_line(Console& con, char* buf, int limit);

// True when the bytes are valid UTF-8 holding a non-ASCII character, or
// begin with a UTF-8 byte order mark.
bool looks_like_utf8(const std::string& bytes);
// False when the first bytes of a text already show that the whole text is
// not what looks_like_utf8 takes for UTF-8.
bool may_begin_utf8(const char* head, size_t n);
// UTF-8 text to CP932; a byte order mark and every character that CP932
// lacks are dropped.
std::string utf8_to_cp932(const std::string& text);
// CP932 text to UTF-8.  A byte sequence that is not CP932 is kept as it
// is.
std::string cp932_to_utf8(const std::string& text);
