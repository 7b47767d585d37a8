// The save: the work file becomes the document.
//
// The new document is written whole into a file beside the old one and
// renamed over it, so that a failing write (disk full, no permission)
// never leaves the document truncated or half-written.  The saved file
// keeps the old one's permission bits; a symbolic link keeps pointing at
// it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "state/document.h"
#include "state/editor.h"

namespace {

// The file that the document name stands for, symbolic links followed.
std::string save_target(const char* name) {
    char resolved[PATH_MAX];
    if (::realpath(name, resolved)) return resolved;
    return name;
}

bool write_new_document(EditorState& st, const std::string& temp, mode_t mode) {
    TextStream* saved = st.document;
    st.document = st.streams.open(temp.c_str(), "w+");
    if (!st.document) {
        st.document = saved;
        return false;
    }
    write_header(st);
    copy_stream(st, st.work, st.document);
    bool ok = st.document->flush() && !st.document->failed();
    ok = ok && ::fchmod(st.document->fd(), mode) == 0;
    ok = ok && ::fsync(st.document->fd()) == 0;
    ok = st.streams.close(st.document) && ok;
    st.document = saved;
    return ok;
}

}  // namespace

void save_document(EditorState& st) {
    recount(st);
    std::string target = save_target(st.document_name);
    struct stat sb;
    mode_t mode = 0644;
    if (::stat(target.c_str(), &sb) == 0) mode = sb.st_mode & 07777;
    std::string temp = target + ".XXXXXX";
    int fd = ::mkstemp(temp.data());
    bool ok = fd >= 0;
    if (ok) {
        ::close(fd);
        ok = write_new_document(st, temp, mode) && ::rename(temp.c_str(), target.c_str()) == 0;
        if (!ok) ::unlink(temp.c_str());
    }
    if (!ok) {
        // The document and the work file stay as they were; the work file
        // stands at its end again after the recount.
        recount(st);
        say(st, "保存できませんでした.");
        return;
    }
    st.streams.close(st.document);
    st.document = st.streams.open(st.document_name, "r+");
    say(st, "保存");
    if (!st.document) return;
    // The saved document becomes the new work file.  The work file is opened
    // anew before the old stream is given up, so the editor always has one.
    TextStream* fresh = st.streams.open(st.work_name, "w+");
    if (!fresh) return;
    st.streams.close(st.work);
    st.work = fresh;
    st.document->rewind();
    copy_stream(st, st.document, st.work);
}
