#include "state/editor_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/lock_holder.h"
#include "platform/file_lock.h"
#include "platform/replace_file.h"
#include "state/session_marker.h"

bool is_editor_file(const EditorState& st, const char* name) {
    if (name[0] == '\0') return false;
    const char* own[] = {st.files.work_name,
                         st.files.scratch_name,
                         st.files.abbreviation_scratch_name,
                         st.files.cell_table_name,
                         st.files.substitution_name,
                         st.files.import_name,
                         st.files.history_name,
                         st.files.abbreviation_table_name,
                         st.files.marker_name};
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

// Takes an exclusive lock on the directory, without waiting.  Returns the
// descriptor, -1 when another holds it (errno EWOULDBLOCK) or the directory
// cannot be opened.
int lock_directory(const std::string& name) {
    int fd = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int saved = errno;
        ::close(fd);
        errno = saved;
        return -1;
    }
    return fd;
}

// Tells who has the editor's home: the process and the document it has
// open, and how to run a second editor beside it.  The names are written as
// the file system has them.
void report_home_in_use(EditorState& st) {
    std::string home = directory_of(st.files.work_name);
    pid_t holder = flock_holder(home.c_str());
    SessionMarker marker;
    bool named = read_session_marker(st, marker) == 1;
    auto text = [&st](const std::string& utf8) { return error_text_from_utf8(st.console, utf8); };
    std::string line = "kiv: " + home + ": " + text("他のkiv");
    if (holder > 0) line += text(" (プロセス " + std::to_string(holder) + ")");
    if (named) {
        line += text("が ") + marker.path + text(" を編集中です");
    } else {
        line += text("がこのホームを使用中です");
    }
    console_write_error(st.console, line + "\n");
    report_error(st, nullptr,
                 "同時にもう一つ使うには, 別のディレクトリをホームにします: KIV_HOME=ディレクトリ kiv 文書名");
}

}  // namespace

bool lock_work_file(EditorState& st) {
    if (st.files.work_lock >= 0) return true;
    int fd = lock_directory(directory_of(st.files.work_name));
    if (fd < 0) {
        if (errno == EWOULDBLOCK) {
            report_home_in_use(st);
        } else {
            report_error(st, directory_of(st.files.work_name).c_str(), "作業ファイルの置き場所を開けません", errno);
        }
        return false;
    }
    st.files.work_lock = fd;
    return true;
}

int lock_document(EditorState& st) {
    unlock_document(st);
    if (!st.files.document) return 0;
    // A descriptor of its own shares the open file with the stream and
    // keeps the lock when the stream is closed.
    int fd = ::fcntl(st.files.document->fd(), F_DUPFD_CLOEXEC, 0);
    if (fd < 0) {
        report_error(st, st.files.document_name, "ロックできないため, ほかの編集から守られません", errno);
        return 0;
    }
    int error = lock_for_writing(fd);
    if (error == EAGAIN) {
        ::close(fd);
        report_error(st, st.files.document_name, "他のkivが編集中です");
        return -1;
    }
    if (error != 0) {
        ::close(fd);
        report_error(st, st.files.document_name, "ロックできないため, ほかの編集から守られません", error);
        return 0;
    }
    st.files.document_lock = fd;
    // Replaced between the opening and the lock (saved by another editor):
    // the lock is on a file that the name no longer stands for.
    struct stat held, now;
    if (::fstat(fd, &held) == 0 && ::stat(st.files.document_name, &now) == 0 &&
        (held.st_dev != now.st_dev || held.st_ino != now.st_ino))
        return 1;
    return 0;
}

void unlock_document(EditorState& st) {
    if (st.files.document_lock < 0) return;
    ::close(st.files.document_lock);
    st.files.document_lock = -1;
}

bool can_open_document(EditorState& st, const char* name) {
    if (std::strlen(name) >= FILE_NAME_SIZE) {
        report_error(st, nullptr, "文書の名前が長すぎます");
        return false;
    }
    const char* unusable = unusable_file_reason(st, name);
    if (unusable[0] != '\0') {
        report_error(st, name, unusable);
        return false;
    }
    int fd = ::open(name, O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    int error = errno;
    // One that does not exist yet is made in its directory.
    if (error == ENOENT && ::access(directory_of(name).c_str(), W_OK | X_OK) == 0) return true;
    if (error == ENOENT) error = errno;
    report_error(st, name, "開けません", error);
    return false;
}

void close_all_files(EditorState& st) {
    // Each stream is closed on its own first, so that its last writes are
    // flushed; then whatever else is open goes, every handle cleared.
    std::initializer_list<TextStream**> handles = {&st.files.cell_table,   &st.files.substitution_table,
                                                   &st.files.import_table, &st.files.abbreviation_table,
                                                   &st.files.document,     &st.files.work,
                                                   &st.files.exchange,     &st.files.import_source};
    for (TextStream** h : handles) st.files.streams.close(*h);
    st.files.streams.close_all(handles);
    unlock_document(st);
}
