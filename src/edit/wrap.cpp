#include "edit/edit.h"

void wrap_word(EditorState& st) { (void)st; }
