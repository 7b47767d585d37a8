// Commands: a typed command parsed once into a value, and the rows of the
// command table that say what each command letter does.
#pragma once

#include <cstddef>
#include <string>

struct EditorState;

// A command as its handler receives it.
struct Command {
    char letter = 0;       // the command code: the letter behind '-', 'd' for the
                           // deletion forms, or the sign '<', '>', '*'
    std::string line;      // the command as typed, sign and letter included
    std::string argument;  // what follows the sign and letter ("3218" of "-u3218"; the
                           // name of "<x.bse;b2"); for '<' and '>' up to the first ';'
    std::string switches;  // for '<' and '>': what follows the first ';'
    bool doubled = false;  // ">>": append
};

// What the command loop does once a command ran.
enum class After {
    line_end,     // print the end of the line
    no_line_end,  // go on to the next line at once
    quit,         // end the editor
    reopen,       // close the document and open another
};

// One row of the command table.
struct CommandRow {
    char letter;      // the letter typed behind '-'; 0 for commands of other forms and
                      // for help-only rows
    char code;        // the command code that decoding sets; 0 for none
    bool accepted;    // a line that ends in this command is understood
    void (*on_decode)(EditorState& st, const char* line);   // what decoding of the line does besides the code,
                                                            // or nullptr
    After (*run)(EditorState& st, const Command& command);  // the handler, or nullptr
    const char* help;  // its part of the help text, in the order of the table
};

struct CommandTable {
    const CommandRow* rows = nullptr;
    size_t count = 0;
};

// Parses the command line for the command code.
Command parse_command(int code, const char* line);
// The row of a letter typed behind '-' (or of a sign), or nullptr.
const CommandRow* find_command(const CommandTable& table, char letter);
// The row that runs a command code, or nullptr.
const CommandRow* find_command_code(const CommandTable& table, int code);
