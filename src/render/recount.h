// The position of the end of the work file, counted from the work file.
#pragma once

#include "state/editor_state.h"

// Recomputes page, line, column and line_count from the work file and
// rebuilds the display line from the unterminated last line.
void recount(EditorParts st);

// The count that recount makes, fed one read of the work file at a time
// (every read after the header line, each of at most INPUT_LINE_SIZE - 1
// characters), so that a pass that reads the whole work file for its own
// work can count it on the way.
struct Recount {
    int line = 0;
    int column = 0;
    int line_count = 0;
    bool over = false;                 // more than MAX_BODY_LINES lines: the count stopped
    char stopped_at[INPUT_LINE_SIZE];  // the read it stopped at, when over
};
// Counts one read of `length` characters; false once the count has stopped.
bool count_read(Recount& count, const char* read, size_t length);
// What recount leaves once every read was counted; `last` is the last read
// (the unterminated last line when the count ends in one).
void finish_recount(EditorParts st, const Recount& count, const char* last);
