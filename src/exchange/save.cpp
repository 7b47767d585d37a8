// The save: the work file becomes the document.
//
// The new document is written whole into a file beside the old one and
// renamed over it, so that a failing write (disk full, no permission)
// never leaves the document truncated or half-written.  The saved file
// keeps the old one's permission bits, owner and group; a symbolic link
// keeps pointing at it; a document with several hard links is written in
// place, after a copy of its old content was kept beside it.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "exchange/exchange.h"
#include "platform/replace_file.h"
#include "render/recount.h"
#include "state/document.h"
#include "state/session_marker.h"

namespace {

// Writes the header and the body into the replacement's file and puts it
// in place; a failure abandons the replacement.
bool write_new_document(EditorState& st, Replacement& r) {
    TextStream* replacement = open_replacement(st.files.streams, r);
    if (!replacement) return false;
    write_header(st, replacement);
    bool copied = copy_stream(st, st.files.work, replacement);
    return finish_replacement(st.files.streams, replacement, r, copied);
}

// True when the document on disk no longer holds what it held when the
// work file was last made equal to it (another editor or program wrote
// it), unless the user was told of this very change and saves again.
bool changed_elsewhere(EditorState& st, const std::string& target) {
    FileState now;
    if (st.files.document_seen.size < 0 || !state_of(target.c_str(), now) || same_content(st.files.document_seen, now))
        return false;
    if (st.files.overwrite_asked && same_content(st.files.overwrite_seen, now)) return false;
    st.files.overwrite_asked = true;
    st.files.overwrite_seen = now;
    return true;
}

}  // namespace

void save_document(EditorState& st) {
    recount(st);
    std::string target = resolve_path(st.files.document_name);
    struct stat sb;
    Replacement r;
    bool ok = false;
    // What an editor killed during a save left beside the document goes
    // before it could fill the disk again.
    remove_stale_temporaries_beside(target);
    if (::stat(target.c_str(), &sb) == 0 && !S_ISREG(sb.st_mode)) {
        // Never replaced: a device, a pipe or a directory is no document.
        report_error(st, st.files.document_name, "通常のファイルではありません");
    } else if (changed_elsewhere(st, target)) {
        report_error(st, st.files.document_name,
                     "開いた後か前回の保存の後にほかで書き換えられています. 上書きするにはもう一度 -s");
    } else if (!begin_replacement(r, target)) {
        report_error(st, st.files.document_name, "保存できませんでした", r.error);
    } else {
        r.lock_new = st.files.document_lock >= 0;
        ok = write_new_document(st, r);
        if (!ok) report_error(st, st.files.document_name, "保存できませんでした", r.error);
    }
    if (ok && r.new_lock >= 0) {
        // The lock goes with the document to its new file.
        ::close(st.files.document_lock);
        st.files.document_lock = r.new_lock;
    }
    st.files.overwrite_asked = ok ? false : st.files.overwrite_asked;
    if (!ok) {
        // The document and the work file stay as they were; the work file
        // stands at its end again after the recount.
        recount(st);
        say(st, "保存できませんでした.");
        return;
    }
    st.files.streams.close(st.files.document);
    st.files.document = st.files.streams.open(st.files.document_name, "r+");
    say(st, "保存");
    st.files.document_seen = FileState();
    if (!st.files.document) return;
    // The saved document becomes the new work file: it is copied into the
    // scratch file, which then takes the work file's place.  Should that
    // fail, the work file stays as it is, equal to the document but for
    // the header line's page count.
    TextStream* scratch = st.files.streams.open(st.files.scratch_name, "w+", true);
    if (scratch && (!copy_stream(st, st.files.document, scratch) || !rebuild_work_file(st, scratch))) {
        st.files.streams.close(scratch);
        recount(st);
    }
    // A session cut off from now on has nothing unsaved.
    mark_session(st);
}
