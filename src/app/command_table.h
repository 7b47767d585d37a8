// The command table and the dispatch of a decoded command.
#pragma once

#include <string>

#include "state/command.h"
#include "state/editor_state.h"

// The editor's commands.
CommandTable command_table();
// The help text: the rows' parts in the order of the table.
std::string help_text(const CommandTable& table);
// Prints the help text (-h, --).
void print_help(EditorState& st);
// Runs the command whose code the input line processor left, or a step of
// browse mode while it is on: `command` is the line parsed for that code.
After run_command(EditorState& st, const Command& command);
