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
// Locks the document against a second editor, whatever its home, through a
// lock file beside the document (".#" and the document's name).  The lock
// dies with the process, so a crash never leaves a lock that blocks the next
// start.  False, with a message, when another editor holds it; a directory
// where no lock file can be made leaves the document unlocked.
[[nodiscard]] bool lock_document(EditorState& st);
// Gives the document's lock up and removes its lock file.
void unlock_document(EditorState& st);
