// Writes a data table for the editor from its readable source.
//
//   mkdata SOURCE.txt TARGET.dat
//
// The source is UTF-8, one table line per line.  Lines that begin with '#'
// are comments and empty lines are skipped; every other line is converted
// to CP932 exactly as it stands (spaces included) and written with a CR LF
// line end, as the editor's text-mode files hold it.  A character that
// CP932 lacks is an error.
#include <iconv.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "../src/platform/iconv_loop.h"

static bool to_cp932(iconv_t cd, const std::string& in, std::string& out) {
    out.clear();
    std::string src = in;
    char* inp = src.data();
    size_t inleft = src.size();
    return iconv_append(cd, inp, inleft, out) == 0;
}

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: mkdata SOURCE TARGET\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << "mkdata: cannot read " << argv[1] << "\n";
        return 1;
    }
    iconv_t cd = iconv_open("CP932", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        std::cerr << "mkdata: no UTF-8 to CP932 conversion\n";
        return 1;
    }
    std::string out;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        std::string converted;
        if (!to_cp932(cd, line, converted)) {
            std::cerr << argv[1] << ":" << number << ": not convertible to CP932\n";
            return 1;
        }
        out += converted;
        out += "\r\n";
    }
    iconv_close(cd);
    std::string tmp = std::string(argv[2]) + ".tmp";
    {
        std::ofstream o(tmp, std::ios::binary | std::ios::trunc);
        o << out;
        if (!o) {
            std::cerr << "mkdata: cannot write " << tmp << "\n";
            return 1;
        }
    }
    if (std::rename(tmp.c_str(), argv[2]) != 0) {
        std::cerr << "mkdata: cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
