#include "platform/console.h"

#include <cstdarg>
#include <cstring>
#include <vector>

void console_write(Console& con, const char* text) {
    if (con.capture) {
        con.capture->append(text);
    } else {
        std::fputs(text, stdout);
    }
}

void console_printf(Console& con, const char* fmt, ...) {
    char small[1024];
    va_list ap;
    va_start(ap, fmt);
    va_list copy;
    va_copy(copy, ap);
    int n = std::vsnprintf(small, sizeof small, fmt, copy);
    va_end(copy);
    if (n >= 0 && static_cast<size_t>(n) < sizeof small) {
        console_write(con, small);
    } else if (n >= 0) {
        std::vector<char> big(static_cast<size_t>(n) + 1);
        std::vsnprintf(big.data(), big.size(), fmt, ap);
        console_write(con, big.data());
    }
    va_end(ap);
}

void console_flush(Console& con) {
    if (!con.capture) std::fflush(stdout);
}

bool console_read_line(Console& con, char* buf, int limit) {
    if (!std::fgets(buf, limit, con.in)) {
        buf[0] = '\0';
        return false;
    }
    size_t n = std::strlen(buf);
    if (n >= 2 && buf[n - 1] == '\n' && buf[n - 2] == '\r') {
        buf[n - 2] = '\n';
        buf[n - 1] = '\0';
    }
    return true;
}
