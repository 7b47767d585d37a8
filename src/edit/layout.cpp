// Layout and entry settings (-u): shows the layout code, sets cells per
// line and lines per page (-ukNNNN), and the entry order (-ubN).
#include <cstring>

#include "edit/edit.h"

namespace {

// The smallest width and page length the layout accepts.
constexpr int MIN_LAYOUT_PART = 10;
// The header line holds the layout code in four digits.
constexpr int MAX_LAYOUT_CODE = 9999;
// One line and its line end must fit a line read (511 characters).
constexpr int MAX_LINE_CELLS = INPUT_LINE_SIZE - 2;
static_assert(MAX_LAYOUT_CODE / 100 <= MAX_LINE_CELLS,
              "every layout code that fits the header gives a width that a line buffer holds");

void set_layout_code(EditorState& st, const char* argument) {
    const char* k = std::strchr(argument, 'k');
    int code = k ? read_number(k + 1) : 0;
    int cells = code / 100;
    int lines = code % 100;
    if (code > MAX_LAYOUT_CODE) {
        say(st, "1010以上9999以下の値を指定します.\n");
    } else if (cells >= MIN_LAYOUT_PART && lines >= MIN_LAYOUT_PART) {
        st.session.layout_code = code;
        st.session.columns = cells;
        st.session.lines_per_page = lines;
        say(st, "桁行数%04d\n", code);
    } else if (code > 0) {
        say(st, "1010以上の値を指定します.\n");
    }
}

void set_entry_order(EditorState& st, const char* argument) {
    const char* b = std::strchr(argument, 'b');
    if (!b) return;
    int order = read_number(b + 1);
    if (order >= -1 && order <= 1) {
        st.session.entry_order = order;
        say(st, "OK\n");
    } else {
        st.session.rejected = true;
    }
}

}  // namespace

void set_layout(EditorState& st, const Command& command) {
    const char* argument = command.argument.c_str();
    if (argument[0] == '\0') say(st, "%d\n", st.session.layout_code);
    set_layout_code(st, argument);
    set_entry_order(st, argument);
}
