#include "edit/edit.h"

void check_overflow(EditorState& st) { (void)st; }
