// WideFormat.h - printf-style formatting of wide texts with the Windows
// meaning of %s (a wide string), on Windows and in native builds alike.
#pragma once

#include <cstdarg>
#include <string>

// The formatted text; a text longer than maxLength characters is cut there.
std::wstring FormatWide(const wchar_t *format, ...);
std::wstring FormatWideV(const wchar_t *format, va_list args, size_t maxLength = 65535);

// Appends to `text` what FormatWide's formatter makes of an 8-bit format
// (on Windows msvcrt's, whose rounding of halves the trace lines keep),
// through a buffer on the stack: nothing is allocated while `text` has
// room. A result of more than 255 characters is cut there.
void AppendNarrowFormat(std::string &text, const char *format, ...) __attribute__((format(printf, 2, 3)));
