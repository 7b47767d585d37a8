#include "app/editor.h"

int main(int argc, char** argv) {
    EditorState st;
    return run_editor(st, argc, argv);
}
