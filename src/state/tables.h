// The cell, substitution and import tables in memory, and the indexes that
// look them up.  Lookups give exactly what a search of the file from its
// first line gives: the first matching line in file order wins.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/text_stream.h"
#include "state/command.h"

constexpr int TABLE_LINE_SIZE = 256;  // data-table lines: 255 characters and NUL

// The glyph of a braille character: bytes 7 and 8 of its cell-table line.
struct Glyph {
    char bytes[2];
    unsigned char length;  // 0 to 2: what the line has there
    bool present;          // the character has a line in the cell table
};

struct CellTable {
    std::vector<std::string> lines;  // every line as read (limit 256), line end kept
    int by_pattern[64];              // line index of the first line of each dot pattern, -1 if none
    int by_char[256];                // line index of the first line whose byte 6 is the character, -1 if none
    Glyph glyphs[256];               // by character, from the line of by_char
};

struct SubstitutionEntry {
    char key[5];
    char value[5];
};

// The substitution entries by key: the bytes that begin a key (each once),
// and (key bytes, entry) sorted.
struct SubstitutionIndex {
    std::string first_bytes;
    std::vector<std::pair<uint32_t, uint32_t>> by_key;
};

// The dot pattern (six characters '0'/'1', dot 1 first) read as a binary
// number, or -1 for any other text.
inline int dot_pattern_index(const char* pattern) {
    int index = 0;
    for (int i = 0; i < 6; ++i) {
        if (pattern[i] != '0' && pattern[i] != '1') return -1;
        index = index * 2 + (pattern[i] - '0');
    }
    return index;
}

// The first cell-table line whose first six bytes equal the dot pattern
// (six characters '0'/'1'), or nullptr.  The line keeps its line end.
const char* cell_line_by_pattern(const CellTable& cells, const char* pattern);

// The length of an import-table line's key: up to its first '=' at an even
// offset of at least 2; 0 for a line without one, which matches no text.
inline size_t import_key_length(const std::string& line) {
    for (size_t k = 2; k < line.size(); k += 2) {
        if (line[k] == '=') return k;
    }
    return 0;
}

// The four bytes of a substitution key as one number.
inline uint32_t key_bytes(const char* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// The import-table lines by the first two bytes of their key, in file
// order.  Only a line whose key begins with the first two bytes of the text
// can match it, so the lines of one pair are all that a lookup has to try,
// and the first of them that matches is the first matching line of the
// table.
class ImportIndex {
public:
    explicit ImportIndex(const std::vector<std::string>& lines);
    // The first line (an index into the lines) whose key the text begins
    // with, or -1.  key_length receives the key's length.
    int find(const char* text, size_t& key_length) const {
        size_t place = place_of(text);
        // Most characters are a key of their own that nothing before it
        // in the table begins.
        int line = pair_line_[place];
        if (line >= 0) {
            key_length = 2;
            return line;
        }
        const Key* key = keys_.data() + first_[place];
        const Key* end = keys_.data() + first_[place + 1];
        if (key == end) return -1;
        // The first two bytes are the place's, and no key holds a NUL: the
        // text goes on at least to its byte 2, and the end of the text is a
        // difference too.
        const char third = text[2];
        for (; key != end; ++key) {
            if (key->length > 2) {
                if (third != key->tail[0] || text[3] != key->tail[1]) continue;
                const char* rest = rest_bytes_.data() + key->rest;
                size_t i = 4;
                while (i < key->length && text[i] == rest[i - 4]) ++i;
                if (i < key->length) continue;
            }
            key_length = key->length;
            return static_cast<int>(key->line);
        }
        return -1;
    }

    // A row for every byte that begins a key, 256 places in it for the
    // second byte; row 0 is the row of every other byte and holds no key.
    size_t row_of(unsigned char first) const { return row_of_[first]; }
    size_t place_of(const char* text) const {
        return row_of_[static_cast<unsigned char>(text[0])] * 256u + static_cast<unsigned char>(text[1]);
    }
    size_t places() const { return pair_line_.size(); }
    // The line of the first key at a place that is the pair alone, or -1;
    // the byte 3 of each longer key before it is appended to `fourth`.
    int first_pair_line(size_t place, std::string& fourth) const;

private:
    struct Key {
        uint32_t line;
        uint32_t length;  // of the whole key
        char tail[2];     // its bytes 2 and 3, when it has them
        uint32_t rest;    // where its bytes after those stand in rest_bytes_
    };
    uint32_t row_of_[256] = {};    // by first byte
    size_t rows_ = 0;
    std::vector<Key> keys_;        // by place, each place's in file order
    std::vector<uint32_t> first_;  // the keys at place p: keys_[first_[p]] up to keys_[first_[p + 1]]
    std::vector<int> pair_line_;   // by place: the line of its first key when that is two bytes, else -1
    std::string rest_bytes_;
};

namespace translate {
class Translator;
}

// The tables and the commands: read once at start-up, read-only after;
// only the translator of imports is made later (exchange/translate_import).
struct Tables {
    CellTable cells;                               // braille to glyphs, by dots and by character
    std::vector<SubstitutionEntry> substitutions;  // entries only, in file order
    SubstitutionIndex substitution_index;          // the entries by key
    bool substitutions_loaded = false;             // the substitution table was opened
    std::vector<std::string> import_lines;         // every line, line end removed
    CommandTable commands;                         // the rows of the command table
    // The translator of imports with translation, made at the first one
    // with the user's word list, whose size and modification time are
    // kept: a list changed since is read again.
    std::shared_ptr<translate::Translator> translator;
    long long word_list_seen[3] = {-1, -1, -1};  // size, seconds, nanoseconds
};

// Reads the open table files (the cell table required, the others when
// open: nullptr when not) into the tables.
void load_tables(Tables& tables, TextStream* cells, TextStream* substitutions, TextStream* imports);
