// Translation of Japanese text (UTF-8) into braille cells.
//
// One line of text in, one line of cells out.  The translator knows nothing
// of the editor: the editor, the command line and the tests all call
// Translator::translate_line.  Cells are six-bit dot patterns (bit d-1 set
// for each raised dot d, 0 the blank cell).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace translate {

// A word whose reading had to be guessed, or a character that has none
// (written as the masked cell, dots 1-2-3-4-5-6).
struct Guess {
    std::string word;     // as in the text (UTF-8)
    std::string reading;  // katakana, "" when there is none
    size_t offset = 0;    // byte offset of the word in the line
};

struct Line {
    // Six-dot patterns (bit k is dot k+1); a capital Greek or Cyrillic
    // letter also has dot 7 (bit 6), which braille ASCII cannot hold.
    std::vector<uint8_t> cells;
    // For each cell, the byte offset in the line of the source character it
    // came from (blanks: the character that follows them).
    std::vector<size_t> source;
    // Places where a word longer than a line may be broken (cell indexes,
    // compound boundaries inside a word).  Word boundaries are the blanks.
    std::vector<size_t> soft_breaks;
    std::vector<Guess> guesses;
};

struct Options {
    // The MeCab dictionary directory; empty: the one found at build time,
    // then the usual Debian places.
    std::string dicdir;
    // The exceptions table; empty: translate_exceptions.txt in the
    // program directory.
    std::string exceptions;
    // Further tables in the same format (a user's word list), consulted
    // before the exceptions table; later files win.
    std::vector<std::string> user_tables;
};

class Translator {
public:
    // Opens the analyser and loads the tables.  On failure returns null
    // and sets *error to a message meant for a person.
    static std::unique_ptr<Translator> open(const Options& options, std::string* error);
    virtual ~Translator() = default;

    // Adds entries in the exceptions table's format (text of a whole
    // table).  Entries added later win over earlier ones with the same
    // surface.  Returns false and sets *error (file:line: reason) on a bad
    // entry; the good entries are kept.
    virtual bool add_entries(std::string_view table_text, const std::string& name,
                             std::string* error) = 0;

    // Translates one line (no line end).  Any bytes are accepted: invalid
    // UTF-8 and characters with no reading come out as masked cells and are
    // listed in guesses.
    virtual Line translate_line(std::string_view utf8) = 0;

    // How a line is translated, for a person reading a miss: for each
    // word, the analysis tokens, the rule that made each unit and the rule
    // that decided the blanks before it (lines of UTF-8 text, each ending
    // in LF).
    virtual std::string explain(std::string_view utf8) = 0;
};

// Cells as braille ASCII (a .bse body's characters; a cell with dot 7 is
// the masked cell there) and as Unicode braille patterns (U+2800-U+287F,
// UTF-8).
std::string to_braille_ascii(const std::vector<uint8_t>& cells);
std::string to_unicode_braille(const std::vector<uint8_t>& cells);

// Drops the blanks at the end of a line of cells (and their sources).
void trim_trailing_blanks(Line& line);

}  // namespace translate
