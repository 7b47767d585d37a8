#include "platform/replace_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/file_lock.h"

bool write_all(int fd, const char* p, size_t n) {
    while (n > 0) {
        ssize_t done = ::write(fd, p, n);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) {
            if (done == 0) errno = EIO;
            return false;
        }
        p += done;
        n -= static_cast<size_t>(done);
    }
    return true;
}

namespace {

// Copies every byte of `from` over `to` (which is cut to the same length)
// and syncs it.
bool copy_file_bytes(int from, int to) {
    if (::lseek(from, 0, SEEK_SET) < 0 || ::lseek(to, 0, SEEK_SET) < 0) return false;
    char block[1 << 16];
    off_t total = 0;
    for (;;) {
        ssize_t n = ::read(from, block, sizeof block);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        if (!write_all(to, block, static_cast<size_t>(n))) return false;
        total += n;
    }
    return ::ftruncate(to, total) == 0 && ::fsync(to) == 0;
}

int open_retrying(const char* name, int flags, mode_t mode = 0) {
    int fd;
    do {
        fd = ::open(name, flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

}  // namespace

std::string directory_of(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

int make_temp_beside(const std::string& path, std::string& temp) {
    temp = directory_of(path) + "/.kivXXXXXX";
    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) temp.clear();
    return fd;
}

bool sync_directory_of(const std::string& path) {
    int fd = open_retrying(directory_of(path).c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0 || errno == EINVAL;  // some file systems cannot sync a directory
    int saved = errno;
    ::close(fd);
    errno = saved;
    return ok;
}

bool begin_replacement(Replacement& r, const std::string& target) {
    r = Replacement();
    r.target = target;
    r.existed = ::stat(target.c_str(), &r.old) == 0;
    r.in_place = r.existed && S_ISREG(r.old.st_mode) && r.old.st_nlink > 1;
    if (!r.in_place) {
        int fd = make_temp_beside(target, r.written);
        if (fd < 0) {
            r.error = errno;
            return false;
        }
        ::close(fd);
        return true;
    }
    // Several links: the old content is kept beside the file first.
    int from = open_retrying(target.c_str(), O_RDONLY);
    if (from < 0) {
        r.error = errno;
        return false;
    }
    int to = make_temp_beside(target, r.backup);
    bool ok = to >= 0 && copy_file_bytes(from, to);
    r.error = errno;
    ::close(from);
    if (to >= 0) ::close(to);
    if (!ok) {
        if (!r.backup.empty()) ::unlink(r.backup.c_str());
        r.backup.clear();
        return false;
    }
    r.error = 0;
    r.written = target;
    return true;
}

bool commit_replacement(Replacement& r, int fd) {
    if (r.in_place) {
        if (::fsync(fd) != 0) {
            r.error = errno;
            return false;
        }
        ::unlink(r.backup.c_str());
        r.backup.clear();
        return true;
    }
    bool ok = true;
    if (r.existed) {
        // The owner can be given only by root; others keep the group where
        // they may.
        if (::geteuid() == 0) {
            ok = ::fchown(fd, r.old.st_uid, r.old.st_gid) == 0;
        } else {
            // Not a member of the group: the file keeps the user's group.
            int group_kept = ::fchown(fd, static_cast<uid_t>(-1), r.old.st_gid);
            (void)group_kept;
        }
        ok = ok && ::fchmod(fd, r.old.st_mode & 07777) == 0;
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        ok = ::fchmod(fd, 0666 & ~mask) == 0;
    }
    ok = ok && ::fsync(fd) == 0;
    int lock = -1;
    if (ok && r.lock_new) {
        lock = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        if (lock >= 0 && lock_for_writing(lock) != 0) {
            ::close(lock);
            lock = -1;
        }
    }
    ok = ok && ::rename(r.written.c_str(), r.target.c_str()) == 0;
    if (!ok) {
        r.error = errno;
        if (lock >= 0) ::close(lock);
        return false;
    }
    r.new_lock = lock;
    r.written.clear();
    // The content is in place either way; a failure here only means that
    // the new name may not be on disk yet.
    r.error = sync_directory_of(r.target) ? 0 : errno;
    return true;
}

void abandon_replacement(Replacement& r) {
    if (!r.in_place) {
        if (!r.written.empty()) ::unlink(r.written.c_str());
        r.written.clear();
        return;
    }
    if (r.backup.empty()) return;
    int from = open_retrying(r.backup.c_str(), O_RDONLY);
    int to = open_retrying(r.target.c_str(), O_WRONLY);
    bool restored = from >= 0 && to >= 0 && copy_file_bytes(from, to);
    if (from >= 0) ::close(from);
    if (to >= 0) ::close(to);
    // The copy stays when it could not be put back: it holds the old text.
    if (restored) ::unlink(r.backup.c_str());
    r.backup.clear();
}

TextStream* open_replacement(StreamSet& streams, Replacement& r) {
    // Over the temporary file or, in place, over the target: the stream
    // cuts what is left of the old bytes when it is ended.
    TextStream* out = streams.open_over(r.written.c_str());
    if (!out) {
        r.error = errno;
        abandon_replacement(r);
    }
    return out;
}

bool finish_replacement(StreamSet& streams, TextStream*& out, Replacement& r, bool whole) {
    bool ok = out->end_here() && whole;
    if (!ok) r.error = out->error() ? out->error() : EIO;
    ok = ok && commit_replacement(r, out->fd());
    // Once the content is synced and in place, a failing close loses nothing.
    bool closed = streams.close(out);
    if (!ok) {
        if (!closed && r.error == 0) r.error = EIO;
        abandon_replacement(r);
    }
    return ok;
}

std::string resolve_path(const char* name) {
    char resolved[PATH_MAX];
    if (::realpath(name, resolved)) return resolved;
    std::string path = name;
    size_t slash = path.rfind('/');
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    if (base.empty() || base == "." || base == "..") return path;
    if (!::realpath(directory_of(path).c_str(), resolved)) return path;
    std::string dir = resolved;
    return (dir == "/" ? dir : dir + "/") + base;
}

bool same_file(const char* name, const char* other) {
    if (name[0] == '\0' || other[0] == '\0') return false;
    struct stat a, b;
    bool has_a = ::stat(name, &a) == 0, has_b = ::stat(other, &b) == 0;
    if (has_a || has_b) return has_a && has_b && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
    return resolve_path(name) == resolve_path(other);
}

bool replace_file_content(const std::string& path, const std::string& bytes) {
    Replacement r;
    if (!begin_replacement(r, resolve_path(path.c_str()))) {
        errno = r.error;
        return false;
    }
    int fd = open_retrying(r.written.c_str(), O_WRONLY | (r.in_place ? 0 : O_TRUNC));
    bool ok = fd >= 0 && write_all(fd, bytes.data(), bytes.size()) &&
              ::ftruncate(fd, static_cast<off_t>(bytes.size())) == 0;
    int error = ok ? 0 : errno;
    ok = ok && commit_replacement(r, fd);
    if (!ok && error == 0) error = r.error;
    if (fd >= 0 && ::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        abandon_replacement(r);
        errno = error;
    }
    return ok;
}

bool replace_own_file(const std::string& path, const std::string& bytes) {
    std::string temp;
    int fd = make_temp_beside(path, temp);
    if (fd < 0) return false;
    bool ok = write_all(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
    int saved = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        saved = errno;
    }
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        saved = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        errno = saved;
        return false;
    }
    return sync_directory_of(path);
}
