#include "view/view.h"

void show_lines(EditorState& st) { (void)st; }
