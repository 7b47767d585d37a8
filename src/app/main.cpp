#include <cstring>

#include "app/editor.h"
#include "app/translate_document.h"
#include "platform/program_dir.h"

int main(int argc, char** argv) {
    // kiv --translate ...: text to braille, no editor.
    if (argc > 1 && std::strcmp(argv[1], "--translate") == 0) return translate_main(argc, argv, program_directory());
    EditorState st;
    return run_editor(st, argc, argv);
}
