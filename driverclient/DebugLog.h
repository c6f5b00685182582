// DebugLog.h - the driver client's own debug log (Mirvane.log and the
// debugger output): settings from the registry, levels, banners, moves to
// another directory, and the line writers of the operations.
#pragma once

#include <cstdint>
#include <string>

#include "api/Types.h"

// -1 not configured, 0 off, 1 one line per operation, 2 and 3 "-Enter" and
// "-Leave" lines. Operations test it before they build a line.
extern int32_t DebugLogLevel;
// Directory of Mirvane.log; empty: debugger output only.
extern std::wstring DebugLogPath;

// The library version of the driver client.
constexpr const char *kMirvaneVersion = "4.2.0.75";

bool ReadDebugLogConfig();
bool SetDebugLogLevel(uint32_t level);
bool SetDebugLogPath(const std::wstring &directory);
bool SetDebugLogPathUtf8(const char *directory);
bool SwitchDebugLogPath(const std::wstring &directory);
bool StartDebugLog(int32_t level, const std::wstring *previousDirectory);
bool StopDebugLog();

// One line with the driver's name as prefix (none for device type 0).
void DebugLogLine(DeviceType d, const char *text);
void DebugLogPrintf(DeviceType d, const char *format, ...)
    __attribute__((format(gnu_printf, 2, 3)));
// "%s  OK" or "%s  ERROR %s(%.4Xh)".
void DebugLogResult(DeviceType d, const char *name, ResultCode r);
// The generic "-Leave" line.
void DebugLogLeave(DeviceType d, const char *name, ResultCode r);
