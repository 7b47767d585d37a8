// The document format and the work file.
#pragma once

#include <string>

#include "state/editor_state.h"

// The header line of a document or the work file, read from its start
// (HEADER_READ_LIMIT - 1 characters at most, line end kept): the file then
// stands at its first body line.  Empty for an empty file.
std::string read_header_line(TextStream* file);
// 0 when the work file's header line is accepted (or written anew into an
// empty work file), 1 when it is refused ("Header=%ld\n" printed).
int check_header(EditorState& st);
// Writes a document's header line, made from the work file's header line
// and the page count, to `destination`.
void write_header(EditorState& st, TextStream* destination);
// Copies the source from where it stands to its end, line by line.  False
// when a read or a write failed, or, with `stop_on_ending`, when a signal
// that ends the editor stopped the copy.
[[nodiscard]] bool copy_stream(EditorState& st, TextStream* source, TextStream* destination,
                               bool stop_on_ending = false);
// 1 when the document and the work file differ, 0 when they are equal (or
// either is not open).  Both are read from their start.
int document_differs(EditorState& st, TextStream* document, TextStream* work);
// Removes the last n bytes of the work file (never the header line) and
// keeps the first removed line in cut_text.
void cut_tail(EditorState& st, int n);
// 1 when the file can be opened for reading.
int file_exists(EditorState& st, const char* name);
// The size of the work file, which stands at its end: a mark to go back to
// when an append fails.
long work_size(EditorState& st);
// True when something written to the work file since it was opened did not
// reach the file (disk full, file too large).
bool work_write_failed(EditorState& st);
// Cuts the work file back to `size` bytes after a failed append and leaves
// it open at its end, its write failure cleared.
void restore_work_file(EditorState& st, long size);
// The message for a failed append.
void report_work_write_failure(EditorState& st);
// Replaces the work file by the scratch file (which must be open in
// *scratch, standing anywhere): the scratch file is renamed over the work
// file, so the work file is either the old one or the new one whole.
// Closes the scratch stream.  Returns false when the work file could not be
// rebuilt; it is then as it was.
[[nodiscard]] bool rebuild_work_file(EditorState& st, TextStream*& scratch);
