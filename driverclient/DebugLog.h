// DebugLog.h - the driver client's own debug log (Mirvane.log and the
// debugger output): settings from the registry, levels, banners, moves to
// another directory, and the line writers of the operations.
//
// The log has no lock of its own: its state changes, and its lines are
// written, under the driver mutex (the few lines outside it come from calls
// that the API lock serialises).
#pragma once

#include <cstdint>
#include <string>

#include "base/Types.h"

// -1 not configured, 0 off, 1 one line per operation, 2 and 3 "-Enter" and
// "-Leave" lines. Operations test it before they build a line.
extern int32_t DebugLogLevel;
// Directory of Mirvane.log; empty: debugger output only.
extern std::wstring DebugLogPath;

// The library version of the driver client.
constexpr const char *kMirvaneVersion = "4.2.0.75";

// Reads LogLevel and LogPath of Software\Holmvarde\Mirvane (current user,
// else local machine) and applies them; true when a level was taken and a
// LogPath read was applied.
bool ReadDebugLogConfig();
// False for a level above 3 (nothing changes). Starting from off writes the
// start banner, going to 0 the end banner.
bool SetDebugLogLevel(uint32_t level);
bool SetDebugLogPath(const std::wstring &directory);
// The directory as UTF-8 (at most 259 wide characters); false when it
// cannot be converted or the log cannot be restarted there.
bool SetDebugLogPathUtf8(const char *directory);
// Moves the log: "Continued in" in the old file, "Continued from" in the new
// one. False only when the log's file cannot be opened at the new place.
bool SwitchDebugLogPath(const std::wstring &directory);
// Opens the file if needed and writes the start banner; false for a level
// outside 1..3 or a file that cannot be opened.
bool StartDebugLog(int32_t level, const std::wstring *previousDirectory);
bool StopDebugLog();

// One line with the driver's name as prefix (none for device type 0), to
// the file and to the debugger output. No level test of its own.
void DebugLogLine(DeviceType d, const char *text);
void DebugLogPrintf(DeviceType d, const char *format, ...)
    __attribute__((format(gnu_printf, 2, 3)));
// "%s  OK" or "%s  ERROR %s(%.4Xh)".
void DebugLogResult(DeviceType d, const char *name, ResultCode r);
// The generic "-Leave" line.
void DebugLogLeave(DeviceType d, const char *name, ResultCode r);
// The read operations' "Queue Empty" line is for the driver's status bit
// 0x20; a system error (bit 31) whose number happens to hold that bit is an
// error like any other.
inline bool IsQueueEmptyResult(ResultCode r)
{
    return (r & ZEKO_ERROR_QRCVEMPTY) != 0 && (r & 0x80000000u) == 0;
}
// DebugLogLeave at levels 2 and 3.
inline void DebugLogLeaveLine(DeviceType d, const char *name, ResultCode r)
{
    if (DebugLogLevel >= 2)
        DebugLogLeave(d, name, r);
}
// "Mirvane - Cannot open Debug Log file ..." to the debugger output only.
void ReportDebugLogOpenError(const std::wstring &path, int error);
