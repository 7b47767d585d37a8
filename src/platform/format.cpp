/*
 * Formats on the stack first, allocating for longer text only.
 */
#include "platform/format.h"

#include <cstdio>

std::string format_text(const char* fmt, va_list ap) {
    char small[1024];
    va_list copy;
    // Each pass uses up its va_list, so the first takes a copy.
    va_copy(copy, ap);
    int n = std::vsnprintf(small, sizeof small, fmt, copy);
    va_end(copy);
    if (n < 0) return std::string();
    // 1023 characters fit; 1024 leave no room for the terminator.
    if (static_cast<size_t>(n) < sizeof small) return std::string(small, static_cast<size_t>(n));
    std::string big(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(big.data(), big.size(), fmt, ap);
    big.resize(static_cast<size_t>(n));
    return big;
}
