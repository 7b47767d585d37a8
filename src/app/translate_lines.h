// "kiv --translate [--unicode] [--explain] [FILE ...]": text in, one line
// of braille out for each line of text.
#pragma once

#include <string>
#include <utility>
#include <vector>

// `args` are the arguments after --translate; `exceptions` the path of the
// exceptions table; `extra` further tables in its format (a name for
// messages, and the table's text), added after it: a transcriber's word
// list.  Returns the exit status.
int translate_lines(const std::vector<std::string>& args, const std::string& exceptions,
                    const std::vector<std::pair<std::string, std::string>>& extra);
