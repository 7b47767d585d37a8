#include "platform/text_encoding.h"

#include <unistd.h>

#include <cerrno>

#include "platform/console.h"

bool file_is_utf8(int fd, bool& utf8) {
    Utf8Check check;
    char block[1 << 16];
    ssize_t n = 0;
    while (check.possible()) {
        n = ::read(fd, block, sizeof block);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        check.feed(block, static_cast<size_t>(n));
    }
    if (n < 0 || ::lseek(fd, 0, SEEK_SET) != 0) return false;
    utf8 = check.result();
    return true;
}
