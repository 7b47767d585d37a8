// The session marker: while a document is open, a small file beside the
// work file records which document the work file was last made equal to
// (at the opening and after every save), and how the document and the work
// file were then.  A clean end removes it; one found at start-up was left
// by a session that was cut off (app/recovery.cpp).
//
// Format (kiv000.mrk), lines ended by LF:
//     kiv-session 1
//     work SIZE HASH
//     document SIZE SECONDS.NANOSECONDS HASH
//     PATH
// SIZE in bytes, HASH the 64-bit FNV-1a hash of all the file's bytes (16
// hex digits), SECONDS.NANOSECONDS the document's modification time, PATH
// the document's absolute path: every byte up to the file's last LF.
#pragma once

#include <cstdint>
#include <string>

#include "state/editor_state.h"

// The same bytes (by size and hash).
bool same_content(const FileState& a, const FileState& b);
// The same bytes and modification time.
bool unchanged(const FileState& then, const FileState& now);
// The state of an open file, read without moving its offset; of a named
// file.  False, errno set, when it cannot be read.
[[nodiscard]] bool state_of(int fd, FileState& state);
[[nodiscard]] bool state_of(const char* name, FileState& state);

struct SessionMarker {
    FileState work, document;
    std::string path;  // the document's absolute path
};

// Reads the marker: 0 when there is none, 1 when read, -1 for one that
// cannot be read or understood.
int read_session_marker(const EditorState& st, SessionMarker& m);
// Writes the marker for the open document and work file, equal as they
// are now.  A marker that cannot be written is reported; editing goes on.
void mark_session(EditorState& st);
// Removes the marker.  False, reported, when it stays.
bool unmark_session(EditorState& st);
