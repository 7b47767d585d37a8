// Command words and aliases: the rewrites of the input line that run at
// every step of the input line processor, the "//" chaining, copy and
// paste, and the decoding of the command letter behind a '-'.
#include <cstring>

#include "input/input.h"

namespace {

// The two-character `pair` where its first occurrence in the line is also
// the line's last two characters; nullptr otherwise.  Only a line that ends
// in the pair is searched.
char* trailing_pair(char* line, const char* pair) {
    size_t length = std::strlen(line);
    if (length < 2 || line[length - 2] != pair[0] || line[length - 1] != pair[1]) return nullptr;
    char* first = std::strstr(line, pair);
    return first == line + length - 2 ? first : nullptr;
}

// Pending commands become `text`, followed by "." when `dot` is set;
// bounded by the buffer (the text always fits: it comes from the input line
// behind a separator).
void set_pending(EditorState& st, const char* text, bool dot) {
    size_t room = sizeof st.session.pending_commands - 1;
    size_t n = std::strlen(text);
    if (n > room) n = room;
    std::memcpy(st.session.pending_commands, text, n);
    if (dot && n < room) st.session.pending_commands[n++] = '.';
    st.session.pending_commands[n] = '\0';
}

void copy_to_clipboard(EditorState& st) {
    copy_text(st.session.clipboard, sizeof st.session.clipboard, st.session.input_line + 2);
    if (char* paste = std::strstr(st.session.clipboard, "-v")) *paste = '\0';
    st.session.input_line[2] = '\0';
    if (st.session.clipboard[0] != '\0') {
        say(st, "Copy\n");
    } else {
        copy_text(st.session.clipboard, sizeof st.session.clipboard, ".");
    }
}

// The command letter behind a '-': its row of the command table sets the
// command code and whatever else the command needs known at once.
void decode_command_letter(EditorState& st) {
    const CommandRow* row = find_command(st.tables.commands, st.session.input_line[1]);
    if (!row) return;
    if (row->code != 0) st.session.command_code = static_cast<unsigned char>(row->code);
    if (row->on_decode) row->on_decode(st, st.session.input_line);
}

}  // namespace

namespace {

// The capacity of the input line: the characters it can hold.
constexpr size_t LINE_CAPACITY = INPUT_LINE_SIZE - 1;

// Every rewrite but the quit needs a '-', '+' or '/', and most lines hold
// none of them: a search whose characters the line lacks is skipped.  A
// rewrite that brings one of them in sets its flag; a flag left set after
// its character went only costs a search that fails.
struct Signs {
    bool minus, plus, slash;
};

// The rewrites before the chaining: "-.+" is "-." (write-back to the
// right), "++" a newline, ".." closing the line a quit.
void rewrite_shorthands(char* line, Signs& signs) {
    if (signs.minus && signs.plus) {
        if (char* p = std::strstr(line, "-.+")) remove_chars(p + 2, 1);
    }
    if (signs.plus) {
        if (char* p = std::strstr(line, "++")) {
            *p = '/';
            remove_chars(p + 1, 1);
            signs.slash = true;
        }
    }
    if (char* p = trailing_pair(line, "..")) {
        p[0] = '-';
        p[1] = 'q';
        signs.minus = true;
    }
}

// The chaining: what follows "//" becomes the next input line.  False when
// the line is dropped ("--//").
bool split_chained(EditorState& st, char* line, const Signs& signs) {
    // A trailing "//" chains the line ".".  When the line is full, the "."
    // is not put into the line but handed straight to the pending commands,
    // where the split below would have put it.
    bool trailing_dot = false;
    char* trailing = signs.slash ? trailing_pair(line, "//") : nullptr;
    if (trailing != nullptr) {
        size_t length = static_cast<size_t>(trailing - line) + 2;
        if (length < LINE_CAPACITY) {
            line[length] = '.';
            line[length + 1] = '\0';
        } else {
            trailing_dot = true;
        }
    }
    // "--//" drops the line and runs what follows.
    if (signs.minus && signs.slash) {
        if (char* p = std::strstr(line, "--//")) {
            set_pending(st, p + 4, trailing_dot);
            line[0] = '\0';
            return false;
        }
    }
    if (signs.slash) {
        if (char* p = std::strstr(line, "//")) {
            set_pending(st, p + 2, trailing_dot);
            *p = '\0';
        }
    }
    return true;
}

// The rewrites after the chaining: "/+" is a page break, "-+" a paste.
void rewrite_page_break_and_paste(char* line, Signs& signs) {
    // When "-px" would not fit the line, the rewrite waits for a later
    // step, which finds the line shorter.
    if (signs.slash && signs.plus) {
        if (char* p = std::strstr(line, "/+")) {
            size_t at = static_cast<size_t>(p - line);
            if (at + 3 <= LINE_CAPACITY) {
                std::memcpy(p, "-px", 4);
                signs.minus = true;
            }
        }
    }
    if (signs.minus && signs.plus) {
        if (char* p = std::strstr(line, "-+")) std::memcpy(p, "-v", 3);
    }
}

}  // namespace

void preprocess_commands(EditorState& st) {
    char* line = st.session.input_line;
    Signs signs{std::strchr(line, '-') != nullptr, std::strchr(line, '+') != nullptr,
                std::strchr(line, '/') != nullptr};
    rewrite_shorthands(line, signs);
    if (!split_chained(st, line, signs)) return;
    rewrite_page_break_and_paste(line, signs);

    if (line[0] == '-' && line[1] == 'c') {
        copy_to_clipboard(st);
    } else if (line[0] == '-' && line[1] == 'v') {
        copy_text(line, sizeof st.session.input_line, st.session.clipboard);
    }

    if (line[0] == '-') decode_command_letter(st);
}
