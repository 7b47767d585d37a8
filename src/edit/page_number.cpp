#include "edit/edit.h"

void insert_page_number(EditorState& st) { (void)st; }
