// The pieces of start-up that its files share (app/options.cpp,
// app/home.cpp); app/editor.h has the rest.
#pragma once

#include <string>

#include "state/editor_state.h"

// What the command line asks for.
struct Arguments {
    bool help = false, version = false;
    const char* document = nullptr;  // nullptr: the default document
    const char* refused = nullptr;   // an option that is not known
};
Arguments read_arguments(int argc, char** argv);
// The usage (--help) and the version (--version), in the locale's encoding.
void print_usage(EditorState& st);
void print_version(EditorState& st);
// A data table missing from the home directory is read from the program
// directory: `name` becomes the program directory's table.
void fall_back_to_program_dir(char* name, const std::string& program_dir, const char* table);
