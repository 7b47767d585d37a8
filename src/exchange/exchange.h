// File exchange: pasting braille files, text import, export.
#pragma once

#include "state/editor_state.h"

void paste_file(EditorState& st);
void import_text(EditorState& st);
// Length in bytes of the line's import key when text begins with it, else 0.
int match_import_key(const char* text, const char* table_line);
void decode_import_cell(EditorState& st);
void export_file(EditorState& st);

// True when the named file is the work file or one of the editor's scratch
// files (kiv000.kvw, kiv001.tmp, kiv003.tmp), under whatever name: the
// files are compared by identity, and a name that does not exist yet by
// its directory and base name.  No exchange may read or write them.
bool is_editor_file(const EditorState& st, const char* name);
