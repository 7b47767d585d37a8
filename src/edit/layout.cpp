#include "edit/edit.h"

void set_layout(EditorState& st) { (void)st; }
