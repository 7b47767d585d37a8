// The editor's own files, and the locks that keep two editors apart.
#pragma once

#include "state/editor_state.h"

// True when the named file is one of the editor's own files under whatever
// name: the work file, the scratch files, the data tables, the abbreviation
// table, the history file or the session marker.  None of them is ever
// opened as a document or as the source or target of an exchange.
bool is_editor_file(const EditorState& st, const char* name);
// Why a file cannot be a document or an exchange source: "" when it can
// (a regular file, or one that does not exist yet), else the message.
const char* unusable_file_reason(const EditorState& st, const char* name);

// Takes the exclusive lock on the editor's home directory, which guards the
// work file and the scratch files.  False (a message printed when another
// editor holds it) when it cannot be taken.
[[nodiscard]] bool lock_work_file(EditorState& st);
// Locks the open document against a second editor, whatever its home and
// through whatever name or hard link: a write lock on the open file, which
// only those who may write it can take.  -1, with a message, when another
// editor holds it; 1 when the name no longer stands for the file that was
// opened and locked (it was replaced meanwhile: open it again); else 0.
// Where no lock can be taken, the user is told and the document stays
// unlocked.
[[nodiscard]] int lock_document(EditorState& st);
// Gives the document's lock up.
void unlock_document(EditorState& st);
// Closes every open file but the standard streams and clears the handles,
// and gives up the document's lock.
void close_all_files(EditorState& st);
// True when the named document can be opened (or made): checked before
// the open document is given up for it.  False, reported, when it cannot.
bool can_open_document(EditorState& st, const char* name);
