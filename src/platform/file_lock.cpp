/*
 * Takes a non-waiting write lock on an open file, trying again after a signal.
 */
#include "platform/file_lock.h"

#include <fcntl.h>

#include <cerrno>

int lock_for_writing(int fd) {
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;  // the whole file, however long it grows
    int result;
    do {
        result = ::fcntl(fd, F_OFD_SETLK, &lock);
    } while (result != 0 && errno == EINTR);
    if (result == 0) return 0;
    // Either errno may report a conflict; callers need test only EAGAIN.
    return errno == EACCES ? EAGAIN : errno;
}
