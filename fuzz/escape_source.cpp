// Rewrites a source file for a compiler that cannot turn UTF-8 literals
// into CP932: every non-ASCII character becomes octal escapes of its CP932
// bytes (octal escapes never take a following digit, and a CP932 trail
// byte 0x5C never turns into a backslash).  A character that CP932 lacks
// becomes '?'.
//
//   escape_source IN OUT
#include <iconv.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) return 1;
    std::ostringstream ss;
    ss << in.rdbuf();
    std::string src = ss.str(), out;
    iconv_t cd = iconv_open("CP932", "UTF-8");
    for (size_t i = 0; i < src.size();) {
        unsigned char c = static_cast<unsigned char>(src[i]);
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
            ++i;
            continue;
        }
        size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        std::string ch = src.substr(i, len);
        i += len;
        char buf[8];
        char* inp = ch.data();
        size_t inleft = ch.size();
        char* outp = buf;
        size_t outleft = sizeof buf;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &inp, &inleft, &outp, &outleft) == static_cast<size_t>(-1)) {
            out.push_back('?');
            continue;
        }
        for (char* p = buf; p < outp; ++p) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\%03o", static_cast<unsigned char>(*p));
            out += esc;
        }
    }
    iconv_close(cd);
    std::ofstream o(argv[2], std::ios::binary | std::ios::trunc);
    o << out;
    return o ? 0 : 1;
}
