// Laying translated cells out in braille lines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "translate/translate.h"

namespace translate {

// The cells of one line of text as braille lines of at most `columns`
// cells, broken only between words (at blanks): a word that does not fit
// what is left of a line moves whole to the next, and the blanks at a break
// are dropped, so that no line begins or ends with a blank.  A word longer
// than a line is cut at its last compound boundary that fits, else at the
// line's end.  A line of text without cells gives one empty line.
std::vector<std::vector<uint8_t>> lay_out(const Line& line, int columns);

// Takes the next line of a text from `pos` on, without its LF or CR LF,
// and moves `pos` past it.  False when the text has no more lines.
bool next_line(std::string_view text, size_t& pos, std::string_view& line);

// A transcriber's word list as entries of the exceptions table: each line
// "WRITTEN<TAB>READING", the reading in kana with blanks where words are
// spaced; '#' begins a comment; blank lines are allowed.  Line n of the list
// becomes line n of the table (comments and bad lines as empty lines), so
// that messages about the table name the list's lines.  A malformed line
// is reported in `errors` ("LINE: reason") and left out.
std::string word_list_entries(std::string_view list, std::vector<std::string>& errors);

}  // namespace translate
