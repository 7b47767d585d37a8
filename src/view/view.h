// Viewing: the line display command and browse mode.
#pragma once

#include "state/editor_state.h"

void show_lines(EditorParts st, const Command& command);
void browse_step(EditorParts st, const Command& command);
