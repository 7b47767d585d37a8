// Editing operations at the end of the work file.
#pragma once

#include "state/editor_state.h"

void delete_or_move(EditorState& st);
void word_column(EditorState& st, int count);
void insert_page_number(EditorState& st);
void wrap_word(EditorState& st);
void check_overflow(EditorState& st);
void set_layout(EditorState& st);
