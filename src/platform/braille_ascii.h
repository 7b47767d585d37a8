// Braille ASCII, the one-byte code of the 64 cells that braille documents
// are stored in, and the Unicode braille patterns (U+2800 to U+283F) that
// braille displays and other braille software exchange.
#pragma once

#include <string>

// The dots of a braille-ASCII character as a bit mask (bit d-1 for dot d),
// or -1 for a byte that is no cell.  Lower-case letters are the cells of
// their capitals.
int braille_ascii_dots(unsigned char c);
// The braille-ASCII character of a cell (0 to 63).
char braille_ascii_char(int dots);
// The UTF-8 bytes of the Unicode braille pattern of a cell.
std::string unicode_braille(int dots);
// Reads one Unicode braille pattern, or a space (the blank cell), from the
// UTF-8 text at p (n bytes): its dots, and in `used` the bytes it took.
// -1 for anything else (`used` then covers the whole character).
int read_unicode_braille(const char* p, size_t n, size_t& used);
