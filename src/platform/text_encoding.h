// Telling a text file's encoding by its bytes.
#pragma once

// Reads the open file from its start and tells whether it is what the
// editor takes for UTF-8 (see Utf8Check); the file then stands at its start
// again.  False, with errno set, when it could not be read.
[[nodiscard]] bool file_is_utf8(int fd, bool& utf8);
