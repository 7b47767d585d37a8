// The history file (kiv32.log): the last document's absolute name, and the
// document name settled from the command line.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "app/editor.h"
#include "platform/replace_file.h"

void set_document_name(EditorState& st, const char* name) {
    st.files.document_name_too_long = !copy_text(st.files.document_name, FILE_NAME_SIZE, name);
}

void settle_document_name(EditorState& st, const char* argument) {
    if (!argument) {
        std::string name = std::string(st.files.program_dir) + "kiv.bse";
        set_document_name(st, name.c_str());
    } else if (std::strcmp(argument, ".") == 0) {
        history_io(st, 'r');
    } else {
        set_document_name(st, argument);
    }
}

namespace {

// The document's name as the history file keeps it: absolute, so that
// "kiv ." finds the document from any directory; as it is when it is
// absolute already or its absolute form would not fit a name.
std::string absolute_name(const char* name) {
    if (name[0] == '/') return name;
    char cwd[FILE_NAME_SIZE * 4];
    if (!::getcwd(cwd, sizeof cwd)) return name;
    std::string full = std::string(cwd) + (std::strcmp(cwd, "/") == 0 ? "" : "/") + name;
    return full.size() < FILE_NAME_SIZE ? full : std::string(name);
}

}  // namespace

void history_io(EditorState& st, char mode) {
    if (mode == 'r') {
        TextStream* f = st.files.streams.open(st.files.history_name, "r", true);
        if (!f) return;
        // Read more than a name can hold, so that a longer name is seen as
        // such instead of being cut into another name.
        char buf[4 * FILE_NAME_SIZE] = {};
        if (f->gets(buf, sizeof buf)) {
            char* nl = std::strchr(buf, '\n');
            if (nl) *nl = '\0';
            if (std::strlen(buf) + 1 >= sizeof buf) {
                st.files.document_name_too_long = true;
                st.files.document_name[0] = '\0';
            } else {
                set_document_name(st, buf);
            }
        }
        st.files.streams.close(f);
        return;
    }
    // A name with a line end would be read back as another name: the
    // history keeps the one before.
    if (st.files.document_name[0] == '\0' || std::strchr(st.files.document_name, '\n')) return;
    if (!replace_own_file(st.files.history_name, absolute_name(st.files.document_name)))
        report_error(st, st.files.history_name, "書き込めませんでした", errno);
}
