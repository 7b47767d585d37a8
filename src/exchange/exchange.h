// File exchange: pasting braille files, text import, export.
#pragma once

#include <string>

#include "state/command.h"
#include "state/editor_state.h"

void paste_file(EditorState& st, const Command& command);
void import_text(EditorState& st);
// The text import with translation into braille ('k' switch).
void translate_import(EditorState& st);
// The transcriber's word list: ${XDG_CONFIG_HOME:-~/.config}/kiv/words.txt,
// or, when there is none there, words.txt in the editor's home (where
// earlier versions read it); empty when neither place can be named.
std::string word_list_name(const EditorState& st);
// The transcriber's word list (word_list_name) as
// translator entries: false when there is none.  Bad lines are reported
// with their numbers and left out.
bool read_word_list(EditorState& st, std::string& name, std::string& entries);
namespace translate {
class Translator;
}
// Adds the word list, when there is one, to the translator; false (and
// reported) when some entry was refused.
bool add_word_list(EditorState& st, translate::Translator& translator);
// One cell of the dot-number text at the front of the text, as the text
// import reads it: no home keys and no command signs; its braille
// character, a space or a line break is left in cell_output (0 for none).
// Returns how many characters it took.
size_t decode_import_cell(EditorState& st, char* text);
void export_file(EditorState& st, const Command& command);
// The save: the work file becomes the document.
void save_document(EditorState& st);
// A source that held a NUL byte cannot be read as lines: what it added to
// the work file since `before` is taken back and the user told.  So is
// what a source cut short by a signal that ends the editor added (its
// reading loop stops at the signal).  False when neither happened.
bool take_back_cut_source(EditorState& st, TextStream* source, long before);
