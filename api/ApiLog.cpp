// The line writers of the API call log (methods of ApiState), its registry
// settings and what CAN_SetValue changes of it.
#include "api/ApiState.h"
#include "api/ApiLog.h"

#include <algorithm>
#include <cwchar>

#include "base/StringTable.h"
#include "base/UniqueHandle.h"

namespace {

constexpr uint32_t kEntryFormat = 200;
constexpr uint32_t kExitFormat = 201;
constexpr uint32_t kParametersFormat = 202;
constexpr uint32_t kChannelFormat = 203;
constexpr uint32_t kExceptionFormat = 204;
constexpr uint32_t kPathChangingFormat = 205;
constexpr uint32_t kPathChangedFormat = 206;
constexpr uint32_t kUserFormat = 207;

constexpr uint16_t kLogFlags = ZEKO_LOGFLAG_ENTRY | ZEKO_LOGFLAG_PARAMETERS | ZEKO_LOGFLAG_EXIT |
                               ZEKO_LOGFLAG_CHANNEL_OUT | ZEKO_LOGFLAG_CHANNEL_IN;

const wchar_t kBannerRule[] = L"-------------------------";

int ThreadId() { return static_cast<int>(GetCurrentThreadId()); }

// A line of the log format `id`, whose first field is the calling thread.
template <typename... Args>
std::wstring LogText(const ApiState &state, uint32_t id, Args... args)
{
    return FormatWide(state.LogFormat(id).c_str(), ThreadId(), args...);
}

}  // namespace

std::wstring ApiState::LogFormat(uint32_t id) const
{
    std::wstring format;
    LoadLangString(format, module, id, 0);
    return format;
}

void ApiState::WriteEntryLine(const wchar_t *functionName)
{
    log.WriteLine(LogText(*this, kEntryFormat, functionName));
}

void ApiState::WriteExitLine(const wchar_t *functionName, ResultCode result)
{
    log.WriteLine(LogText(*this, kExitFormat, functionName, result));
}

void ApiState::WriteParametersLine(const wchar_t *functionName, const std::wstring &parameterText)
{
    log.WriteLine(LogText(*this, kParametersFormat, functionName, parameterText.c_str()));
}

void ApiState::WriteChannelLine(ChannelHandle handle, const wchar_t *direction,
                                const std::wstring &frameText)
{
    log.WriteLine(LogText(*this, kChannelFormat, handle, direction, frameText.c_str()));
}

void ApiState::WriteExceptionLine(const wchar_t *functionName, uint32_t errorCode)
{
    // The system's text keeps its own line end inside the line.
    UniqueLocalMem message;
    DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                      FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, errorCode, LANG_USER_DEFAULT,
                                  reinterpret_cast<wchar_t *>(message.put()), 0, nullptr);
    std::wstring text;
    if (length > 0 && message.get())
        text.assign(static_cast<const wchar_t *>(message.get()), length);
    log.WriteLine(LogText(*this, kExceptionFormat, static_cast<int32_t>(errorCode), errorCode,
                          functionName, text.c_str()));
}

void ApiState::SetLogFlags(uint32_t bits)
{
    logFlags = static_cast<uint16_t>((logFlags & ~kLogFlags) | (bits & kLogFlags));
}

void ApiState::LogBanner(const std::wstring &text)
{
    if (!log.IsOpen())
        return;
    log.WriteLine(kBannerRule);
    log.WriteLine(text);
    log.WriteLine(kBannerRule);
}

bool ApiState::ReadLogSettings()
{
    UniqueRegKey key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Holmvarde\\Tarnivelle\\Log", 0, KEY_READ,
                      key.put()) != ERROR_SUCCESS)
        return false;

    // A value that does not fit is not read and changes nothing.
    wchar_t path[MAX_PATH] = {};
    DWORD size = sizeof(path);
    if (RegQueryValueExW(key.get(), L"Path", nullptr, nullptr, reinterpret_cast<BYTE *>(path),
                         &size) == ERROR_SUCCESS) {
        std::wstring directory(path, wcsnlen(path, std::min<size_t>(MAX_PATH, size / 2)));
        if (!directory.empty() && directory.back() == L'\\')
            directory.pop_back();
        log.SetDirectory(directory);
    }

    uint32_t flags = 0;
    size = sizeof(flags);
    if (RegQueryValueExW(key.get(), L"Flags", nullptr, nullptr, reinterpret_cast<BYTE *>(&flags),
                         &size) == ERROR_SUCCESS)
        SetLogFlags(flags);

    key.reset();
    return log.SetOpen(true);
}

std::wstring GetLogDirectory() { return g_api.log.Directory(); }

ResultCode SetLogLocation(const std::wstring &path)
{
    LogFile &log = g_api.log;
    const bool wasOpen = log.IsOpen();
    std::wstring previous;
    if (wasOpen) {
        previous = log.Directory();
        log.WriteLine(LogText(g_api, kPathChangingFormat, path.c_str()));
    }
    log.SetOpen(false);
    // A directory that cannot be used leaves the log closed, also when it
    // was open before.
    if (!log.SetDirectory(path))
        return ZEKO_ERROR_ILLPARAMVAL;
    if (!log.SetOpen(true))
        return ZEKO_ERROR_NOT_ALLOWED;
    if (wasOpen)
        log.WriteLine(LogText(g_api, kPathChangedFormat, previous.c_str()));
    return ZEKO_ERROR_OK;
}

ResultCode SetLogStatus(uint32_t value)
{
    if (value > 1)
        return ZEKO_ERROR_ILLPARAMVAL;
    return g_api.log.SetOpen(value == 1) ? ZEKO_ERROR_OK : ZEKO_ERROR_NOT_ALLOWED;
}

ResultCode SetLogConfiguration(uint32_t value)
{
    g_api.SetLogFlags(value);
    return ZEKO_ERROR_OK;
}

ResultCode SetLogText(const std::wstring &text)
{
    std::wstring line = LogText(g_api, kUserFormat, text.c_str());
    // The log flags play no part: the text opens a closed log, which stays open.
    g_api.log.SetOpen(true);
    return g_api.log.WriteLine(line) ? ZEKO_ERROR_OK : ZEKO_ERROR_NOT_ALLOWED;
}
