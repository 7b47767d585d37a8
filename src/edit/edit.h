// Editing operations at the end of the work file.
#pragma once

#include "state/command.h"
#include "state/editor_state.h"

// Deletion (-nn, -/), moves of the entry column (-0nn, -00nn) and the
// write-back of the cut line (-., -.nn, -.-nn).
void delete_or_move(EditorState& st, const Command& command);
// Sets start_column to the index of the count-th space of cut_text (the
// last one when there are fewer), or to its length when it has none.
void word_column(EditorState& st, int count);
// Page-number lines and filler lines (-p, -p.nn, -px, chained -px-p...).
void insert_page_number(EditorState& st, const Command& command);
// Moves the end of the line last broken by automatic wrap, from its last
// space on, to the start of the next line (-j).
void wrap_word(EditorState& st);
// Lists and counts the lines that run past the right margin (-x).
void check_overflow(EditorState& st);
// Shows or sets the layout code and the entry order (-u, -ukNNNN, -ubN).
void set_layout(EditorState& st, const Command& command);
