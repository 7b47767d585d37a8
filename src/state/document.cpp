// The document format and the work file: header check and header line,
// copying, comparison, recount, cutting the tail, existence test.
#include "state/document.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/signals.h"

DocumentReader::DocumentReader(TextStream* file, Start start) : file_(file) {
    header_[0] = '\0';
    line_[0] = '\0';
    if (start == Start::here) return;
    file->rewind();
    if (start == Start::header) file->gets(header_, HEADER_READ_LIMIT);
}

std::string read_header_line(TextStream* file) { return DocumentReader(file).header(); }

int check_header(EditorState& st) {
    flush_all(st);
    std::string header = read_header_line(st.files.work);
    long p = st.files.work->tell();
    if (p == HEADER_LENGTH) {
        int code = read_number(header.c_str() + 508);
        // A layout that gives no cell per line or no line per page cannot
        // be edited: the editor's own layout stays for such a document.
        if (code / 100 >= 1 && code % 100 >= 1) {
            st.session.layout_code = code;
            st.session.columns = code / 100;
            st.session.lines_per_page = code % 100;
        }
        return 0;
    }
    if (p != 0) {
        say(st, "Header=%ld\n", p);
        return 1;
    }
    st.files.work->printf("%504s%04d%04d\n", "", st.session.page + 1, st.session.layout_code);
    return 0;
}

void write_header(EditorState& st, TextStream* destination) {
    flush_all(st);
    std::string header = read_header_line(st.files.work);
    // The page count and the layout are written anew.
    header.resize(504, '\0');
    int pages = st.session.line_count / st.session.lines_per_page;
    if (st.session.line_count % st.session.lines_per_page > 0) ++pages;
    if (pages == 0) pages = 1;
    // The field holds four digits; a longer count would make a header line
    // that no opening accepts.
    if (pages > 9999) pages = 9999;
    destination->printf("%s%04d%04d\n", header.c_str(), pages, st.session.layout_code);
}

bool copy_stream(EditorState& st, TextStream* source, TextStream* destination, bool stop_on_ending) {
    flush_all(st);
    DocumentReader reader(source, DocumentReader::Start::here);
    bool stopped = false;
    for (;;) {
        stopped = stop_on_ending && ending_signal() != 0;
        if (stopped || !reader.next()) break;
        destination->puts(reader.line(), reader.length());
    }
    flush_all(st);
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

int document_differs(EditorState& st, TextStream* document, TextStream* work) {
    if (!document || !work) return 0;
    flush_all(st);
    DocumentReader saved(document, DocumentReader::Start::lines), worked(work, DocumentReader::Start::lines);
    bool any_worked = false;
    // The work file's line read last stays behind in the cut text, as the
    // editor has always left it: a write-back typed after the next
    // document was opened finds that line.
    auto leave = [&](int result) {
        if (any_worked) copy_text(st.session.cut_text, INPUT_LINE_SIZE, worked.line());
        return result;
    };
    for (bool header = true;; header = false) {
        bool a = saved.next();
        bool b = worked.next();
        any_worked = any_worked || b;
        if (!a && !b) return leave(0);
        if (a != b) return leave(1);
        // The page count of the work file's header line is read by no one:
        // a work file rebuilt from a saved document that could not be
        // written again keeps its old count, and is no unsaved work.
        if (header && header_lines_equal(saved.line(), worked.line())) continue;
        if (std::strcmp(saved.line(), worked.line()) != 0) return leave(1);
    }
}

bool rebuild_work_file(EditorState& st, TextStream*& scratch) {
    flush_all(st);
    bool written = !scratch->failed();
    if (!st.files.streams.close(scratch) || !written) return false;
    // The scratch file takes the work file's place whole, so the work file
    // is never left half-written.  It is opened before the rename: a work
    // file that could not be opened again stays as it was.
    TextStream* fresh = st.files.streams.open(st.files.scratch_name, "r+", true);
    if (!fresh) return false;
    // On disk before it takes the work file's name: a crash never leaves a
    // work file whose content did not reach the disk.
    if (::fsync(fresh->fd()) != 0 || ::rename(st.files.scratch_name, st.files.work_name) != 0) {
        st.files.streams.close(fresh);
        return false;
    }
    st.files.streams.close(st.files.work);
    st.files.work = fresh;
    st.files.work->seek_end();
    return true;
}

long work_size(EditorState& st) {
    flush_all(st);
    return st.files.work->tell();
}

bool work_write_failed(EditorState& st) {
    st.files.work->flush();
    return st.files.work->failed();
}

void restore_work_file(EditorState& st, long size) {
    // The new stream is opened before the old one is given up, so that the
    // editor keeps a work file even when the file cannot be opened again.
    TextStream* fresh = st.files.streams.open(st.files.work_name, "r+", true);
    if (!fresh) return;
    st.files.streams.close(st.files.work);
    st.files.work = fresh;
    // Cut after the old stream is closed: whatever its last flush wrote
    // goes as well.  A cut can only fail on a broken disk; the recount that
    // follows every restore then counts what the file holds.
    if (::ftruncate(st.files.work->fd(), size) != 0)
        report_error(st, st.files.work_name, "元の長さに戻せませんでした", errno);
    st.files.work->seek_end();
}

void report_work_write_failure(EditorState& st) { say(st, "作業ファイルに書き込めませんでした.\n"); }

void cut_tail(EditorState& st, int n) {
    flush_all(st);
    long size = st.files.work->tell();
    if (size <= HEADER_LENGTH) return;
    long target = size - n;
    if (target < HEADER_LENGTH) target = HEADER_LENGTH;
    TextStream* scratch = st.files.streams.open(st.files.scratch_name, "w+", true);
    if (!scratch) {
        say(st, "作業ファイルを書き換えられませんでした.\n");
        return;
    }
    scratch->puts(read_header_line(st.files.work).c_str());
    long offset = HEADER_LENGTH;
    int last = EOF;
    while (offset < target) {
        int c = st.files.work->getc();
        if (c == EOF) break;
        scratch->putc(c);
        last = c;
        offset += c == '\n' ? 2 : 1;
    }
    if (last == '\n' || last == EOF) st.files.work->gets(st.session.cut_text, INPUT_LINE_SIZE);
    char* nl = std::strchr(st.session.cut_text, '\n');
    if (nl) *nl = '\0';
    if (!rebuild_work_file(st, scratch)) say(st, "作業ファイルを書き換えられませんでした.\n");
}

int file_exists(EditorState& st, const char* name) {
    TextStream* f = st.files.streams.open(name, "r");
    if (!f) return 0;
    st.files.streams.close(f);
    return 1;
}
