/*
 * Finds a flock's holder by matching the file's device and inode against /proc/locks, stopping at
 * the first match.
 */
#include "platform/lock_holder.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cstdio>
#include <cstring>

pid_t flock_holder(const char* path) {
    struct stat sb;
    if (::stat(path, &sb) != 0) return -1;
    FILE* locks = std::fopen("/proc/locks", "re");
    if (!locks) return -1;
    // Lines like "1: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF"; a line
    // that begins with "->" is a process that waits.
    char line[256];
    pid_t holder = -1;
    while (holder < 0 && std::fgets(line, sizeof line, locks)) {
        char kind[16], how[16], mode[16];
        long pid;
        unsigned int major_number, minor_number;
        unsigned long inode;
        // The lock's number is skipped and not counted, which leaves seven fields. On a waiter's
        // line "->" lands in `kind`, so `pid` meets the mode word and the scan stops at three.
        // Device numbers are hexadecimal, the inode decimal.
        if (std::sscanf(line, "%*d: %15s %15s %15s %ld %x:%x:%lu", kind, how, mode, &pid, &major_number,
                        &minor_number, &inode) != 7)
            continue;
        if (std::strcmp(kind, "FLOCK") == 0 && major_number == major(sb.st_dev) &&
            minor_number == minor(sb.st_dev) && inode == sb.st_ino)
            holder = static_cast<pid_t>(pid);
    }
    std::fclose(locks);
    return holder;
}
