// printf-style formatting into a string, for the streams and the console.
#pragma once

#include <cstdarg>
#include <string>

std::string format_text(const char* fmt, va_list ap);
