#include "input/input.h"

void insert_cell_separators(EditorState& st) { (void)st; }
void enter_cell(EditorState& st) { (void)st; }
char* map_home_keys(char* c) { return c; }
char set_dot(EditorState& st, char digit) { (void)st; (void)digit; return 0; }
