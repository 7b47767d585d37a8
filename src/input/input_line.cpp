#include "input/input.h"

void process_input_line(EditorState& st) { st.input_line[0] = 0; }
