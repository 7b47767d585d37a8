// The editor's own text (messages, help, marks) is written in the sources
// in UTF-8, which every compiler reads as it is; the editor works in CP932,
// the documents' character set, and the console converts back for a UTF-8
// console.
#pragma once

#include <string>

// The CP932 form of a text of the sources, good until the next call.
// ASCII text comes back as it is; a character that CP932 lacks (none of
// the sources' texts has one) is dropped.
const std::string& own_text(const char* utf8);
