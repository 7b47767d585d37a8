#include <cstring>

#include "app/editor.h"
#include "translate/translate.h"

int main(int argc, char** argv) {
    // kiv --translate [--unicode] [FILE ...]: text to braille, no editor.
    if (argc > 1 && std::strcmp(argv[1], "--translate") == 0)
        return translate::translate_command(argc - 2, argv + 2);
    EditorState st;
    return run_editor(st, argc, argv);
}
