// Placeholder until the debug log is built: configured never, writes nothing.
#include "driverclient/DebugLog.h"

int32_t DebugLogLevel = -1;
std::wstring DebugLogPath;

bool ReadDebugLogConfig() { return false; }
bool SetDebugLogLevel(uint32_t level) { return level <= 3; }
bool SetDebugLogPath(const std::wstring &) { return true; }
bool SetDebugLogPathUtf8(const char *) { return true; }
bool SwitchDebugLogPath(const std::wstring &) { return true; }
bool StartDebugLog(int32_t, const std::wstring *) { return false; }
bool StopDebugLog() { return true; }
void DebugLogLine(DeviceType, const char *) {}
void DebugLogPrintf(DeviceType, const char *, ...) {}
void DebugLogResult(DeviceType, const char *, ResultCode) {}
void DebugLogLeave(DeviceType, const char *, ResultCode) {}
