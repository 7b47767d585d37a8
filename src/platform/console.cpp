/*
 * Settles which encoding each output gets, then carries text between the editor and the standard
 * streams. KIV_ENCODING decides first, then the locale. The editor's CP932 text goes through
 * console_write, which converts it if needed and hands it to console_write_raw, where a capture
 * string may take the place of standard output. Diagnostics arrive already encoded and go out
 * separately.
 */
#include "platform/console.h"

#include <langinfo.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

bool names_utf8(const char* charset) {
    return charset && (strcasecmp(charset, "utf-8") == 0 || strcasecmp(charset, "utf8") == 0);
}

}  // namespace

// chosen_encoding relies on this list: a set name that passes and is not UTF-8 is taken for CP932,
// so a new name must be handled in both.
const char* unknown_encoding_setting() {
    const char* setting = std::getenv("KIV_ENCODING");
    if (!setting || !*setting || names_utf8(setting) || strcasecmp(setting, "cp932") == 0) return nullptr;
    return setting;
}

namespace {

// The codeset of the locale that the environment names.
bool locale_is_utf8() {
    // A locale that cannot be set counts as not UTF-8, which leads to CP932.
    if (!std::setlocale(LC_CTYPE, "")) return false;
    bool utf8 = names_utf8(nl_langinfo(CODESET));
    // The locale is process-wide, so "C" is put back once the codeset is known.
    std::setlocale(LC_CTYPE, "C");
    return utf8;
}

// KIV_ENCODING when it is set; else the locale's codeset, on a terminal
// only unless `off_terminal_too`.
ConsoleEncoding chosen_encoding(bool off_terminal_too) {
    const char* setting = std::getenv("KIV_ENCODING");
    // A setting that names no known encoding is refused at start-up; its
    // refusal follows the locale.
    if (setting && *setting && !unknown_encoding_setting())
        return names_utf8(setting) ? ConsoleEncoding::utf8 : ConsoleEncoding::cp932;
    if (!off_terminal_too && !isatty(STDOUT_FILENO)) return ConsoleEncoding::cp932;
    return locale_is_utf8() ? ConsoleEncoding::utf8 : ConsoleEncoding::cp932;
}

}  // namespace

ConsoleEncoding choose_console_encoding() { return chosen_encoding(false); }

ConsoleEncoding choose_help_encoding() { return chosen_encoding(true); }

ConsoleEncoding choose_error_encoding() { return chosen_encoding(true); }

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

void console_write_error(Console& con, const std::string& bytes) {
    if (con.error_capture) {
        con.error_capture->append(bytes);
        return;
    }
    // Buffered output goes first, so that a diagnostic follows what was written before it when
    // both reach the same place.
    std::fflush(stdout);
    std::fwrite(bytes.data(), 1, bytes.size(), stderr);
    std::fflush(stderr);
}

std::string error_text_from_utf8(const Console& con, const std::string& text) {
    return con.error_encoding == ConsoleEncoding::utf8 ? text : utf8_to_cp932(text);
}

void console_flush(Console& con) {
    if (!con.capture) std::fflush(stdout);
}

bool console_read_line(Console& con, char* buf, int limit) {
    con.interrupted = false;
    if (!std::fgets(buf, limit, con.in)) {
        if (std::ferror(con.in) && errno == EINTR) {
            // The stream's error flag stays set until cleared, and would make a later end of input
            // look like an error.
            std::clearerr(con.in);
            con.interrupted = true;
        }
        buf[0] = '\0';
        return false;
    }
    size_t n = std::strlen(buf);
    // "ab\r\n" becomes "ab\n"; a lone "\n" is too short to have a CR before it.
    if (n >= 2 && buf[n - 1] == '\n' && buf[n - 2] == '\r') {
        buf[n - 2] = '\n';
        buf[n - 1] = '\0';
    }
    return true;
}
