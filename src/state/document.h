// The document format and the work file.
#pragma once

#include <string>

#include "state/editor_state.h"

// The one reader of a document or the work file, and of the braille files
// pasted into it.  By default it reads the file from its start: first the
// header line (HEADER_READ_LIMIT - 1 characters at most, line end kept),
// then, one `next` at a time, the body in reads of at most
// INPUT_LINE_SIZE - 1 characters, a line end kept only as the last one.
// Every read goes into the reader's own buffer.
class DocumentReader {
public:
    enum class Start {
        header,  // rewound; the header line is read first
        lines,   // rewound; the header line is read as body lines are
        here,    // from where the file stands
    };
    explicit DocumentReader(TextStream* file, Start start = Start::header);
    DocumentReader(const DocumentReader&) = delete;
    DocumentReader& operator=(const DocumentReader&) = delete;

    // The header line; empty for an empty file and without Start::header.
    const char* header() const { return header_; }
    // Reads the next piece of the body; false at the end of the file.
    bool next() { return file_->gets(line_, INPUT_LINE_SIZE, &length_); }
    // The last read, NUL-terminated; empty before the first.
    char* line() { return line_; }
    const char* line() const { return line_; }
    size_t length() const { return length_; }
    // Reads on to the end of the file; the last read stays in line().
    void read_through() {
        while (next()) {}
    }

private:
    TextStream* file_;
    size_t length_ = 0;
    char header_[HEADER_READ_LIMIT];
    char line_[INPUT_LINE_SIZE];
};

// The header line of a document or the work file, read from its start by
// a DocumentReader: the file then stands at its first body line.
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
// either is not open).  Both are read from their start; the last line read
// of the work file stays in cut_text, where a write-back finds it.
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
