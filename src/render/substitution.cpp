#include "render/render.h"

int find_text(const char* text, const char* pattern) { (void)text; (void)pattern; return -1; }
void apply_substitutions(EditorState& st) { (void)st; }
void fix_display_marks(EditorState& st) { (void)st; }
void fix_text_marks(EditorState& st) { (void)st; }
void display_sequence(EditorState& st) { (void)st; }
void text_sequence(EditorState& st) { (void)st; }
