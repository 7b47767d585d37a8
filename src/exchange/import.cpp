// Text import: a plain CP932 text file turned into braille through the
// import table and appended to the work file (the '<' command with the 'z'
// switch).
//
// First pass: every character of the text becomes dot-number text in the
// scratch file, printable ASCII as it stands, everything else through the
// import table, each value on a line of its own.  Second pass: the
// dot-number text is cut into cells, which the cell table turns into
// braille characters.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "exchange/exchange.h"
#include "input/input.h"
#include "platform/signals.h"
#include "platform/text_encoding.h"
#include "render/recount.h"
#include "state/document.h"
#include "state/tables.h"

size_t decode_import_cell(EditorState& st, char* text) {
    char mark;
    size_t used = read_cell(st, text, false, mark);
    st.cell_output = mark;
    if (mark == ' ' || std::strchr(st.dot_pattern, '1')) {
        const char* cell = cell_line_by_pattern(st, st.dot_pattern);
        if (cell) st.cell_output = cell[6];
    }
    return used;
}

namespace {

// How many bytes the character at the front of the text occupies: two for
// a lead byte followed by a trail byte, else one.
size_t character_length(const char* text) {
    unsigned char c = static_cast<unsigned char>(text[0]);
    unsigned char next = static_cast<unsigned char>(text[1]);
    bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
    bool trail = (next >= 0x40 && next <= 0x7E) || (next >= 0x80 && next <= 0xFC);
    return lead && trail ? 2 : 1;
}

// A character as it goes into a file: a newline is CR LF.
void put_file_char(std::string& bytes, char c) {
    if (c == '\n') bytes += '\r';
    bytes += c;
}

// The second pass on one read of the scratch file (a line, or 511
// characters of a longer one): its cells and line breaks appended to
// `cells` as they go into the work file.
void decode_read(EditorState& st, char* text, std::string& cells) {
    size_t length = std::strlen(text);
    if (length > 0 && text[length - 1] == '\n') text[length - 1] = '\0';
    while (text[0] != '\0') {
        if (text[0] >= '0' && text[0] <= '9') {
            text += decode_import_cell(st, text);
            if (st.cell_output != 0) put_file_char(cells, st.cell_output);
        } else {
            if (text[0] == '/') put_file_char(cells, '\n');
            ++text;
        }
    }
}

// The scratch file read back as the second pass reads it: the text written
// to it is cut into the same reads (a line, or 511 characters of a longer
// one) as it goes out, and each read is decoded at once, its cells
// appended to `cells`.
class ScratchReads {
public:
    ScratchReads(EditorState& st, std::string& cells) : st_(st), cells_(cells) {}
    bool at_line_start() const { return length_ == 0; }
    void put(char c) {
        read_[length_++] = c;
        if (c == '\n' || length_ == INPUT_LINE_SIZE - 1) finish();
    }
    // The last line, when it has no newline.
    void finish() {
        if (length_ == 0) return;
        read_[length_] = '\0';
        length_ = 0;
        decode_read(st_, read_, cells_);
    }

private:
    EditorState& st_;
    std::string& cells_;
    char read_[INPUT_LINE_SIZE];
    size_t length_ = 0;
};

// What one line of the import table gives: its value and a newline, the
// same as it goes into the scratch file, and the cells of a read that holds
// the value alone, which is how nearly every value stands.  The values are
// decoded once per import.
struct ImportValue {
    std::string line, file_bytes, cells;
    bool one_read = false;  // the line fits one read
};

std::vector<ImportValue> import_values(EditorState& st) {
    std::vector<ImportValue> values(st.import_lines.size());
    for (size_t i = 0; i < values.size(); ++i) {
        const std::string& entry = st.import_lines[i];
        size_t key_length = import_key_length(entry);
        if (key_length == 0) continue;
        ImportValue& v = values[i];
        v.line = entry.substr(key_length + 1) + "\n";
        for (char c : v.line) put_file_char(v.file_bytes, c);
        v.one_read = v.line.size() < INPUT_LINE_SIZE;
        if (v.one_read) {
            char read[INPUT_LINE_SIZE];
            std::memcpy(read, v.line.c_str(), v.line.size() + 1);
            decode_read(st, read, v.cells);
        }
    }
    return values;
}

// Writes the bytes gathered for a file; a failure stays on the stream.
void write_out(TextStream* file, std::string& bytes) {
    file->write(bytes.data(), bytes.size());
    bytes.clear();
}

// Both passes in one sweep over the text: each character becomes
// dot-number text in the scratch file, and the scratch text is decoded as
// the second pass reads it back, its cells appended to the work file.  The
// bytes of each text line go out together.
void convert_text(EditorState& st) {
    const ImportIndex index(st.import_lines);
    const std::vector<ImportValue> values = import_values(st);
    std::string scratch, cells;
    ScratchReads reads(st, cells);
    // A signal that ends the editor stops the import, which is then taken
    // back.
    while (ending_signal() == 0 && st.import_source->gets(st.input_line, INPUT_LINE_SIZE)) {
        char* nl = std::strchr(st.input_line, '\n');
        if (nl) *nl = '/';
        for (const char* text = st.input_line; text[0] != '\0';) {
            // A printable ASCII character goes into the scratch file as it
            // stands.
            unsigned char c = static_cast<unsigned char>(text[0]);
            if (c >= 0x21 && c <= 0x7F) {
                scratch += *text;
                reads.put(*text++);
                continue;
            }
            size_t key_length = 0;
            int line = index.find(text, key_length);
            if (line < 0) {
                // A character without a key is dropped, and only that one.
                text += character_length(text);
                continue;
            }
            text += key_length;
            const ImportValue& value = values[static_cast<size_t>(line)];
            scratch += value.file_bytes;
            if (value.one_read && reads.at_line_start()) {
                cells += value.cells;
            } else {
                for (char v : value.line) reads.put(v);
            }
        }
        write_out(st.exchange, scratch);
        write_out(st.work, cells);
        // The line is consumed.
        st.input_line[0] = '\0';
    }
    st.exchange->end_here();
    reads.finish();
    write_out(st.work, cells);
}

// Opens the text to import.  A text in UTF-8 is converted to CP932 piece
// by piece as it is read; a CP932 text is read as it is; anything else is
// refused, and so are the reasons reported.  Neither is ever held in
// memory whole.
TextStream* open_import_source(EditorState& st) {
    TextStream* source = st.streams.open(st.exchange_name, "r");
    if (!source) {
        report_error(st, st.exchange_name, "開けません", errno);
        return nullptr;
    }
    int fd = source->fd();
    TextVerdict verdict;
    if (!check_text_file(fd, verdict)) {
        report_error(st, st.exchange_name, "読み込めません", errno);
        st.streams.close(source);
        return nullptr;
    }
    if (verdict.kind == TextKind::refused) {
        report_error(st, st.exchange_name, verdict.reason.c_str());
        st.streams.close(source);
        return nullptr;
    }
    if (verdict.broken > 0) report_error(st, st.exchange_name, broken_text_report(verdict).c_str());
    if (verdict.kind == TextKind::cp932) {
        source->rewind();
        return source;
    }
    struct Reader {
        int fd;
        Utf8ToCp932 converter;
        bool done = false;
        ~Reader() { ::close(fd); }
    };
    auto reader = std::make_shared<Reader>();
    reader->fd = ::dup(fd);
    st.streams.close(source);
    if (reader->fd < 0) return nullptr;
    return st.streams.open_filtered([reader](std::string& out) {
        if (reader->done) return 0;
        char piece[1 << 16];
        ssize_t got;
        do {
            got = ::read(reader->fd, piece, sizeof piece);
        } while (got < 0 && errno == EINTR);
        if (got < 0) return -1;
        reader->done = got == 0;
        reader->converter.feed(piece, static_cast<size_t>(got), reader->done, out);
        return 1;
    });
}

}  // namespace

void import_text(EditorState& st) {
    // The source is read while the scratch file is created anew: the paste
    // command has made sure that it is none of the editor's own files.
    st.voicing_pending = 0;
    st.import_source = open_import_source(st);
    if (!st.import_source) {
        say(st, "読み込めませんでした.\n");
        return;
    }
    st.exchange = st.streams.open_over(st.scratch_name, true);
    if (!st.exchange) {
        st.streams.close(st.import_source);
        say(st, "ファイルを作れませんでした.\n");
        return;
    }

    long before = work_size(st);
    convert_text(st);
    bool source_failed = st.import_source->read_failed() || st.import_source->saw_nul() || ending_signal() != 0;
    if (st.import_source->saw_nul()) report_error(st, st.exchange_name, "NUL を含むため読み込めません");
    st.streams.close(st.import_source);
    flush_all(st);
    bool scratch_failed = st.exchange->failed();
    st.streams.close(st.exchange);
    if (source_failed || scratch_failed || work_write_failed(st)) {
        // The work file goes back to what it held before the import.
        restore_work_file(st, before);
        if (source_failed) {
            say(st, "読み込めませんでした.\n");
        } else if (scratch_failed) {
            say(st, "ファイルを作れませんでした.\n");
        } else {
            report_work_write_failure(st);
        }
        recount(st);
        return;
    }

    say(st, "ok\n");
    recount(st);
}
