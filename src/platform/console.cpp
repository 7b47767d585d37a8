#include "platform/console.h"

#include <iconv.h>
#include <langinfo.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <strings.h>

ConsoleEncoding choose_console_encoding() {
    const char* setting = std::getenv("KIV_ENCODING");
    if (setting && *setting) {
        if (strcasecmp(setting, "utf-8") == 0 || strcasecmp(setting, "utf8") == 0)
            return ConsoleEncoding::utf8;
        return ConsoleEncoding::cp932;
    }
    if (!isatty(STDOUT_FILENO)) return ConsoleEncoding::cp932;
    if (!std::setlocale(LC_CTYPE, "")) return ConsoleEncoding::cp932;
    const char* codeset = nl_langinfo(CODESET);
    bool utf8 = codeset && (strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "utf8") == 0);
    std::setlocale(LC_CTYPE, "C");
    return utf8 ? ConsoleEncoding::utf8 : ConsoleEncoding::cp932;
}

std::string cp932_to_utf8(const std::string& text) {
    iconv_t cd = iconv_open("UTF-8", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1)) return text;
    std::string out;
    std::string src = text;
    char* in = src.data();
    size_t left = src.size();
    char buf[1024];
    while (left > 0) {
        char* o = buf;
        size_t room = sizeof buf;
        size_t r = iconv(cd, &in, &left, &o, &room);
        out.append(buf, static_cast<size_t>(o - buf));
        if (r == static_cast<size_t>(-1) && errno != E2BIG) {
            // Not CP932 here: keep the byte and go on after it.
            out.push_back(*in);
            ++in;
            --left;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    iconv_close(cd);
    return out;
}

void console_write_raw(Console& con, const char* bytes) {
    if (con.capture) {
        con.capture->append(bytes);
    } else {
        std::fputs(bytes, stdout);
    }
}

void console_write(Console& con, const char* text) {
    if (con.encoding == ConsoleEncoding::utf8) {
        console_write_raw(con, cp932_to_utf8(text).c_str());
    } else {
        console_write_raw(con, text);
    }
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
