/*
 * Converts cells between dot masks, braille ASCII and UTF-8 braille patterns; one table indexed by
 * mask serves both ASCII directions, read directly one way and searched the other.
 */
#include "platform/braille_ascii.h"

namespace {

// The characters of the cells 0 to 63, by dot mask.
const char CHARS[65] =
    " A1B'K2L@CIF/MSP\"E3H9O6R^DJG>NTQ,*5<-U8V.%[$+X!&;:4\\0Z7(_?W]#Y)=";

}  // namespace

int braille_ascii_dots(unsigned char c) {
    if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
    // The search stops before the string's closing NUL, so a zero byte gives -1; 'b', raised to
    // 'B', gives 3 (dots 1 and 2).
    for (int dots = 0; dots < 64; ++dots) {
        if (static_cast<unsigned char>(CHARS[dots]) == c) return dots;
    }
    return -1;
}

char braille_ascii_char(int dots) { return CHARS[dots & 63]; }

std::string unicode_braille(int dots) {
    unsigned int cp = 0x2800u + static_cast<unsigned int>(dots & 63);
    std::string s;
    // Three bytes always suffice here: mask 63 is U+283F, written E2 A0 BF.
    s += static_cast<char>(0xE0 | (cp >> 12));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
    return s;
}

int read_unicode_braille(const char* p, size_t n, size_t& used) {
    const unsigned char* u = reinterpret_cast<const unsigned char*>(p);
    used = 1;
    if (n == 0) return -1;
    if (u[0] == ' ') return 0;
    if (n >= 3 && u[0] == 0xE2 && (u[1] & 0xFC) == 0xA0 && (u[2] & 0xC0) == 0x80) {
        used = 3;
        // The second byte's low two bits carry dots 7 and 8, so results reach 255: E2 A3 BF gives
        // 192 + 63.
        return ((u[1] & 0x03) << 6) | (u[2] & 0x3F);
    }
    // Anything else: one whole UTF-8 character.
    while (used < n && (u[used] & 0xC0) == 0x80) ++used;
    return -1;
}
