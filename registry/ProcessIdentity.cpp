#include "registry/ProcessIdentity.h"

#include <windows.h>
#include <sddl.h>

#include <string>

#include "base/UniqueHandle.h"

LocalSystemTest g_runsAsLocalSystem = RunsAsLocalSystem;

bool RunsAsLocalSystem()
{
    HANDLE rawToken = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &rawToken))
        return false;
    UniqueHandle token(rawToken);
    DWORD size = 0;
    GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
    if (size == 0)
        return false;
    std::string buffer(size, '\0');
    if (!GetTokenInformation(token.get(), TokenUser, buffer.data(), size, &size))
        return false;
    const TOKEN_USER *user = reinterpret_cast<const TOKEN_USER *>(buffer.data());
    UniqueLocalMem text;
    if (!ConvertSidToStringSidW(user->User.Sid, reinterpret_cast<LPWSTR *>(text.put())))
        return false;
    return _wcsicmp(static_cast<const wchar_t *>(text.get()), L"S-1-5-18") == 0;
}
