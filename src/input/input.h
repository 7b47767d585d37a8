// Input interpretation: the input line processor, command words, six-key
// cell entry and abbreviations.
#pragma once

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
char* map_home_keys(char* c);
char set_dot(EditorState& st, char digit);

// Abbreviations.
void expand_abbreviation(EditorState& st);
void register_abbreviation(EditorState& st, const Command& command);
