// File exchange: pasting braille files, text import, export.
#pragma once

#include "state/command.h"
#include "state/editor_state.h"

void paste_file(EditorState& st, const Command& command);
void import_text(EditorState& st);
// The text import with translation into braille ('k' switch).
void translate_import(EditorState& st);
// Length in bytes of the line's import key when text begins with it, else 0.
int match_import_key(const char* text, const char* table_line);
void decode_import_cell(EditorState& st);
void export_file(EditorState& st, const Command& command);
// The save: the work file becomes the document.
void save_document(EditorState& st);
