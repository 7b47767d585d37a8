#include "view/view.h"

void browse_step(EditorState& st) { st.browse_on = 0; }
