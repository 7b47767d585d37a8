#include "app/recovery.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/replace_file.h"
#include "platform/signals.h"
#include "state/editor_files.h"
#include "state/session_marker.h"

namespace {

std::string base_name(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The name of the n-th recovery file of a document: "NAME.recovered.bse",
// then "NAME.recovered-2.bse" ..., NAME the document's name without ".bse".
// A name past the name limit is cut and marked by a hash.
std::string recovery_name(const std::string& dir, std::string base, int n) {
    if (base.size() > 4 && strcasecmp(base.c_str() + base.size() - 4, ".bse") == 0) base.resize(base.size() - 4);
    std::string tail = n == 1 ? ".recovered.bse" : ".recovered-" + std::to_string(n) + ".bse";
    if (base.size() + tail.size() > 255) {
        unsigned long hash = 5381;
        for (unsigned char c : base) hash = hash * 33 + c;
        char mark[24];
        std::snprintf(mark, sizeof mark, "~%016lx", hash);
        base = base.substr(0, 200) + mark;
    }
    return (dir == "/" ? dir : dir + "/") + base + tail;
}

// Gives a written file a second name, never over an existing file: 0, or
// the errno (EEXIST when the name is taken).
int place_new(const std::string& temp, const std::string& name) {
    if (::link(temp.c_str(), name.c_str()) == 0) return 0;
    if (errno == EEXIST) return EEXIST;
    // A file system without hard links may still rename without replacing.
    if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) == 0) return 0;
    return errno;
}

// Copies the work file into a new file of the directory, never over an
// existing file: written beside, synced, and linked under the first free
// name, with the permission bits given.  The name on success; empty, errno set, when the directory takes
// no file.
std::string keep_in(const char* work_name, const std::string& dir, const std::string& base, mode_t mode) {
    std::string temp;
    int to = make_temp_beside(dir + "/" + base, temp);
    if (to < 0) return "";
    int from;
    do {
        from = ::open(work_name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    } while (from < 0 && errno == EINTR);
    bool ok = from >= 0;
    char block[1 << 16];
    while (ok) {
        ssize_t n = ::read(from, block, sizeof block);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        ok = write_all(to, block, static_cast<size_t>(n));
    }
    ok = ok && ::fchmod(to, mode) == 0 && ::fsync(to) == 0;
    int saved = errno;
    if (from >= 0) ::close(from);
    // The temporary file stays open, and so locked, until it has its name.
    std::string kept;
    for (int n = 1; ok && n <= 999 && kept.empty(); ++n) {
        std::string name = recovery_name(dir, base, n);
        int placed = place_new(temp, name);
        if (placed == 0) {
            kept = name;
        } else if (placed != EEXIST) {
            saved = placed;
            ok = false;
        }
    }
    if (ok && kept.empty()) saved = EEXIST;
    if (::unlink(temp.c_str()) != 0 && errno != ENOENT) {
        // Only a hidden temporary file stays behind.
    }
    if (::close(to) != 0) {
        // Synced already: a failing close loses nothing.
    }
    if (!kept.empty() && !sync_directory_of(kept)) {
        // The file is whole; only its name may not be on disk yet.
    }
    errno = saved;
    return kept;
}

// Keeps the cut-off work as a braille document beside its document, or in
// the editor's home when that directory takes no file, and says where.
// `document` is empty when the marker did not tell it.
bool keep_cut_off_work(EditorState& st, const std::string& document) {
    std::string home = directory_of(st.files.work_name);
    std::string base = document.empty() ? base_name(st.files.work_name) : base_name(document);
    if (document.empty()) base = base.substr(0, base.rfind('.'));
    // The work is as private as its document (and the user's to write);
    // of a document that is gone or unknown, only the user's.
    struct stat sb;
    mode_t mode = !document.empty() && ::stat(document.c_str(), &sb) == 0 ? (sb.st_mode & 0666) | 0600 : 0600;
    std::string kept;
    int error = 0;
    if (!document.empty()) {
        kept = keep_in(st.files.work_name, directory_of(document), base, mode);
        error = errno;
    }
    if (kept.empty()) {
        kept = keep_in(st.files.work_name, home, base, mode);
        if (error == 0) error = errno;
    }
    if (kept.empty()) {
        report_error(st, st.files.work_name, "前回保存されていない作業を残せませんでした", error);
        return false;
    }
    say(st, "前回保存されていない作業を");
    say_name(st, kept.c_str());
    say(st, "に残しました.\n");
    flush_all(st);
    return true;
}

// The work file to disk, when it changed since it last went there.  A
// work file that was replaced (renamed over) has its directory synced too.
void sync_work_file(EditorState& st) {
    if (!st.files.work || !st.files.work->flush()) return;
    int fd = st.files.work->fd();
    struct stat sb;
    if (fd < 0 || ::fstat(fd, &sb) != 0) return;
    long long now[3] = {static_cast<long long>(sb.st_ino), static_cast<long long>(sb.st_size),
                        static_cast<long long>(sb.st_mtim.tv_sec) * 1000000000 + sb.st_mtim.tv_nsec};
    if (std::memcmp(now, st.files.synced_work, sizeof now) == 0) return;
    bool ok = ::fdatasync(fd) == 0 || errno == EINVAL;
    int error = errno;
    if (ok && now[0] != st.files.synced_work[0]) {
        ok = sync_directory_of(st.files.work_name);
        error = errno;
    }
    if (!ok) {
        // Said once: the disk is failing, and every wait would say it again.
        if (!st.files.sync_failure_reported)
            report_error(st, st.files.work_name, "ディスクに書き込めませんでした", error);
        st.files.sync_failure_reported = true;
        return;
    }
    std::memcpy(st.files.synced_work, now, sizeof now);
}

}  // namespace

bool look_for_cut_off_work(EditorState& st) {
    st.files.resume_work = false;
    SessionMarker m;
    int found = read_session_marker(st, m);
    if (found == 0) return true;
    FileState work;
    if (!state_of(st.files.work_name, work)) {
        // No work file: nothing to keep.  One that cannot be read may hold
        // work: it is never written over.
        if (errno == ENOENT) return unmark_session(st);
        report_error(st, st.files.work_name, "前回の作業を読めませんでした", errno);
        return false;
    }
    if (found < 0) {
        // A marker that tells nothing: the work is kept, whatever it holds.
        return keep_cut_off_work(st, "") && unmark_session(st);
    }
    FileState document;
    bool has_document = state_of(m.path.c_str(), document);
    // Work that is the same as at the last opening or save, or as the
    // document now is (saved just before the session was cut off), is not
    // unsaved.
    if (same_content(work, m.work) || (has_document && same_content(work, document))) return unmark_session(st);
    if (has_document && unchanged(m.document, document) && resolve_path(st.files.document_name) == m.path) {
        st.files.resume_work = true;
        return true;
    }
    return keep_cut_off_work(st, m.path) && unmark_session(st);
}

int open_cut_off_work(EditorState& st) {
    if (!st.files.resume_work) return 0;
    st.files.resume_work = false;
    // Looked at again with the document locked: another editor may have
    // saved it since the start-up look.
    SessionMarker m;
    FileState document;
    if (read_session_marker(st, m) == 1 && state_of(st.files.document->fd(), document) &&
        unchanged(m.document, document) && resolve_path(st.files.document_name) == m.path) {
        st.files.work = st.files.streams.open(st.files.work_name, "r+", true);
        st.files.document_seen = m.document;
        if (st.files.work) return 1;
        report_error(st, st.files.work_name, "前回保存されていない作業を開けませんでした", errno);
        return -1;
    }
    return keep_cut_off_work(st, m.path) && unmark_session(st) ? 0 : -1;
}

void report_resumed_work(EditorState& st) { say(st, "前回保存されていない作業を復元しました. 保存は-s、破棄は-q.\n"); }

bool read_typed_line(EditorState& st, char* buf, int limit) {
    for (;;) {
        InputWait wait = wait_for_input(st.console.in, [&st] { sync_work_file(st); });
        if (wait == InputWait::ending) return false;
        if (wait == InputWait::interrupted) {
            take_interrupt();
            say(st, "終了するには-qを入力してください.\n");
            flush_all(st);
            continue;
        }
        if (console_read_line(st.console, buf, limit)) return true;
        if (st.console.interrupted) continue;
        if (input_lost(st.console.in)) note_hang_up();
        return false;
    }
}

int end_on_signal(EditorState& st) {
    int number = ending_signal();
    if (number == 0) return 0;
    flush_all(st);
    sync_work_file(st);
    unlock_document(st);
    return 128 + number;
}
