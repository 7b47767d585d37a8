/*
 * Carries the editor's messages to the console and to standard error, and holds two small helpers
 * for fixed buffers and for numbers in text. Texts of the sources pass through console.texts on
 * their way out, while file names are written byte for byte. The overloads that take the whole
 * state work on its console part, so code that holds only a Console prints in the same way.
 */
#include "state/editor_state.h"

#include "platform/system_reason.h"
#include "platform/format.h"
#include "platform/own_text.h"

#include <cctype>
#include <climits>
#include <cstdarg>
#include <cstring>
#include <string>

// CP932: ０ to ９, then Ａ to Ｚ.
const char FULL_WIDTH_TABLE[] =
    "\x82\x4F\x82\x50\x82\x51\x82\x52\x82\x53\x82\x54\x82\x55\x82\x56\x82\x57\x82\x58"
    "\x82\x60\x82\x61\x82\x62\x82\x63\x82\x64\x82\x65\x82\x66\x82\x67\x82\x68\x82\x69"
    "\x82\x6A\x82\x6B\x82\x6C\x82\x6D\x82\x6E\x82\x6F\x82\x70\x82\x71\x82\x72\x82\x73"
    "\x82\x74\x82\x75\x82\x76\x82\x77\x82\x78\x82\x79";

void flush_all(Files& files, Console& console) {
    files.streams.flush_all();
    console_flush(console);
}

void flush_all(EditorState& st) { flush_all(st.files, st.console); }

namespace {

void say_formatted(Console& console, const char* fmt, va_list ap) {
    if (fmt[0] == '%' && fmt[1] == 's' && fmt[2] == '\0') {
        // Plain text (every echoed glyph): no formatting needed.
        console_write(console, va_arg(ap, const char*));
        return;
    }
    // Only the format goes through texts.of; the arguments are formatted as the caller passed
    // them.
    console_write(console, format_text(console.texts.of(fmt).c_str(), ap).c_str());
}

}  // namespace

void say(Console& console, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    say_formatted(console, fmt, ap);
    va_end(ap);
}

void say(EditorState& st, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    say_formatted(st.console, fmt, ap);
    va_end(ap);
}

void say_text(Console& console, const char* utf8) { console_write(console, console.texts.of(utf8).c_str()); }

void say_text(EditorState& st, const char* utf8) { say_text(st.console, utf8); }

void say_name(EditorState& st, const char* name) { console_write_raw(st.console, name); }

void report_error(EditorState& st, const char* name, const char* what, int error) {
    std::string text = what;
    if (error != 0) text += std::string(" (") + system_reason(error) + ")";
    std::string line = "kiv: ";
    if (name) line += std::string(name) + ": ";
    line += error_text_from_utf8(st.console, text);
    console_write_error(st.console, line + "\n");
}

bool copy_text(char* dst, int size, const char* src) {
    size_t n = std::strlen(src);
    // The NUL needs a byte too: with a size of 256, 255 characters fit and 256 are refused.
    if (n >= static_cast<size_t>(size)) {
        dst[0] = '\0';
        return false;
    }
    std::memcpy(dst, src, n + 1);
    return true;
}

int read_number(const char* text) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\v' || *p == '\f' || *p == '\r') ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    long long value = 0;
    while (*p >= '0' && *p <= '9') {
        // Once value is above INT_MAX further digits are skipped but not added, so it stays below
        // 22 billion and cannot overflow. 99999999999 stops at 9999999999 and is then cut to
        // INT_MAX.
        if (value <= INT_MAX) value = value * 10 + (*p - '0');
        ++p;
    }
    // The sign comes before the limits, so that -2147483648 is kept exactly.
    if (negative) value = -value;
    if (value > INT_MAX) value = INT_MAX;
    if (value < INT_MIN) value = INT_MIN;
    return static_cast<int>(value);
}
