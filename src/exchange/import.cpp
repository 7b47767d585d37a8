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
#include "render/recount.h"
#include "state/document.h"
#include "state/editor_files.h"
#include "state/tables.h"

int match_import_key(const char* text, const char* table_line) {
    for (int i = 0;; i += 2) {
        if (text[i] == '\0' || table_line[i] == '\0' || text[i] != table_line[i]) return 0;
        if (text[i + 1] == '\0' || table_line[i + 1] == '\0' || text[i + 1] != table_line[i + 1])
            return 0;
        if (table_line[i + 2] == '=') return i + 2;
    }
}

namespace {

// Removes the first n characters of the text.
void remove_front(char* text, size_t n) {
    size_t length = std::strlen(text);
    if (n > length) n = length;
    std::memmove(text, text + n, length - n + 1);
}

bool is_lead_byte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
bool is_trail_byte(unsigned char c) { return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC); }

// How many bytes the character at the front of the text occupies: two for
// a lead byte followed by a trail byte, else one.
size_t character_length(const char* text) {
    unsigned char c = static_cast<unsigned char>(text[0]);
    unsigned char next = static_cast<unsigned char>(text[1]);
    return is_lead_byte(c) && next != 0 && is_trail_byte(next) ? 2 : 1;
}

// Collapses the first ".+" (or else the first "+.") into one separator.
void collapse_separator(char* text) {
    char* p = std::strstr(text, ".+");
    if (p) {
        remove_front(p, 1);
        return;
    }
    p = std::strstr(text, "+.");
    if (p) remove_front(p, 1);
}

// Decodes one cell from the front of the text, by the rules of
// decode_import_cell, and returns how many characters of the front it
// consumed.  The doubled separator is collapsed in the text itself; a text
// that holds no '+' has none, and `may_collapse` false leaves out the search.
size_t decode_cell(EditorState& st, char* text, bool may_collapse) {
    st.cell_output = 0;
    std::memcpy(st.dot_pattern, "000000", sizeof st.dot_pattern);
    if (may_collapse) collapse_separator(text);
    bool any_dot = false;
    size_t used = 0;
    for (; text[used] != '\0'; ++used) {
        char c = text[used];
        if (c == '0') {
            // A blank cell, or the end of the cell before it (the '0' stays).
            if (!any_dot) {
                st.cell_output = ' ';
                ++used;
            }
            break;
        }
        if (c >= '1' && c <= '6') {
            // A dot already raised begins the next cell and stays.
            if (set_dot(st, c) == '1') break;
            any_dot = true;
            continue;
        }
        if (c == '.' || c == '+') {
            ++used;
            break;
        }
        if (c == '/') {
            // A line break, unless it ends the cell before it or begins "//".
            if (!any_dot && text[used + 1] != '/') {
                st.cell_output = '\n';
                ++used;
            }
            break;
        }
        // Anything else is dropped and the cell goes on.
    }
    if (st.cell_output != ' ' && !any_dot) return used;
    const char* cell = cell_line_by_pattern(st, st.dot_pattern);
    if (cell) st.cell_output = cell[6];
    return used;
}

// A run of bytes that grows by small pieces.  Every operation that may
// grow it leaves ROOM bytes of room behind it, where short pieces are
// copied without a check: enough for the pieces of one text line, at most
// one for every two of its bytes.  A line makes the room first.
class Bytes {
public:
    static constexpr size_t SHORT = 16;
    static constexpr size_t ROOM = (INPUT_LINE_SIZE / 2 + 1) * SHORT;
    void append(const char* p, size_t n) {
        make_room(n);
        std::memcpy(data_.get() + size_, p, n);
        size_ += n;
    }
    void push(char c) {
        make_room(1);
        data_[size_++] = c;
    }
    // A newline as it goes into a file: CR LF.
    void push_file_char(char c) {
        if (c == '\n') push('\r');
        push(c);
    }
    // A piece of at most SHORT bytes, from a source with SHORT bytes to
    // read, into the room: one fixed-size move.
    void append_short(const char* p, size_t n) {
        std::memcpy(data_.get() + size_, p, SHORT);
        size_ += n;
    }
    void make_room(size_t n = 0) {
        if (size_ + n + ROOM > capacity_) grow(size_ + n + ROOM);
    }
    // For a run of short pieces: where the next one goes, and where the
    // run ended.
    char* end() { return data_.get() + size_; }
    void end_at(const char* end) { size_ = static_cast<size_t>(end - data_.get()); }
    const char* data() const { return data_.get(); }
    size_t size() const { return size_; }
    void clear() { size_ = 0; }

private:
    void grow(size_t needed) {
        size_t capacity = std::max<size_t>(needed, 2 * capacity_);
        std::unique_ptr<char[]> bigger(new char[capacity]);
        if (size_ > 0) std::memcpy(bigger.get(), data_.get(), size_);
        data_ = std::move(bigger);
        capacity_ = capacity;
    }
    std::unique_ptr<char[]> data_;
    size_t size_ = 0, capacity_ = 0;
};

// The scratch file's bytes on their way out: collected and written in
// blocks of about 64 KiB.
class ScratchOutput {
public:
    explicit ScratchOutput(TextStream* file) : file_(file) {}
    void put(char c) { bytes_.push_file_char(c); }
    // Bytes that already stand as they go into the file.
    void put_bytes(const std::string& b) { bytes_.append(b.data(), b.size()); }
    void put_short(const char* p, size_t n) { bytes_.append_short(p, n); }
    Bytes& bytes() { return bytes_; }
    void make_room() { bytes_.make_room(); }
    void maybe_write() {
        if (bytes_.size() >= BLOCK) write();
    }
    void write() {
        file_->write(bytes_.data(), bytes_.size());
        bytes_.clear();
    }

private:
    static constexpr size_t BLOCK = 1 << 16;
    TextStream* file_;
    Bytes bytes_;
};

// The second pass on one scratch line, as a read gives it (at most 511
// characters, the newline removed): its cells and line breaks appended to
// `cells` as they go into the work file.
void decode_scratch_line(EditorState& st, char* text, Bytes& cells) {
    bool may_collapse = false;
    char* end = text;
    for (; *end != '\0'; ++end) {
        if (*end == '+') may_collapse = true;
    }
    if (end > text && end[-1] == '\n') end[-1] = '\0';
    while (text[0] != '\0') {
        char c = text[0];
        char out = 0;
        if (c >= '0' && c <= '9') {
            text += decode_cell(st, text, may_collapse);
            out = st.cell_output;
        } else {
            if (c == '/') out = '\n';
            ++text;
        }
        if (out != 0) cells.push_file_char(out);
    }
}

// The scratch file read back line by line, as the second pass reads it:
// the text written to it is cut into the same reads (a line, or 511
// characters of a longer one) as it goes out, and each read is decoded at
// once.
class ScratchReads {
public:
    ScratchReads(EditorState& st, Bytes& cells) : st_(st), cells_(cells) {}
    bool at_line_start() const { return length_ == 0; }
    void put(char c) {
        read_[length_++] = c;
        if (c >= '0' && c <= '9') ++digits_;
        if (c == '/') ++breaks_;
        if (c == '\n' || length_ == INPUT_LINE_SIZE - 1) finish();
    }
    // The last line, when it has no newline.
    void finish() {
        if (length_ == 0) return;
        read_[length_] = '\0';
        length_ = digits_ = breaks_ = 0;
        decode_scratch_line(st_, read_, cells_);
    }
    // Whether a line of the given length, put now, would end this read
    // with only characters that are no digits before it.  The read then
    // gives a line break for every '/' among them (the others are passed
    // over) and the cells of the line alone.
    bool only_breaks_before(size_t line_length) const {
        return digits_ == 0 && length_ + line_length < INPUT_LINE_SIZE;
    }
    // Gives those line breaks and begins a new read.
    void take_breaks() {
        for (size_t i = 0; i < breaks_; ++i) cells_.push_file_char('\n');
        length_ = digits_ = breaks_ = 0;
    }

private:
    EditorState& st_;
    Bytes& cells_;
    char read_[INPUT_LINE_SIZE];
    size_t length_ = 0, digits_ = 0, breaks_ = 0;
};

// What one line of the import table gives: its value as it goes into the
// scratch file, and the cells of the value when it stands alone on a
// scratch line (no ASCII before it and short enough for one read), which is
// how nearly every value stands.
struct ImportValue {
    std::string line;        // the value and a newline
    std::string file_bytes;  // the same with CR LF
    std::string cells;       // the cells of a scratch line holding only the line
    bool one_read = false;
};

// The same for a short value standing alone, in fixed-size pieces that are
// copied whole, and small enough for the table of them to stay in the
// nearest cache.
struct ShortValue {
    char file_bytes[Bytes::SHORT];
    char cells[Bytes::SHORT];
    unsigned char file_length, cells_length;
    bool usable;  // the value stands alone in one read, and both pieces fit
};

std::vector<ImportValue> import_values(EditorState& st, std::vector<ShortValue>& short_values) {
    std::vector<ImportValue> values(st.import_lines.size());
    short_values.assign(values.size(), ShortValue{});
    Bytes decoded;
    for (size_t i = 0; i < values.size(); ++i) {
        const std::string& entry = st.import_lines[i];
        ImportValue& v = values[i];
        size_t key_length = import_key_length(entry);
        if (key_length == 0) continue;
        v.line = entry.substr(key_length + 1) + "\n";
        v.file_bytes = v.line.substr(0, v.line.size() - 1) + "\r\n";
        v.one_read = v.line.size() < INPUT_LINE_SIZE;
        if (!v.one_read) continue;
        char read[INPUT_LINE_SIZE];
        std::memcpy(read, v.line.c_str(), v.line.size() + 1);
        decoded.clear();
        decode_scratch_line(st, read, decoded);
        v.cells.assign(decoded.data(), decoded.size());
        ShortValue& sv = short_values[i];
        sv.usable = v.file_bytes.size() <= Bytes::SHORT && v.cells.size() <= Bytes::SHORT;
        if (sv.usable) {
            std::memcpy(sv.file_bytes, v.file_bytes.data(), v.file_bytes.size());
            std::memcpy(sv.cells, v.cells.data(), v.cells.size());
            sv.file_length = static_cast<unsigned char>(v.file_bytes.size());
            sv.cells_length = static_cast<unsigned char>(v.cells.size());
        }
    }
    return values;
}

// A printable ASCII character goes into the scratch file as it stands.
bool stands_as_is(unsigned char c) { return c >= 0x21 && c <= 0x7F; }

// The short values of the characters that most texts are made of, by the
// place of their first two bytes in the import index: a pair that is a key
// of its own, and a pair whose keys are of four bytes but for one of two
// bytes last (found by the two bytes after the pair, else that last one).
// A key whose value is not short stands as nullptr, and so does a pair with
// a longer key or one that begins with a character that stands as is: such
// a character takes the full path.
class ShortPairs {
public:
    ShortPairs(const ImportIndex& index, const std::vector<ShortValue>& short_values)
        : index_(index), by_place_(index.places(), nullptr), quads_by_place_(index.places(), -1) {
        auto usable = [&](uint32_t line) {
            const ShortValue& sv = short_values[line];
            return sv.usable ? &sv : nullptr;
        };
        for (size_t place = 0; place < index.places(); ++place) {
            if (stands_as_is(index.first_byte(place))) continue;
            int line = index.pair_line(place);
            if (line >= 0) {
                by_place_[place] = usable(static_cast<uint32_t>(line));
                continue;
            }
            std::vector<ImportIndex::KeyLine> lines = index.lines_at(place);
            if (lines.empty()) continue;
            bool eligible = true;
            for (size_t k = 0; k < lines.size(); ++k) {
                bool last_pair_key = lines[k].key_length == 2 && k + 1 == lines.size();
                if (lines[k].key_length != 4 && !last_pair_key) eligible = false;
            }
            if (!eligible) continue;
            quads_by_place_[place] = static_cast<int>(quads_.size());
            const ShortValue* otherwise = nullptr;
            for (const ImportIndex::KeyLine& l : lines) {
                if (l.key_length == 4) {
                    quads_.push_back({{l.tail[0], l.tail[1]}, usable(l.line)});
                } else {
                    otherwise = usable(l.line);
                }
            }
            quads_.push_back({{0, 0}, otherwise});
        }
    }

    // The short value of the character the text begins with, and the length
    // of its key; nullptr when it takes the full path.  The NUL at the end
    // of a line begins no pair.
    const ShortValue* find(const char* text, size_t& key_length) const {
        size_t place = index_.place_of(text);
        key_length = 2;
        if (const ShortValue* sv = by_place_[place]) return sv;
        int q = quads_by_place_[place];
        if (q < 0) return nullptr;
        const QuadValue* e = &quads_[static_cast<size_t>(q)];
        // A tail byte is never NUL: a line's NUL ends the comparison before
        // the byte after it.
        while (e->tail[0] != '\0' && !(text[2] == e->tail[0] && text[3] == e->tail[1])) ++e;
        if (e->tail[0] != '\0') key_length = 4;
        return e->value;
    }

private:
    struct QuadValue {
        char tail[2];  // {0, 0} at the end
        const ShortValue* value;
    };
    const ImportIndex& index_;
    std::vector<const ShortValue*> by_place_;
    std::vector<int> quads_by_place_;
    std::vector<QuadValue> quads_;
};

// Both passes in one sweep over the text: each character becomes
// dot-number text in the scratch file, and the scratch text is decoded as
// the second pass reads it back, its cells appended to the work file.
void convert_text(EditorState& st) {
    const ImportIndex index(st.import_lines);
    std::vector<ShortValue> short_values;
    const std::vector<ImportValue> values = import_values(st, short_values);
    const ShortPairs pairs(index, short_values);
    Bytes cells;
    ScratchOutput scratch(st.exchange);
    ScratchReads reads(st, cells);
    while (st.import_source->gets(st.input_line, INPUT_LINE_SIZE)) {
        char* nl = std::strchr(st.input_line, '\n');
        if (nl) *nl = '/';
        const char* text = st.input_line;
        scratch.make_room();
        cells.make_room();
        bool line_start = reads.at_line_start();
        while (text[0] != '\0') {
            if (line_start) {
                // A run of such pairs, each two fixed-size moves.  The NUL
                // at the end of the line begins no pair.
                char* file_end = scratch.bytes().end();
                char* cells_end = cells.end();
                size_t key_length;
                for (const ShortValue* sv; (sv = pairs.find(text, key_length)) != nullptr;) {
                    std::memcpy(file_end, sv->file_bytes, Bytes::SHORT);
                    file_end += sv->file_length;
                    std::memcpy(cells_end, sv->cells, Bytes::SHORT);
                    cells_end += sv->cells_length;
                    text += key_length;
                }
                scratch.bytes().end_at(file_end);
                cells.end_at(cells_end);
                if (text[0] == '\0') break;
            }
            unsigned char c = static_cast<unsigned char>(text[0]);
            if (stands_as_is(c)) {
                scratch.put(static_cast<char>(c));
                reads.put(static_cast<char>(c));
                line_start = reads.at_line_start();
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
            const ShortValue& sv = short_values[static_cast<size_t>(line)];
            if (sv.usable && (line_start || reads.only_breaks_before(sv.file_length - 1u))) {
                if (!line_start) {
                    reads.take_breaks();
                    line_start = true;
                }
                scratch.put_short(sv.file_bytes, sv.file_length);
                cells.append_short(sv.cells, sv.cells_length);
                continue;
            }
            const ImportValue* value = &values[static_cast<size_t>(line)];
            scratch.put_bytes(value->file_bytes);
            if (value->one_read && reads.at_line_start()) {
                cells.append(value->cells.data(), value->cells.size());
            } else {
                for (char v : value->line) reads.put(v);
            }
            line_start = reads.at_line_start();
        }
        scratch.maybe_write();
        if (cells.size() >= (1 << 16)) {
            st.work->write(cells.data(), cells.size());
            cells.clear();
        }
        // The line is consumed.
        st.input_line[0] = '\0';
    }
    scratch.write();
    st.exchange->end_here();
    reads.finish();
    st.work->write(cells.data(), cells.size());
}

}  // namespace

void decode_import_cell(EditorState& st) {
    size_t used = decode_cell(st, st.input_line, true);
    remove_front(st.input_line, used);
}

namespace {

// Opens the text to import.  A text in UTF-8 (a byte order mark, or valid
// UTF-8 holding non-ASCII characters) is converted to CP932 piece by piece
// as it is read; any other text is read as CP932.  Neither is ever held in
// memory whole.
TextStream* open_import_source(EditorState& st) {
    TextStream* source = st.streams.open(st.exchange_name, "r");
    if (!source) return nullptr;
    int fd = source->fd();
    Utf8Check check;
    char block[1 << 16];
    ssize_t n = 0;
    while (check.possible()) {
        n = ::read(fd, block, sizeof block);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        check.feed(block, static_cast<size_t>(n));
    }
    if (n < 0 || ::lseek(fd, 0, SEEK_SET) != 0) {
        st.streams.close(source);
        return nullptr;
    }
    if (!check.result()) {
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
    // The source is read while the scratch file is created anew: neither
    // may be one of the editor's own files.
    const char* unusable = unusable_file_reason(st, st.exchange_name);
    if (unusable[0] != '\0') {
        report_error(st, st.exchange_name, unusable);
        st.voicing_pending = 0;
        say(st, "読み込めませんでした.\n");
        return;
    }
    st.import_source = open_import_source(st);
    if (!st.import_source) {
        st.voicing_pending = 0;
        say(st, "読み込めませんでした.\n");
        return;
    }
    st.exchange = st.streams.open_over(st.scratch_name);
    if (!st.exchange) {
        st.streams.close(st.import_source);
        st.voicing_pending = 0;
        say(st, "ファイルを作れませんでした.\n");
        return;
    }

    long before = work_size(st);
    convert_text(st);
    bool source_failed = st.import_source->read_failed();
    st.streams.close(st.import_source);
    flush_all(st);
    bool scratch_failed = st.exchange->failed();
    st.streams.close(st.exchange);
    if (source_failed || scratch_failed || work_write_failed(st)) {
        // The work file goes back to what it held before the import.
        restore_work_file(st, before);
        st.voicing_pending = 0;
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

    st.voicing_pending = 0;
    say(st, "ok\n");
    recount(st);
}
