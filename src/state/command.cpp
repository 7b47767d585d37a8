/*
 * Cuts a typed line into argument and switches as its command code requires, and finds table rows
 * by letter or by code, the first match winning.
 */
#include "state/command.h"

#include <cstring>

Command parse_command(int code, const char* line) {
    Command c;
    c.letter = static_cast<char>(code);
    c.line = line;
    size_t skip = 0;
    if (code == '<' || code == '>') {
        c.doubled = code == '>' && line[0] == '>' && line[1] == '>';
        skip = c.doubled ? 2 : (line[0] != '\0' ? 1 : 0);
        std::string rest = c.line.substr(skip);
        size_t semicolon = rest.find(';');
        // Without a ';' the count is npos, which takes the whole rest.
        c.argument = rest.substr(0, semicolon);
        if (semicolon != std::string::npos) c.switches = rest.substr(semicolon + 1);
        return c;
    }
    if (code == 'd' || code == '*') {
        skip = line[0] != '\0' ? 1 : 0;
    } else {
        // "-u3218" leaves "3218"; a line of one character leaves an empty argument.
        skip = std::strlen(line) >= 2 ? 2 : std::strlen(line);
    }
    c.argument = c.line.substr(skip);
    return c;
}

const CommandRow* find_command(const CommandTable& table, char letter) {
    // Rows without a letter hold 0, so 0 would match one of them.
    if (letter == 0) return nullptr;
    for (size_t i = 0; i < table.count; ++i) {
        if (table.rows[i].letter == letter) return &table.rows[i];
    }
    return nullptr;
}

const CommandRow* find_command_code(const CommandTable& table, int code) {
    if (code == 0) return nullptr;
    for (size_t i = 0; i < table.count; ++i) {
        // A row without a handler is passed over even when its code matches.
        if (table.rows[i].run && table.rows[i].code == code) return &table.rows[i];
    }
    return nullptr;
}
