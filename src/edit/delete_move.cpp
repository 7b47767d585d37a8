#include "edit/edit.h"

void delete_or_move(EditorState& st) { (void)st; }
void word_column(EditorState& st, int count) { (void)st; (void)count; }
