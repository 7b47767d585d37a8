// Who holds a lock: the process that took a whole-file lock (flock) on a
// file, as the system lists it in /proc/locks.
#pragma once

#include <sys/types.h>

// The process id, or -1 when it cannot be told.
pid_t flock_holder(const char* path);
