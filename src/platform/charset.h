// Character sets: UTF-8 checked, and converted to and from CP932.
#pragma once

#include <cstddef>
#include <string>

// The text without the bytes that are no part of a valid UTF-8 sequence.
std::string drop_broken_utf8(const std::string& text);

// UTF-8 to CP932, piece by piece: a byte order mark at the start and every
// character that CP932 lacks are dropped; a character cut by the end of a
// piece waits for the next one.
class Utf8ToCp932 {
public:
    Utf8ToCp932();
    ~Utf8ToCp932();
    Utf8ToCp932(const Utf8ToCp932&) = delete;
    Utf8ToCp932& operator=(const Utf8ToCp932&) = delete;
    // Appends the conversion of the piece to `out`; `last` for the last one.
    void feed(const char* p, size_t n, bool last, std::string& out);

private:
    void* cd_;
    std::string pending_;
    bool started_ = false;
};

std::string utf8_to_cp932(const std::string& text);
// UTF-8 text as far as CP932 can hold it, still in UTF-8: what CP932 lacks
// (and a byte order mark at the start) dropped, as a CP932 console shows it.
std::string within_cp932(const std::string& text);
// CP932 text to UTF-8.  A byte sequence that is not CP932 is kept as it
// is.
std::string cp932_to_utf8(const std::string& text);
