// The editor writes CP932; the tests are written in UTF-8, as every source.
// "点字"_cp932 is the CP932 form of the literal, NUL-terminated and kept for
// the run: it stands where a literal of CP932 bytes would, and the tests
// compare it with what the editor wrote.  A character that CP932 lacks is a
// mistake in the test and ends the run.  (C++20: the literal is a template
// argument, so that each one is converted once.)
#pragma once

#include <iconv.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>

// The length of the UTF-8 character at the front of the bytes, 0 when
// they begin none.
inline std::size_t utf8_character_length(const unsigned char* p, std::size_t n) {
    std::size_t len = p[0] >= 0xC2 && p[0] <= 0xDF ? 2 : p[0] >= 0xE0 && p[0] <= 0xEF ? 3
                      : p[0] >= 0xF0 && p[0] <= 0xF4 ? 4 : 0;
    if (len == 0 || len > n) return 0;
    for (std::size_t k = 1; k < len; ++k)
        if ((p[k] & 0xC0) != 0x80) return 0;
    return len;
}

// The CP932 form of UTF-8 text.  Bytes that begin no UTF-8 character are
// CP932 bytes written as escapes ("\x82\xa0"), and are kept.
inline std::string cp932_of(const std::string& utf8) {
    static const iconv_t cd = iconv_open("CP932", "UTF-8");
    const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8.data());
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        std::size_t len = utf8_character_length(p + i, utf8.size() - i);
        if (len == 0) {
            out.push_back(utf8[i++]);
            continue;
        }
        std::string in = utf8.substr(i, len);
        char buf[8];
        char* from = in.data();
        char* to = buf;
        std::size_t left = len, room = sizeof buf;
        if (cd == reinterpret_cast<iconv_t>(-1) || iconv(cd, &from, &left, &to, &room) == static_cast<std::size_t>(-1)) {
            std::fprintf(stderr, "not CP932 text in a test: %s\n", utf8.c_str());
            std::abort();
        }
        out.append(buf, static_cast<std::size_t>(to - buf));
        i += len;
    }
    return out;
}

template <std::size_t N>
struct Utf8Literal {
    char bytes[N];
    constexpr Utf8Literal(const char (&text)[N]) {  // NOLINT: converts implicitly, as a literal
        for (std::size_t i = 0; i < N; ++i) bytes[i] = text[i];
    }
};

template <Utf8Literal L>
const char* operator""_cp932() {
    // The terminating NUL is converted too.
    static const std::string text = cp932_of(std::string(L.bytes, sizeof L.bytes));
    return text.c_str();
}
