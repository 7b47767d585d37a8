// The loop around iconv(3) that every conversion of a character set here
// runs: the editor's console and text files, and the build tool that
// writes the data tables.  Header only, so that the build tool can take it
// without the editor's library.
#pragma once

#include <iconv.h>

#include <cerrno>
#include <cstddef>
#include <string>

// Converts the `left` bytes at `in`, appending the result to `out`, up to
// the end or to the first sequence that the conversion cannot take.
// Returns 0 once every byte was converted; otherwise the reason (EILSEQ, or
// EINVAL for a sequence cut by the end), with `in` and `left` at that
// sequence.
inline int iconv_append(iconv_t cd, char*& in, size_t& left, std::string& out) {
    char buf[4096];
    while (left > 0) {
        char* o = buf;
        size_t room = sizeof buf;
        size_t r = iconv(cd, &in, &left, &o, &room);
        int error = r == static_cast<size_t>(-1) ? errno : 0;
        out.append(buf, static_cast<size_t>(o - buf));
        if (error != 0 && error != E2BIG) return error;
    }
    return 0;
}
