// The document format and the work file: header check and header line,
// copying, comparison, recount, cutting the tail, existence test.
#include "state/document.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/signals.h"

int check_header(EditorState& st) {
    flush_all(st);
    st.work->rewind();
    st.display_line[0] = '\0';
    st.work->gets(st.display_line, HEADER_READ_LIMIT);
    long p = st.work->tell();
    if (p == HEADER_LENGTH) {
        int code = read_number(st.display_line + 508);
        // A layout that gives no cell per line or no line per page cannot
        // be edited: the editor's own layout stays for such a document.
        if (code / 100 >= 1 && code % 100 >= 1) {
            st.layout_code = code;
            st.columns = code / 100;
            st.lines_per_page = code % 100;
        }
        return 0;
    }
    if (p != 0) {
        say(st, "Header=%ld\n", p);
        return 1;
    }
    st.work->printf("%504s%04d%04d\n", "", st.page + 1, st.layout_code);
    return 0;
}

void write_header(EditorState& st) {
    flush_all(st);
    st.work->rewind();
    st.display_line[0] = '\0';
    st.work->gets(st.display_line, HEADER_READ_LIMIT);
    st.display_line[504] = '\0';
    int pages = st.line_count / st.lines_per_page;
    if (st.line_count % st.lines_per_page > 0) ++pages;
    if (pages == 0) pages = 1;
    // The field holds four digits; a longer count would make a header line
    // that no opening accepts.
    if (pages > 9999) pages = 9999;
    st.document->printf("%s%04d%04d\n", st.display_line, pages, st.layout_code);
}

bool copy_stream(EditorState& st, TextStream* source, TextStream* destination, bool stop_on_ending) {
    flush_all(st);
    size_t length = 0;
    bool stopped = false;
    for (;;) {
        stopped = stop_on_ending && ending_signal() != 0;
        if (stopped || !source->gets(st.input_line, INPUT_LINE_SIZE, &length)) break;
        destination->puts(st.input_line, length);
    }
    flush_all(st);
    st.input_line[0] = '\0';
    return !stopped && !source->read_failed() && !destination->failed();
}

namespace {

// Two header lines (511 characters of a 512-character line read first)
// equal but for the page count field.
bool header_lines_equal(const char* a, const char* b) {
    constexpr size_t PAGE_COUNT_AT = 504, PAGE_COUNT_LENGTH = 4;
    size_t length = std::strlen(a);
    return length == std::strlen(b) && length > PAGE_COUNT_AT + PAGE_COUNT_LENGTH &&
           std::memcmp(a, b, PAGE_COUNT_AT) == 0 &&
           std::strcmp(a + PAGE_COUNT_AT + PAGE_COUNT_LENGTH, b + PAGE_COUNT_AT + PAGE_COUNT_LENGTH) == 0;
}

}  // namespace

int document_differs(EditorState& st) {
    if (!st.document || !st.work) return 0;
    flush_all(st);
    st.document->rewind();
    st.work->rewind();
    for (bool header = true;; header = false) {
        bool a = st.document->gets(st.input_line, INPUT_LINE_SIZE);
        bool b = st.work->gets(st.cut_text, INPUT_LINE_SIZE);
        if (!a && !b) return 0;
        if (a != b) return 1;
        // The page count of the work file's header line is read by no one:
        // a work file rebuilt from a saved document that could not be
        // written again keeps its old count, and is no unsaved work.
        if (header && header_lines_equal(st.input_line, st.cut_text)) continue;
        if (std::strcmp(st.input_line, st.cut_text) != 0) return 1;
    }
}

bool rebuild_work_file(EditorState& st, TextStream*& scratch) {
    flush_all(st);
    bool written = !scratch->failed();
    if (!st.streams.close(scratch) || !written) return false;
    // The scratch file takes the work file's place whole, so the work file
    // is never left half-written.  It is opened before the rename: a work
    // file that could not be opened again stays as it was.
    TextStream* fresh = st.streams.open(st.scratch_name, "r+", true);
    if (!fresh) return false;
    // On disk before it takes the work file's name: a crash never leaves a
    // work file whose content did not reach the disk.
    if (::fsync(fresh->fd()) != 0 || ::rename(st.scratch_name, st.work_name) != 0) {
        st.streams.close(fresh);
        return false;
    }
    st.streams.close(st.work);
    st.work = fresh;
    st.work->seek_end();
    return true;
}

long work_size(EditorState& st) {
    flush_all(st);
    return st.work->tell();
}

bool work_write_failed(EditorState& st) {
    st.work->flush();
    return st.work->failed();
}

void restore_work_file(EditorState& st, long size) {
    // The new stream is opened before the old one is given up, so that the
    // editor keeps a work file even when the file cannot be opened again.
    TextStream* fresh = st.streams.open(st.work_name, "r+", true);
    if (!fresh) return;
    st.streams.close(st.work);
    st.work = fresh;
    // Cut after the old stream is closed: whatever its last flush wrote
    // goes as well.  A cut can only fail on a broken disk; the recount that
    // follows every restore then counts what the file holds.
    if (::ftruncate(st.work->fd(), size) != 0) report_error(st, st.work_name, "元の長さに戻せませんでした", errno);
    st.work->seek_end();
}

void report_work_write_failure(EditorState& st) { say(st, "作業ファイルに書き込めませんでした.\n"); }

void cut_tail(EditorState& st, int n) {
    flush_all(st);
    long size = st.work->tell();
    if (size <= HEADER_LENGTH) return;
    long target = size - n;
    if (target < HEADER_LENGTH) target = HEADER_LENGTH;
    TextStream* scratch = st.streams.open(st.scratch_name, "w+", true);
    if (!scratch) {
        say(st, "作業ファイルを書き換えられませんでした.\n");
        return;
    }
    st.work->rewind();
    st.work->gets(st.display_line, HEADER_READ_LIMIT);
    scratch->puts(st.display_line);
    long offset = HEADER_LENGTH;
    int last = EOF;
    while (offset < target) {
        int c = st.work->getc();
        if (c == EOF) break;
        scratch->putc(c);
        last = c;
        offset += c == '\n' ? 2 : 1;
    }
    if (last == '\n' || last == EOF) st.work->gets(st.cut_text, INPUT_LINE_SIZE);
    char* nl = std::strchr(st.cut_text, '\n');
    if (nl) *nl = '\0';
    if (!rebuild_work_file(st, scratch)) say(st, "作業ファイルを書き換えられませんでした.\n");
}

int file_exists(EditorState& st, const char* name) {
    TextStream* f = st.streams.open(name, "r");
    if (!f) return 0;
    st.streams.close(f);
    return 1;
}
