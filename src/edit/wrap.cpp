// Word wrap (-j): mends the line that automatic wrap broke last by moving
// the part after its last space to the start of the following line.
//
// The work file is rewritten through the scratch file, which takes the
// work file's place whole; should that fail, the old work file stays, so
// that no text is lost either way.
#include <cstring>

#include "edit/edit.h"
#include "render/recount.h"
#include "state/document.h"

namespace {

void report_failure(EditorState& st) { say(st, "ワードラップできませんでした.\n"); }

}  // namespace

void wrap_word(EditorState& st) {
    st.session.wrap_request = false;
    flush_all(st);
    st.files.work->rewind();
    TextStream* scratch = st.files.streams.open(st.files.scratch_name, "w+", true);
    if (!scratch) return;

    st.session.display_line[0] = '\0';
    DocumentReader work(st.files.work);
    scratch->puts(work.header());

    bool held = false;
    while (work.next()) {
        if (--st.session.wrapped_line == 0) {
            held = true;
            break;
        }
        scratch->puts(work.line());
    }
    if (!held) {
        // The recorded line is gone (lines were deleted since): there is
        // nothing left to wrap.
        st.session.wrapped_line = 0;
        st.files.streams.close(scratch);
        return;
    }
    char* line = work.line();
    char* newline = std::strchr(line, '\n');
    char* space = newline ? std::strrchr(line, ' ') : nullptr;
    if (!newline || !space) {
        st.files.streams.close(scratch);
        return;
    }
    *newline = '\0';
    *space = '\0';
    scratch->printf("%s \n%s", line, space + 1);
    bool copied = copy_stream(st, st.files.work, scratch);

    if (!copied) {
        st.files.streams.close(scratch);
        report_failure(st);
        return;
    }
    if (!rebuild_work_file(st, scratch)) report_failure(st);
}
