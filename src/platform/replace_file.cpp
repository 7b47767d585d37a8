#include "platform/replace_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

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

namespace {

// The prefixes of the temporary files, by what they hold; mkostemp adds
// six characters.
const char NEW_CONTENT[] = ".kiv-new-";
const char OLD_CONTENT[] = ".kiv-old-";
constexpr size_t RANDOM_TAIL = 6;

bool same_inode(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// True when `name` still stands for the open file.
bool still_named(int fd, const std::string& name) {
    struct stat held, named;
    return ::fstat(fd, &held) == 0 && ::lstat(name.c_str(), &named) == 0 && same_inode(held, named);
}

}  // namespace

int make_temp_beside(const std::string& path, std::string& temp, TempContent content) {
    const char* prefix = content == TempContent::old_content ? OLD_CONTENT : NEW_CONTENT;
    int error = EAGAIN;
    for (int tries = 0; tries < 10; ++tries) {
        temp = directory_of(path) + "/" + prefix + std::string(RANDOM_TAIL, 'X');
        int fd = ::mkostemp(temp.data(), O_CLOEXEC);
        if (fd < 0) {
            error = errno;
            break;
        }
        // Write-locked for as long as it is open, which tells it from a
        // stale one.  One that the removal of stale ones took between its
        // making and the lock is gone or going: another is made.
        int locked = lock_for_writing(fd);
        if (locked != EAGAIN && (locked != 0 || still_named(fd, temp))) return fd;
        ::close(fd);
    }
    temp.clear();
    errno = error;
    return -1;
}

void remove_stale_temporaries_beside(const std::string& path) {
    int dir;
    do {
        dir = ::open(directory_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (dir < 0 && errno == EINTR);
    if (dir < 0) return;
    DIR* entries = ::fdopendir(dir);
    if (!entries) {
        ::close(dir);
        return;
    }
    const size_t prefix_length = sizeof NEW_CONTENT - 1;
    while (struct dirent* entry = ::readdir(entries)) {
        const char* name = entry->d_name;
        if (std::strncmp(name, NEW_CONTENT, prefix_length) != 0 || std::strlen(name) != prefix_length + RANDOM_TAIL)
            continue;
        // Only the user's own regular files, and only the ones that no
        // live editor holds.  Copies of old content are never removed:
        // one may be all that is left of a document's old text.
        struct stat named, held;
        if (::fstatat(dir, name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode) ||
            named.st_uid != ::geteuid())
            continue;
        int fd = ::openat(dir, name, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) continue;
        // Still the same file once locked: the name is removed with the
        // lock held, so that a new temporary is never taken for it.
        if (lock_for_writing(fd) == 0 && ::fstat(fd, &held) == 0 &&
            ::fstatat(dir, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && same_inode(held, named) &&
            ::unlinkat(dir, name, 0) != 0) {
            // Left for the next look.
        }
        ::close(fd);
    }
    ::closedir(entries);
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
        // Held open, and so locked, until it takes the target's name or
        // is given up.
        r.hold = make_temp_beside(target, r.written);
        if (r.hold < 0) {
            r.error = errno;
            return false;
        }
        return true;
    }
    // Several links: the old content is kept beside the file first.
    int from = open_retrying(target.c_str(), O_RDONLY);
    if (from < 0) {
        r.error = errno;
        return false;
    }
    int to = make_temp_beside(target, r.backup, TempContent::old_content);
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
    ok = ok && ::rename(r.written.c_str(), r.target.c_str()) == 0;
    if (!ok) {
        r.error = errno;
        return false;
    }
    // The descriptor that held the temporary file holds the new file: its
    // lock, where one could be taken, becomes the new file's.
    if (r.lock_new && r.hold >= 0 && lock_for_writing(r.hold) == 0) {
        r.new_lock = r.hold;
    } else if (r.hold >= 0) {
        ::close(r.hold);
    }
    r.hold = -1;
    r.written.clear();
    // The content is in place either way; a failure here only means that
    // the new name may not be on disk yet.
    r.error = sync_directory_of(r.target) ? 0 : errno;
    return true;
}

void abandon_replacement(Replacement& r) {
    if (!r.in_place) {
        // Removed before its lock goes, so that it is never seen unlocked.
        if (!r.written.empty()) ::unlink(r.written.c_str());
        r.written.clear();
        if (r.hold >= 0) ::close(r.hold);
        r.hold = -1;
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
    // Renamed while it is held, and so locked.
    bool ok = write_all(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0 &&
              ::rename(temp.c_str(), path.c_str()) == 0;
    int saved = errno;
    if (!ok) ::unlink(temp.c_str());
    // Once the content is synced and in place, a failing close loses nothing.
    if (::close(fd) != 0 && !ok) saved = errno;
    if (!ok) {
        errno = saved;
        return false;
    }
    return sync_directory_of(path);
}
