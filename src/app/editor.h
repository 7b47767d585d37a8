// Start-up, the document loop and the command loop.
#pragma once

#include <string>

#include "state/editor_state.h"

// Builds every file name from the program directory (ending in '/').
// Returns false when a name does not fit.
bool build_file_names(EditorState& st, const char* program_dir);
// The directory that holds the editor's files, ending in '/': KIV_HOME
// when it is set (it must exist), else the program directory (ending in
// '/') when it is a build tree (it holds BUILD_TREE_MARK) and can be
// written, else the per-user state directory.  An installed kiv has no
// mark, so that even root's files never go into its install directory.  With
// `make`, that directory is made on first use (mode 0700) and a home that
// cannot be had is reported; empty when there is none.
std::string editor_home(EditorState& st, const std::string& program_dir, bool make);
// Settles the document name from the document argument: nullptr for the
// default document, "." for the one named by the history file.
void settle_document_name(EditorState& st, const char* argument);
// Opens the data tables and reads them into memory.  False when the cell
// table cannot be opened.
bool open_tables(EditorState& st);
// Opens the document and the work file, checks the header, recounts and
// prints the opening report.  Returns 0, or the exit status 1 on failure.
int open_document(EditorState& st);
// Runs the command loop until the editor ends; returns the exit status.
int command_loop(EditorState& st);
// The file beside the executable that marks the directory where it was
// built: only there is the program directory the editor's home.
extern const char BUILD_TREE_MARK[];
// Chooses the encodings of standard output and standard error.  False,
// reported, when KIV_ENCODING names an encoding that kiv does not know.
bool settle_console(EditorState& st);
// The whole program.
int run_editor(EditorState& st, int argc, char** argv);
// The whole program with the given program directory (ending in '/') and
// the console as st.console stands.
int run_editor_in(EditorState& st, const std::string& program_dir, int argc, char** argv);

void first_prompt(EditorState& st);
// Closes the document and takes the name of the next one: `name`, or the
// line typed after "Pause" when it is empty.  False when the document
// named cannot be opened: the open one stays.
bool reopen_prompt(EditorState& st, const std::string& name);
void history_io(EditorState& st, char mode);
// Prints the closing messages and closes every file; the caller ends with 0.
void closing_sequence(EditorState& st);
// Sets the document name; a name longer than 255 characters marks the
// document as one that cannot be opened.
void set_document_name(EditorState& st, const char* name);
