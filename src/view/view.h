// Viewing: the line display command and browse mode.
#pragma once

#include "state/editor_state.h"

void show_lines(EditorState& st);
void browse_step(EditorState& st);
