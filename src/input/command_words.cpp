#include "input/input.h"

void preprocess_commands(EditorState& st) { (void)st; }
