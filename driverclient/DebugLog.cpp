#include "driverclient/DebugLog.h"

#include <windows.h>

#include <share.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "base/WideFormat.h"
#include "driverclient/DebugLogText.h"
#include "driverclient/DeviceAccess.h"
#include "driverclient/StatusBitsToText.h"
#include "base/UniqueHandle.h"

int32_t DebugLogLevel = -1;
std::wstring DebugLogPath;

namespace {

// Mirvane.log in DebugLogPath, opened for appending in text mode (a line
// feed is written as CR LF) with writing denied to other openers.
UniqueFile g_logFile;

const char kDashes[] = "------------------------------------";
const wchar_t kSettingsKey[] = L"Software\\Holmvarde\\Mirvane";

constexpr size_t kLineSize = 1024;
const wchar_t kDebuggerPrefix[] = L"Mirvane - ";
constexpr size_t kDebuggerPrefixLength = sizeof(kDebuggerPrefix) / sizeof(wchar_t) - 1;

// The UTF-8 form of `length` wide characters, zero-terminated, in a buffer
// of `size` bytes; false when they cannot be converted or do not fit.
bool ToUtf8(const wchar_t *text, size_t length, char *out, size_t size)
{
    if (size == 0)
        return false;
    int converted = length == 0 ? 0
                                : WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text,
                                                      static_cast<int>(length), out,
                                                      static_cast<int>(size - 1), nullptr, nullptr);
    if (length != 0 && converted <= 0)
        return false;
    out[converted] = '\0';
    return true;
}

bool ToUtf8(const std::wstring &text, char *out, size_t size)
{
    return ToUtf8(text.c_str(), text.size(), out, size);
}

// The file name of the process's image; empty when it cannot be read or
// has no backslash.
std::wstring ImageFileName()
{
    wchar_t path[MAX_PATH + 1];
    DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH + 1);
    if (length == 0 || length > MAX_PATH)
        return {};
    const wchar_t *slash = std::wcsrchr(path, L'\\');
    return slash ? std::wstring(slash + 1) : std::wstring();
}

struct DebugLogSettings {
    bool haveLevel = false;
    int32_t level = -1;
    bool havePath = false;
    wchar_t path[261] = {};  // at most 259 characters and the terminator
};

// The values of one root; a root that is read replaces both of them.
DebugLogSettings ReadSettings(HKEY root)
{
    DebugLogSettings settings;
    UniqueRegKey key;
    if (RegOpenKeyExW(root, kSettingsKey, 0, KEY_QUERY_VALUE, key.put()) != ERROR_SUCCESS)
        return settings;
    DWORD type = 0, value = 0, size = sizeof(value);
    if (RegQueryValueExW(key.get(), L"LogLevel", nullptr, &type, reinterpret_cast<BYTE *>(&value),
                         &size) == ERROR_SUCCESS &&
        type == REG_DWORD && size == sizeof(value)) {
        settings.haveLevel = true;
        settings.level = static_cast<int32_t>(value);
    }
    size = 520;
    if (RegQueryValueExW(key.get(), L"LogPath", nullptr, &type,
                         reinterpret_cast<BYTE *>(settings.path), &size) == ERROR_SUCCESS &&
        type == REG_SZ) {
        settings.path[size / sizeof(wchar_t)] = L'\0';  // a stored value need not end in one
        settings.havePath = true;
    }
    return settings;
}

}  // namespace

bool ReadDebugLogConfig()
{
    DebugLogSettings settings = ReadSettings(HKEY_CURRENT_USER);
    if (!settings.haveLevel || settings.level < 0)
        settings = ReadSettings(HKEY_LOCAL_MACHINE);
    if (!settings.haveLevel || settings.level <= 0)
        return false;
    // The level first: its start banner goes to the debugger output alone,
    // the switch to the directory then opens the file with a banner of its own.
    if (!SetDebugLogLevel(static_cast<uint32_t>(settings.level)))
        return false;
    return !settings.havePath || SetDebugLogPath(settings.path);
}

bool SetDebugLogLevel(uint32_t level)
{
    if (level > 3)
        return false;
    if (DebugLogLevel > 0 && level == 0)
        StopDebugLog();
    else if (DebugLogLevel <= 0 && level > 0)
        StartDebugLog(static_cast<int32_t>(level), nullptr);
    DebugLogLevel = static_cast<int32_t>(level);
    return true;
}

bool SetDebugLogPath(const std::wstring &directory) { return SwitchDebugLogPath(directory); }

bool SetDebugLogPathUtf8(const char *directory)
{
    wchar_t wide[260];
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, directory, -1, wide, 260) <= 0)
        return false;
    return SwitchDebugLogPath(wide);
}

bool SwitchDebugLogPath(const std::wstring &directory)
{
    if (SameLogDirectory(directory, DebugLogPath))
        return true;
    std::wstring old;
    bool closed = false;
    if (g_logFile) {
        std::wstring text = directory.empty() ? std::wstring(L"Logging to file switched off")
                                              : L"Continued in " + DebugLogFilePath(directory);
        char utf8[260];
        if (ToUtf8(text, utf8, sizeof(utf8)))
            DebugLogLine(0, utf8);
        g_logFile.reset();
        old = DebugLogPath;
        closed = true;
    }
    DebugLogPath = directory;
    if (DebugLogLevel > 0)
        return StartDebugLog(DebugLogLevel, closed ? &old : nullptr);
    return true;
}

bool StartDebugLog(int32_t level, const std::wstring *previousDirectory)
{
    if (level < 1 || level > 3)
        return false;
    if (!g_logFile && !DebugLogPath.empty()) {
        std::wstring path = DebugLogFilePath(DebugLogPath);
        FILE *file = _wfsopen(path.c_str(), L"at", _SH_DENYWR);
        if (!file) {
            ReportDebugLogOpenError(path, errno);
            return false;
        }
        g_logFile.reset(file);
    }
    DebugLogLine(0, kDashes);
    DebugLogPrintf(0, "Mirvane v%s Debug Log start", kMirvaneVersion);
    if (previousDirectory && IsAbsoluteLogDirectory(*previousDirectory)) {
        char utf8[255];
        if (ToUtf8(L"Continued from " + DebugLogFilePath(*previousDirectory), utf8, sizeof(utf8)))
            DebugLogLine(0, utf8);
    }
    std::wstring image = ImageFileName();
    char imageUtf8[MAX_PATH * 3];
    if (!image.empty() && ToUtf8(image, imageUtf8, sizeof(imageUtf8)))
        DebugLogPrintf(0, "Process id=%d (%s)", static_cast<int>(GetCurrentProcessId()), imageUtf8);
    DebugLogPrintf(0, "LogLevel=%d", static_cast<int>(level));
    DebugLogLine(0, "DLL loaded statically");
    DebugLogLine(0, kDashes);
    DebugLogLevel = level;
    return true;
}

bool StopDebugLog()
{
    if (DebugLogLevel < 1)
        return true;
    DebugLogLine(0, kDashes);
    DebugLogLine(0, "Mirvane Debug Log end");
    DebugLogLine(0, "------------------------------------\n");  // and an empty line
    g_logFile.reset();
    DebugLogLevel = 0;
    return true;
}

void DebugLogLine(DeviceType d, const char *text)
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    const LogClock clock{now.wYear, now.wMonth,  now.wDayOfWeek, now.wDay,
                         now.wHour, now.wMinute, now.wSecond,    now.wMilliseconds};
    char time[kLogTimeTextSize];
    if (!FormatLogTime(clock, time))
        return;

    char line[kLineSize];
    const int thread = static_cast<int>(GetCurrentThreadId());
    int prefix = d != 0 ? std::snprintf(line, sizeof(line), "%.19s.%.3hu [%.4d] %s: ", time,
                                        now.wMilliseconds, thread, DriverName(d))
                        : std::snprintf(line, sizeof(line), "%.19s.%.3hu [%.4d] ", time,
                                        now.wMilliseconds, thread);
    if (prefix < 0)
        return;
    // A longer text is cut; the line keeps its line feed.
    size_t used = static_cast<size_t>(prefix);
    size_t length = strnlen(text, sizeof(line) - 2 - used);
    std::memcpy(line + used, text, length);
    used += length;
    line[used++] = '\n';
    line[used] = '\0';

    if (g_logFile) {
        std::fputs(line, g_logFile.get());
        std::fflush(g_logFile.get());
    }

    // At most one wide character per byte of the line.
    wchar_t wide[kDebuggerPrefixLength + kLineSize];
    std::wmemcpy(wide, kDebuggerPrefix, kDebuggerPrefixLength);
    int converted = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, line, static_cast<int>(used),
                                        wide + kDebuggerPrefixLength,
                                        static_cast<int>(kLineSize - 1));
    if (converted <= 0)
        return;
    size_t end = kDebuggerPrefixLength + static_cast<size_t>(converted);
    wide[end < kLineSize ? end : kLineSize - 1] = L'\0';
    OutputDebugStringW(wide);
}

void DebugLogPrintf(DeviceType d, const char *format, ...)
{
    char text[kLineSize];
    va_list args;
    va_start(args, format);
    int length = std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    if (length >= 0)
        DebugLogLine(d, text);
}

void DebugLogResult(DeviceType d, const char *name, ResultCode r)
{
    if (r == ZEKO_ERROR_OK) {
        DebugLogPrintf(d, "%s  OK", name);
        return;
    }
    char bits[128];
    StatusBitsToText(r, bits, sizeof(bits));
    DebugLogPrintf(d, "%s  ERROR %s(%.4Xh)", name, bits, r);
}

void DebugLogLeave(DeviceType d, const char *name, ResultCode r)
{
    if (r == ZEKO_ERROR_OK) {
        DebugLogPrintf(d, "%s -Leave  OK", name);
        return;
    }
    if (!(r & 0x80000000u)) {
        char bits[128];
        StatusBitsToText(r, bits, sizeof(bits));
        DebugLogPrintf(d, "%s -Leave  ERROR, result=%s(%.4Xh)", name, bits, r);
        return;
    }
    wchar_t message[512];
    DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, r & 0x7FFFFFFFu, 0, message, 512, nullptr);
    // System messages end in a line break of their own.
    while (length > 0 && (message[length - 1] == L'\r' || message[length - 1] == L'\n' ||
                          message[length - 1] == L' '))
        --length;
    char utf8[768];
    if (length > 0 && ToUtf8(message, length, utf8, sizeof(utf8)))
        DebugLogPrintf(d, "%s -Leave  ERROR, result=%.8Xh=%s", name, r, utf8);
    else
        DebugLogPrintf(d, "%s -Leave  ERROR, result=%.8Xh", name, r);
}

void ReportDebugLogOpenError(const std::wstring &path, int error)
{
    wchar_t reason[256];
    const wchar_t *text = _wcserror(error);
    std::wcsncpy(reason, text ? text : L"", 255);
    reason[255] = L'\0';
    std::wstring message =
        FormatWide(L"Mirvane - Cannot open Debug Log file %s, error = %s\n", path.c_str(), reason);
    OutputDebugStringW(message.c_str());
}
