// The editor's own text (messages, help, marks) is written in the sources
// in UTF-8, which every compiler reads as it is; the editor works in CP932,
// the documents' character set, and the console converts back for a UTF-8
// console.
#pragma once

#include <iconv.h>

#include <string>
#include <unordered_map>

// The CP932 forms of the sources' texts, each converted once: messages are
// literals and are written again and again (an echo on every line).  Held
// by the console; neither copied nor moved, since it owns its conversion.
class OwnTexts {
public:
    OwnTexts();
    ~OwnTexts();
    OwnTexts(const OwnTexts&) = delete;
    OwnTexts& operator=(const OwnTexts&) = delete;

    // The CP932 form of a text of the sources, good until the next call.
    // ASCII text comes back as it is; a character that CP932 lacks (none of
    // the sources' texts has one) is dropped.
    const std::string& of(const char* utf8);

private:
    struct Converted {
        std::string utf8, cp932;
    };
    std::string convert(const char* utf8);

    iconv_t to_cp932_;
    // By the address of the text; an entry counts only while the text at
    // its address is still the same.
    std::unordered_map<const char*, Converted> kept_;
    std::string ascii_;
};
