#include "driverclient/Utilities.h"

#include <windows.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <vector>

#include "base/AnsiText.h"
#include "base/StringTokenizer.h"
#include "base/WideFormat.h"
#include "driverclient/DriverClient.h"
#include "base/UniqueHandle.h"

namespace {

// One attempt to connect to a named pipe; the handle never outlives it.
struct PipeClient {
    UniqueHandle pipe{INVALID_HANDLE_VALUE};
    std::wstring server;
    std::wstring name;
};

}  // namespace

bool WideToNarrow(const wchar_t *text, char *buffer, int size)
{
    if (!text || !buffer || size < 1)
        return false;
    // The runtime's conversion of the current locale: in the "C" locale a
    // character below 256 becomes that byte and anything above fails.
    size_t converted = std::wcstombs(buffer, text, static_cast<size_t>(size));
    if (converted == static_cast<size_t>(-1)) {
        buffer[0] = '\0';
        return false;
    }
    if (converted >= static_cast<size_t>(size)) {
        // No room for the terminator: keep the cut text, terminated.
        buffer[size - 1] = '\0';
        return false;
    }
    return true;
}

std::wstring GetFileVersionString(const std::wstring &file)
{
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeW(file.c_str(), &ignored);
    if (size == 0)
        return std::wstring();
    std::vector<BYTE> info(size);
    if (!GetFileVersionInfoW(file.c_str(), 0, size, info.data()))
        return std::wstring();

    struct Translation {
        WORD language;
        WORD codePage;
    };
    void *value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation", &value, &length) || !value ||
        length < sizeof(Translation))
        return std::wstring();
    const Translation *first = static_cast<const Translation *>(value);

    std::wstring query = FormatWide(L"\\StringFileInfo\\%04x%04x\\", first->language,
                                    first->codePage) +
                         L"FileVersion";
    if (!VerQueryValueW(info.data(), query.c_str(), &value, &length) || !value || length == 0)
        return std::wstring();
    const wchar_t *text = static_cast<const wchar_t *>(value);
    return std::wstring(text, wcsnlen(text, length));
}

bool PathExists(const std::wstring &path)
{
    struct _stat64 status;
    return _wstat64(path.c_str(), &status) == 0;
}

bool IsExistingDirectory(const std::wstring &path)
{
    // The file-status query refuses a directory with a trailing backslash,
    // so the directory is tested without it; a drive's root, or the root of
    // the current drive for a path of backslashes only, keeps its own.
    size_t end = path.find_last_not_of(L"\\/");
    std::wstring tested = path.substr(0, end == std::wstring::npos ? 0 : end + 1);
    if (tested.empty() || tested.back() == L':')
        tested += L'\\';
    if (!PathExists(tested))
        return false;
    DWORD attributes = GetFileAttributesW(tested.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::wstring IntToText(int32_t value)
{
    char buffer[349];
    int n = std::snprintf(buffer, sizeof(buffer), "%d", static_cast<int>(value));
    if (n < 0 || static_cast<size_t>(n) >= sizeof(buffer))
        return std::wstring();
    return std::wstring(buffer, buffer + n);
}

std::wstring GetDriverVersionInfo(DeviceType deviceType)
{
    char buffer[1024] = {};
    if (ZEKO_VersionInfo(deviceType, buffer, sizeof(buffer)) != ZEKO_ERROR_OK)
        return std::wstring();
    buffer[sizeof(buffer) - 1] = '\0';
    return AnsiToWide(buffer, AnsiCodePage::Thread);
}

std::wstring GetDriverVersionText(DeviceType deviceType)
{
    StringTokenizer lines(GetDriverVersionInfo(deviceType), L"\n");
    if (lines.count >= 2)
        return lines.Token(0) + L" - " + lines.Token(1);
    if (lines.count == 1)
        return lines.Token(0) + L" - ";
    return L" - NOT AVAILABLE - ";
}

bool IsDriverVersion43OrLater(DeviceType deviceType)
{
    uint32_t major = 0;
    uint32_t minor = 0;
    if (ZEKO_GetDriverParam(deviceType, 122, &major, sizeof(major)) != ZEKO_ERROR_OK)
        major = 0xFFFFFFFF;
    if (ZEKO_GetDriverParam(deviceType, 123, &minor, sizeof(minor)) != ZEKO_ERROR_OK)
        minor = 0xFFFFFFFF;
    if (major != 4)
        return major > 4;
    return minor >= 3;
}

uint32_t GetLanServiceStatus(uint32_t *result)
{
    PipeClient client;
    client.name = L"HX_LQSV_" + IntToText(1978);
    client.server = L".";
    const std::wstring path = FormatWide(L"\\\\%s\\pipe\\%s", client.server.c_str(),
                                         client.name.c_str());

    uint32_t status = 4;
    // Identification level only: whoever serves the pipe cannot act as us.
    client.pipe.reset(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                  OPEN_EXISTING, SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION,
                                  nullptr));
    DWORD error = client.pipe ? ERROR_SUCCESS : GetLastError();
    if (client.pipe) {
        DWORD mode = PIPE_READMODE_MESSAGE;
        if (!SetNamedPipeHandleState(client.pipe.get(), &mode, nullptr, nullptr)) {
            error = GetLastError();
            client.pipe.reset();
        }
    }
    if (!client.pipe && error != ERROR_PIPE_BUSY)
        status = 1;
    client.pipe.reset();

    if (result)
        *result = 0;
    return status;
}
