/*
 * Cuts the path behind /proc/self/exe after its last slash.
 */
#include "platform/program_dir.h"

#include <unistd.h>

#include <climits>

std::string program_directory() {
    char path[PATH_MAX + 1];
    ssize_t n = readlink("/proc/self/exe", path, PATH_MAX);
    if (n <= 0) return std::string();
    // readlink writes no terminator, so the length bounds the text.
    std::string full(path, static_cast<size_t>(n));
    size_t slash = full.rfind('/');
    if (slash == std::string::npos) return std::string();
    return full.substr(0, slash + 1);
}
