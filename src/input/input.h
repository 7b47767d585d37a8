// Input interpretation: the input line processor, command words, six-key
// cell entry and abbreviations.
#pragma once

#include <cstddef>
#include <cstring>

#include "state/command.h"
#include "state/editor_state.h"

// The input line processor and echo.
void process_input_line(EditorState& st);

// Command words and aliases: rewrites the input line, splits chained
// commands, copy and paste, decodes the command letter.
void preprocess_commands(EditorState& st);

// Six-key cell entry.
void insert_cell_separators(EditorState& st);
void enter_cell(EditorState& st);
// Reads one cell of dot-number text from the front of the text into the
// dot pattern, and returns how many characters it took; the first doubled
// separator of the text is collapsed in the text itself.  `mark` receives
// ' ' for a blank cell, '\n' for a line break, else 0.  When typing, the
// home keys stand for dots (and are rewritten in the text) and a command
// sign ends the cell: `mark` receives it when no dot is raised.
size_t read_cell(EditorState& st, char* text, bool typing, char& mark);
char* map_home_keys(char* c);
char set_dot(EditorState& st, char digit);

// Deletes `count` characters at p, the rest of the string moving up.
inline void remove_chars(char* p, size_t count) { std::memmove(p, p + count, std::strlen(p + count) + 1); }

// Abbreviations.
void expand_abbreviation(EditorState& st);
void register_abbreviation(EditorState& st, const Command& command);
