#include "input/input.h"

void expand_abbreviation(EditorState& st) { (void)st; }
void register_abbreviation(EditorState& st) { (void)st; }
