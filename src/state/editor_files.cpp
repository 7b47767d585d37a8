#include "state/editor_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/lock_holder.h"
#include "platform/replace_file.h"
#include "state/session_marker.h"

bool is_editor_file(const EditorState& st, const char* name) {
    if (name[0] == '\0') return false;
    const char* own[] = {st.work_name,         st.scratch_name,           st.abbreviation_scratch_name,
                         st.cell_table_name,   st.substitution_name,      st.import_name,
                         st.history_name,      st.abbreviation_table_name, st.marker_name};
    for (const char* file : own) {
        if (same_file(name, file)) return true;
    }
    return false;
}

const char* unusable_file_reason(const EditorState& st, const char* name) {
    if (is_editor_file(st, name)) return "kivが使うファイルです";
    struct stat sb;
    if (::stat(name, &sb) == 0 && !S_ISREG(sb.st_mode)) return "通常のファイルではありません";
    return "";
}

namespace {

// Takes an exclusive lock on the file, without waiting.  Returns the
// descriptor, -1 when another holds it (errno EWOULDBLOCK) or the file
// cannot be opened.  A lock file removed by its last holder between our
// open and our lock is opened again, so that two editors never lock two
// different files of one name.
int lock_file(const std::string& name, int flags) {
    for (;;) {
        int fd = ::open(name.c_str(), flags | O_CLOEXEC, 0644);
        if (fd < 0) return -1;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            int saved = errno;
            ::close(fd);
            errno = saved;
            return -1;
        }
        struct stat held, now;
        if ((flags & O_DIRECTORY) || (::fstat(fd, &held) == 0 && ::stat(name.c_str(), &now) == 0 &&
                                      held.st_dev == now.st_dev && held.st_ino == now.st_ino))
            return fd;
        ::close(fd);
    }
}

// The lock file of a document: ".#" and its name beside it, the name cut
// and marked by a hash where it would pass the name limit.
std::string lock_name_of(const std::string& document) {
    std::string dir = directory_of(document);
    size_t slash = document.rfind('/');
    std::string base = slash == std::string::npos ? document : document.substr(slash + 1);
    if (base.size() + 2 > 255) {
        unsigned long hash = 5381;
        for (unsigned char c : base) hash = hash * 33 + c;
        char tail[24];
        std::snprintf(tail, sizeof tail, "~%016lx", hash);
        base = base.substr(0, 200) + tail;
    }
    return (dir == "/" ? dir : dir + "/") + ".#" + base;
}

// Tells who has the editor's home: the process and the document it has
// open, and how to run a second editor beside it.  The names are written as
// the file system has them.
void report_home_in_use(EditorState& st) {
    std::string home = directory_of(st.work_name);
    pid_t holder = flock_holder(home.c_str());
    SessionMarker marker;
    bool named = read_session_marker(st, marker) == 1;
    std::string line = "kiv: " + home + ": " + error_text(st.console, "他のkiv");
    if (holder > 0) line += error_text(st.console, " (プロセス " + std::to_string(holder) + ")");
    if (named) {
        line += error_text(st.console, "が ") + marker.path + error_text(st.console, " を編集中です");
    } else {
        line += error_text(st.console, "がこのホームを使用中です");
    }
    console_write_error(st.console, line + "\n");
    report_error(st, nullptr,
                 "同時にもう一つ使うには, 別のディレクトリをホームにします: KIV_HOME=ディレクトリ kiv 文書名");
}

}  // namespace

bool lock_work_file(EditorState& st) {
    if (st.work_lock >= 0) return true;
    int fd = lock_file(directory_of(st.work_name), O_RDONLY | O_DIRECTORY);
    if (fd < 0) {
        if (errno == EWOULDBLOCK) {
            report_home_in_use(st);
        } else {
            report_error(st, directory_of(st.work_name).c_str(), "作業ファイルの置き場所を開けません", errno);
        }
        return false;
    }
    st.work_lock = fd;
    return true;
}

bool lock_document(EditorState& st) {
    unlock_document(st);
    std::string name = lock_name_of(resolve_path(st.document_name));
    int fd = lock_file(name, O_RDWR | O_CREAT);
    if (fd < 0) {
        if (errno != EWOULDBLOCK) return true;  // no lock file can be made here
        report_error(st, st.document_name, "他のkivが編集中です");
        return false;
    }
    st.document_lock = fd;
    st.document_lock_name = name;
    return true;
}

void unlock_document(EditorState& st) {
    if (st.document_lock < 0) return;
    // Removed while still held: a second editor that opened it meanwhile
    // sees that it locked a removed file and takes the new one.
    ::unlink(st.document_lock_name.c_str());
    ::close(st.document_lock);
    st.document_lock = -1;
    st.document_lock_name.clear();
}
