#include "render/render.h"

void render_line_kana(EditorState& st) { st.display_line[0] = 0; }
void apply_context_rules(EditorState& st) { (void)st; }
