// DebugLogText.h - the platform-free pieces of the driver client's debug
// log: the time text of a line, a driver's text made fit for one line, and
// the rules for its directory (where the file lies, when two directories
// are the same, which are absolute).
#pragma once

#include <cstdint>
#include <string>

// A local time as the system gives it (weekday 0 = Sunday, month 1..12).
struct LogClock {
    uint16_t year, month, weekday, day, hour, minute, second, millis;
};

// "Sat Dec 19 13:08:55": English weekday and month, the day in two
// characters (a blank before a single digit), like asctime. False, with
// text empty, when a field is out of range.
constexpr size_t kLogTimeTextSize = 20;  // 19 characters and the zero
bool FormatLogTime(const LogClock &clock, char (&text)[kLogTimeTextSize]);

// A text that a driver returned, for one log line: each line break inside
// it (CR LF, LF or CR) becomes one blank, those at its end are dropped.
// Cut to size - 1 characters and zero-terminated; size must be above 0.
void FoldLineBreaks(const char *text, char *out, size_t size);

// The file Mirvane.log in directory; no separator is added after an empty
// directory, one that ends in a separator, or a bare drive ("C:").
std::wstring DebugLogFilePath(const std::wstring &directory);

// The same directory, compared element by element with exact case; a
// backslash, a slash and any run of them are one separator, and a trailing
// separator makes no difference.
bool SameLogDirectory(const std::wstring &a, const std::wstring &b);

// A drive with its root ("C:\...") or a network path ("\\server\...").
bool IsAbsoluteLogDirectory(const std::wstring &directory);
