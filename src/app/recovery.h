// No lost work: what was typed survives the editor, the terminal or the
// machine dying.
//
// A session marker (state/session_marker.h) found at start-up, with the
// work-file lock held, was left by a session that was cut off.  When its
// work file holds unsaved work, the work is resumed (the same document,
// unchanged since) or kept in a recovery file beside its document.  While
// the editor waits for input, everything typed so far is on disk; a
// hang-up or termination ends it with the work file synced and the marker
// left for the next start.
#pragma once

#include "state/editor_state.h"

// At start-up, the work-file lock held and the document name settled: looks
// for work that a cut-off session left.  Unsaved work is left for the
// opening to resume when the document is the same and unchanged since
// (st.files.resume_work), else kept in a recovery file, and the user told where.
// False, with a message, when the work could be kept nowhere: the editor
// must then end without touching the work file.
[[nodiscard]] bool look_for_cut_off_work(EditorState& st);
// In the opening, the document open: 1 when the work file is resumed as it
// is (opened in st.files.work) instead of being copied from the document, 0 when
// the opening goes on as usual, -1 (a message printed) when it must stop.
// A document changed since the start-up look has the work kept instead.
int open_cut_off_work(EditorState& st);
// The line that tells that cut-off work was resumed.
void report_resumed_work(EditorState& st);

// Reads the next typed line, as console_read_line does.  While waiting,
// everything typed so far goes to disk; an interrupt drops the line being
// typed and says how to end the editor.  False at the end of input and on
// a hang-up or termination (end_on_signal tells them apart).
bool read_typed_line(EditorState& st, char* buf, int limit);
// 0 when the editor was not hung up or terminated; else the work file is
// flushed and synced, the marker left for the next start, and the exit
// status 128 + signal returned.
int end_on_signal(EditorState& st);
