// Corrections at the end of the current line: deleting cells (-nn), the
// last line end (-/), moving the entry column back (-0nn, -00nn) and
// writing back the rest of a cut line (-., -.nn, -.-nn).
//
// A move cuts the whole current line into cut_text and appends only its
// first part again; the write-back later appends the rest of cut_text
// from the current column, after shifting it by the number of cells that
// were inserted (right shift) or deleted (left shift) in between.
#include <cstring>

#include "edit/edit.h"
#include "render/recount.h"
#include "state/document.h"

namespace {

// The longest text that cut_text holds after a right shift: one line and
// its line end must still fit a line read, so that the line written back
// can be read again whole.
constexpr int MAX_SHIFTED_LENGTH = INPUT_LINE_SIZE - 2;

void write_back(EditorState& st, const char* line) {
    int k = read_number(line + 2);
    int length = static_cast<int>(std::strlen(st.session.cut_text));
    if (k > 0 && k <= length) {
        // The first k characters, then the whole former text, bounded to
        // what a line can hold.
        char former[INPUT_LINE_SIZE];
        std::memcpy(former, st.session.cut_text, static_cast<size_t>(length) + 1);
        int total = k + length;
        if (total > MAX_SHIFTED_LENGTH) total = MAX_SHIFTED_LENGTH;
        if (k < total) std::memcpy(st.session.cut_text + k, former, static_cast<size_t>(total - k));
        st.session.cut_text[total] = '\0';
    } else if (k < 0) {
        int remove = k < -length ? length : -k;
        std::memmove(st.session.cut_text, st.session.cut_text + remove, static_cast<size_t>(length - remove) + 1);
    }
    length = static_cast<int>(std::strlen(st.session.cut_text));
    while (st.session.column < length) {
        st.files.work->putc(static_cast<unsigned char>(st.session.cut_text[st.session.column]));
        ++st.session.column;
    }
}

}  // namespace

void delete_or_move(EditorState& st, const Command& command) {
    const char* line = command.line.c_str();
    if (line[0] != '-') return;
    st.session.start_column = 0;
    int n = 0;
    int w = 0;
    bool move = false;
    char form = line[1];
    if (form >= '1' && form <= '9') {
        n = read_number(line + 1);
        if (n > st.session.column) n = st.session.column;
    } else if (form == '0') {
        move = true;
        st.session.start_column = read_number(line + 1);
        if (st.session.start_column == 0) st.session.start_column = st.session.column + 1;
        if (line[2] == '0') {
            w = st.session.start_column;
            st.session.start_column = 0;
        }
        n = st.session.column;
    } else if (form == '/') {
        if (st.session.page == 0 && st.session.line == 0) return;
        n = st.session.column + 2;
    } else if (form == '.') {
        write_back(st, line);
        return;
    }
    if (n != 0) cut_tail(st, n);
    recount(st);
    // A move appends the first cells of the line it cut; when the cut did
    // not happen (the scratch file could not be made), the line is still
    // there and nothing may be appended behind it.
    if (move && st.session.column != 0) {
        st.session.start_column = 0;
        return;
    }
    if (st.session.start_column > 0) --st.session.start_column;
    if (w != 0) word_column(st, w);
    // Never beyond the end of the cut line: a target past it keeps the
    // whole line.
    int length = static_cast<int>(std::strlen(st.session.cut_text));
    if (st.session.start_column > length) st.session.start_column = length;
    while (st.session.column < st.session.start_column) {
        st.files.work->putc(static_cast<unsigned char>(st.session.cut_text[st.session.column]));
        ++st.session.column;
    }
}

void word_column(EditorState& st, int count) {
    int spaces = 0;
    for (const char* p = st.session.cut_text; *p; ++p) {
        if (*p == ' ') ++spaces;
    }
    if (spaces == 0) {
        st.session.start_column = static_cast<int>(std::strlen(st.session.cut_text));
        return;
    }
    if (count > spaces) count = spaces;
    int seen = 0;
    for (int i = 0; st.session.cut_text[i]; ++i) {
        if (st.session.cut_text[i] == ' ' && ++seen == count) {
            st.session.start_column = i;
            return;
        }
    }
}
