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

#include <algorithm>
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
    st.session.cell_output = mark;
    if (mark == ' ' || std::strchr(st.session.dot_pattern, '1')) {
        const char* cell = cell_line_by_pattern(st.tables.cells, st.session.dot_pattern);
        if (cell) st.session.cell_output = cell[6];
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

// A piece of at most sixteen bytes copied to `to` in one move of sixteen:
// the bytes behind it are copied too (and then written over), so there
// must be sixteen to read and room for sixteen.  Returns the end.
constexpr size_t MOVE = 16;
char* put_piece(char* to, const char* piece, size_t n) {
    std::memcpy(to, piece, MOVE);
    return to + n;
}

// Bytes on their way to a file, gathered a text line at a time, and kept
// after it while the file's buffer would keep them.  Room for all that a
// text line can give is made before it, and its pieces are put at a cursor
// of the caller's, which is then the end.
class Gathered {
public:
    Gathered() = default;
    // With room for `expected` bytes made at once; the pages are touched
    // only as the bytes come.
    explicit Gathered(size_t expected) { bytes_.reserve(expected); }
    // The end, with room for n bytes and the last piece's overshoot.
    char* room(size_t n) {
        if (size_ + n + MOVE > bytes_.size()) bytes_.resize(size_ + n + MOVE);
        return bytes_.data() + size_;
    }
    void end_at(const char* end) { size_ = static_cast<size_t>(end - bytes_.data()); }
    // A character as it goes into a file: a newline is CR LF.
    void put_file_char(char c) {
        char* to = room(2);
        if (c == '\n') *to++ = '\r';
        *to++ = c;
        end_at(to);
    }
    void append(const char* bytes, size_t n) {
        std::memcpy(room(n), bytes, n);
        size_ += n;
    }
    const char* data() const { return bytes_.data(); }
    size_t size() const { return size_; }
    void clear() { size_ = held_ = 0; }
    // Ends a piece (a text line's bytes): the pieces go to the file in the
    // writes that a write of each would make, and are held here while the
    // file's buffer would hold them.  A failure stays on the stream.
    void end_piece(TextStream* file) {
        const size_t from = file->write_held(bytes_.data(), held_, size_ - held_);
        if (from > 0) {
            std::memmove(bytes_.data(), bytes_.data() + from, size_ - from);
            size_ -= from;
        }
        held_ = size_;
    }
    // Writes the bytes gathered; a failure stays on the stream.
    void write_to(TextStream* file) {
        file->write(bytes_.data(), size_);
        size_ = held_ = 0;
    }

private:
    std::vector<char> bytes_;
    size_t size_ = 0;
    size_t held_ = 0;  // of pieces ended, not yet written
};

// What a file's buffer holds and a text line after it, the most that the
// bytes gathered for a file come to but for a line of long values.
constexpr size_t MOST_GATHERED = TextStream::BUFFER_SIZE + INPUT_LINE_SIZE * MOVE + MOVE;

// The second pass on one read of the scratch file (a line, or 511
// characters of a longer one): its cells and line breaks appended to `cells` as they go into
// the work file.
void decode_read(EditorState& st, char* text, Gathered& cells) {
    size_t length = std::strlen(text);
    if (length > 0 && text[length - 1] == '\n') text[length - 1] = '\0';
    while (text[0] != '\0') {
        if (text[0] >= '0' && text[0] <= '9') {
            text += decode_import_cell(st, text);
            if (st.session.cell_output != 0) cells.put_file_char(st.session.cell_output);
        } else {
            if (text[0] == '/') cells.put_file_char('\n');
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
    ScratchReads(EditorState& st, Gathered& cells) : st_(st), cells_(cells) {}
    void put(char c) {
        read_[length_++] = c;
        if (c >= '0' && c <= '9') has_digit_ = true;
        if (c == '\n' || length_ == INPUT_LINE_SIZE - 1) finish();
    }
    // Whether a line of the given length (its newline included), put now,
    // gives what it gives in a read of its own after the cells of the read
    // so far.  So it does when that read holds no digit (every character of
    // it stands alone: a line break for each '/', nothing for the rest) and
    // the line ends it.
    bool decodes_alone(size_t line_length) const {
        return !has_digit_ && length_ + line_length < INPUT_LINE_SIZE;
    }
    bool empty() const { return length_ == 0; }
    // Decodes the read so far: the last line, when it has no newline, or
    // the characters before a line that decodes alone.
    void finish() {
        if (length_ == 0) return;
        read_[length_] = '\0';
        length_ = 0;
        has_digit_ = false;
        decode_read(st_, read_, cells_);
    }

private:
    EditorState& st_;
    Gathered& cells_;
    char read_[INPUT_LINE_SIZE];
    size_t length_ = 0;
    bool has_digit_ = false;
};

// What the lines of the import table give: each value and a newline, the
// same as it goes into the scratch file, and the cells of a read that holds
// the line alone, which is how nearly every value stands.  The values are
// decoded once per import; their bytes stand together, with room behind
// them for the moves of Gathered.
class ImportValues {
public:
    struct Value {
        uint32_t file_at = 0, file_length = 0;    // in bytes(): as it goes into the scratch file
        uint32_t cells_at = 0, cells_length = 0;  // in bytes(): the cells of a read of the line alone
        uint32_t line_length = 0;                 // of line()
        // The line fits one read, and both pieces one move each.
        bool moves_whole = false;
    };
    explicit ImportValues(EditorState& st) : values_(st.tables.import_lines.size()), lines_(values_.size()) {
        Gathered cells;
        for (size_t i = 0; i < values_.size(); ++i) {
            const std::string& entry = st.tables.import_lines[i];
            size_t key_length = import_key_length(entry);
            if (key_length == 0) continue;
            Value& v = values_[i];
            std::string& line = lines_[i];
            line = entry.substr(key_length + 1) + "\n";
            v.line_length = static_cast<uint32_t>(line.size());
            v.file_at = static_cast<uint32_t>(bytes_.size());
            for (char c : line) {
                if (c == '\n') bytes_ += '\r';
                bytes_ += c;
            }
            v.file_length = static_cast<uint32_t>(bytes_.size() - v.file_at);
            if (line.size() < INPUT_LINE_SIZE) {
                char read[INPUT_LINE_SIZE];
                std::memcpy(read, line.c_str(), line.size() + 1);
                decode_read(st, read, cells);
                v.cells_at = static_cast<uint32_t>(bytes_.size());
                v.cells_length = static_cast<uint32_t>(cells.size());
                bytes_.append(cells.data(), cells.size());
                cells.clear();
                v.moves_whole = v.file_length <= MOVE && v.cells_length <= MOVE;
            }
        }
        // Room behind the last piece for its move.
        bytes_.append(MOVE, '\0');
    }
    const Value& operator[](size_t line) const { return values_[line]; }
    // The value of a line and a newline.
    const std::string& line(size_t line) const { return lines_[line]; }
    const char* bytes() const { return bytes_.data(); }

private:
    std::vector<Value> values_;
    std::vector<std::string> lines_;
    std::string bytes_;
};

// The values of the keys that are a pair of bytes of their own, by the
// pair's place in the index, where both of their pieces fit a move: a
// character that is the first such key at its place, after a read that
// holds nothing yet, is two moves, unless a longer key before it at the
// place may match the text.
class PairValues {
public:
    // Whether the place has such a value, and whether longer keys come
    // first at it.
    enum class Kind : uint8_t { none, alone, longer_before };
    struct alignas(64) Pieces {
        char file[MOVE];
        char cells[MOVE];
        uint8_t file_length = 0;
        uint8_t cells_length = 0;
        Kind kind = Kind::none;
    };
    PairValues(const ImportIndex& index, const ImportValues& values) : pieces_(index.places()) {
        std::string fourth;
        for (size_t place = 0; place < pieces_.size(); ++place) {
            fourth.clear();
            int line = index.first_pair_line(place, fourth);
            if (line < 0) continue;
            const ImportValues::Value& value = values[static_cast<size_t>(line)];
            // A value of nothing at all is a move of nothing, too rare to need one.
            if (!value.moves_whole || value.file_length == 0) continue;
            Pieces& p = pieces_[place];
            std::memcpy(p.file, values.bytes() + value.file_at, MOVE);
            std::memcpy(p.cells, values.bytes() + value.cells_at, MOVE);
            p.file_length = static_cast<uint8_t>(value.file_length);
            p.cells_length = static_cast<uint8_t>(value.cells_length);
            p.kind = fourth.empty() ? Kind::alone : Kind::longer_before;
            for (char c : fourth) fourth_byte_[static_cast<unsigned char>(c)] = true;
        }
        for (unsigned c = 0; c < 256; ++c) rows_[c] = pieces_.data() + index.row_of(static_cast<unsigned char>(c)) * 256;
    }
    // The pieces of the character at the front of the text, or nullptr
    // where the text needs a look through all the keys of its place.  The
    // byte after the first is read even where the first is the NUL at the
    // end.
    const Pieces* find(const char* text) const {
        const Pieces* p = rows_[static_cast<unsigned char>(text[0])] + static_cast<unsigned char>(text[1]);
        if (p->kind == Kind::alone) return p;
        if (p->kind == Kind::none) return nullptr;
        // A longer key has a byte 2, and a byte 3 among those.
        if (text[2] != '\0' && fourth_byte_[static_cast<unsigned char>(text[3])]) return nullptr;
        return p;
    }

private:
    std::vector<Pieces> pieces_;
    const Pieces* rows_[256];     // by first byte: its row of pieces; row 0, of no values, for a byte that begins no key
    bool fourth_byte_[256] = {};  // the byte 3 of a longer key before a pair's
};

// Both passes in one sweep over the text: each character becomes
// dot-number text in the scratch file, and the scratch text is decoded as
// the second pass reads it back, its cells appended to the work file.  The
// bytes of each text line go out together.
void convert_text(EditorState& st) {
    const ImportIndex index(st.tables.import_lines);
    const ImportValues values(st);
    const PairValues pairs(index, values);
    const char* pieces = values.bytes();
    Gathered scratch(MOST_GATHERED), cells(MOST_GATHERED);
    ScratchReads reads(st, cells);
    // A line of the text, and a byte behind the room for it: whatever lies
    // behind its end is never read as a character.
    char source_line[INPUT_LINE_SIZE + 1] = {};
    size_t length = 0;
    // A signal that ends the editor stops the import, which is then taken
    // back.
    while (ending_signal() == 0 && st.files.import_source->gets(source_line, INPUT_LINE_SIZE, &length)) {
        // The line's one line feed, if it has one, is its last byte: a
        // NUL before it ends the line as a C string, which is the length.
        if (length > 0 && source_line[length - 1] == '\n') source_line[length - 1] = '/';
        // No character gives more to either file than a move, or else its
        // value, whose bytes are put each in their turn.
        const size_t most = length * MOVE;
        char* to_scratch = scratch.room(most);
        char* to_cells = cells.room(most);
        // The bytes of a long value and what the second pass decodes go in
        // at the end, with room made again after them.
        auto put_at_end = [&](Gathered& bytes, char*& to, auto put) {
            bytes.end_at(to);
            put();
            to = bytes.room(most);
        };
        for (const char* text = source_line;;) {
            if (reads.empty()) {
                // The NUL at the end, like every byte that begins no key,
                // has the row of no values.
                for (const PairValues::Pieces* p; (p = pairs.find(text)) != nullptr;) {
                    to_scratch = put_piece(to_scratch, p->file, p->file_length);
                    to_cells = put_piece(to_cells, p->cells, p->cells_length);
                    text += 2;
                }
            }
            // A printable ASCII character goes into the scratch file as it
            // stands.
            char c = text[0];
            if (c == '\0') break;
            if (static_cast<unsigned char>(c) >= 0x21 && static_cast<unsigned char>(c) <= 0x7F) {
                *to_scratch++ = c;
                put_at_end(cells, to_cells, [&] { reads.put(c); });
                ++text;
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
            const ImportValues::Value& value = values[static_cast<size_t>(line)];
            if (value.moves_whole && (reads.empty() || reads.decodes_alone(value.line_length))) {
                to_scratch = put_piece(to_scratch, pieces + value.file_at, value.file_length);
                if (!reads.empty()) put_at_end(cells, to_cells, [&] { reads.finish(); });
                to_cells = put_piece(to_cells, pieces + value.cells_at, value.cells_length);
                continue;
            }
            put_at_end(scratch, to_scratch, [&] { scratch.append(pieces + value.file_at, value.file_length); });
            put_at_end(cells, to_cells, [&] {
                for (char v : values.line(static_cast<size_t>(line))) reads.put(v);
            });
        }
        scratch.end_at(to_scratch);
        cells.end_at(to_cells);
        scratch.end_piece(st.files.exchange);
        cells.end_piece(st.files.work);
    }
    scratch.write_to(st.files.exchange);
    st.files.exchange->end_here();
    reads.finish();
    cells.end_piece(st.files.work);
    cells.write_to(st.files.work);
}

// Opens the text to import.  A text in UTF-8 is converted to CP932 piece
// by piece as it is read; a CP932 text is read as it is; anything else is
// refused, and so are the reasons reported.  Neither is ever held in
// memory whole.
TextStream* open_import_source(EditorState& st) {
    TextStream* source = st.files.streams.open(st.files.exchange_name, "r");
    if (!source) {
        report_error(st, st.files.exchange_name, "開けません", errno);
        return nullptr;
    }
    int fd = source->fd();
    TextVerdict verdict;
    if (!check_text_file(fd, verdict)) {
        report_error(st, st.files.exchange_name, "読み込めません", errno);
        st.files.streams.close(source);
        return nullptr;
    }
    if (verdict.kind == TextKind::refused) {
        report_error(st, st.files.exchange_name, verdict.reason.c_str());
        st.files.streams.close(source);
        return nullptr;
    }
    if (verdict.broken > 0) report_error(st, st.files.exchange_name, broken_text_report(verdict).c_str());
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
    st.files.streams.close(source);
    if (reader->fd < 0) return nullptr;
    return st.files.streams.open_filtered([reader](std::string& out) {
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
    st.session.voicing_pending = false;
    st.files.import_source = open_import_source(st);
    if (!st.files.import_source) {
        say(st, "読み込めませんでした.\n");
        return;
    }
    st.files.exchange = st.files.streams.open_over(st.files.scratch_name, true);
    if (!st.files.exchange) {
        st.files.streams.close(st.files.import_source);
        say(st, "ファイルを作れませんでした.\n");
        return;
    }

    long before = work_size(st);
    convert_text(st);
    bool source_failed = st.files.import_source->read_failed() || st.files.import_source->saw_nul() ||
                         ending_signal() != 0;
    if (st.files.import_source->saw_nul()) report_error(st, st.files.exchange_name, "NUL を含むため読み込めません");
    st.files.streams.close(st.files.import_source);
    flush_all(st);
    bool scratch_failed = st.files.exchange->failed();
    st.files.streams.close(st.files.exchange);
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
