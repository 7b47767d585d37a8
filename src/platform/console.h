// The console: standard output written as CP932 bytes, standard input read
// line by line.  Tests may redirect both: output into a string, input from
// any FILE.
#pragma once

#include <cstdio>
#include <string>

struct Console {
    FILE* in = stdin;
    // When set, output is appended here instead of going to standard output.
    std::string* capture = nullptr;
};

void console_write(Console& con, const char* text);
void console_printf(Console& con, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void console_flush(Console& con);
// Reads one line (at most limit-1 characters, newline kept) from the
// console's input.  A CR before the line's LF is dropped, as a text-mode
// console would.  Returns false at the end of input.
bool console_read_line(Console& con, char* buf, int limit);
