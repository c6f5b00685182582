#include "registry/GlobalObjects.h"

#include "driverclient/AuthenticatedUsersSecurity.h"

namespace {

constexpr wchar_t kGlobalPrefix[] = L"Global\\";
constexpr size_t kGlobalPrefixLength = sizeof(kGlobalPrefix) / sizeof(wchar_t) - 1;

bool HasGlobalPrefix(const std::wstring &name)
{
    return name.compare(0, kGlobalPrefixLength, kGlobalPrefix) == 0;
}

}  // namespace

GlobalPrivilegeStep g_enableGlobalPrivilege = EnableGlobalPrivilege;

UniqueHandle CreateGlobalMutex(const std::wstring &name, bool &existed)
{
    existed = false;
    AuthenticatedUsersSecurity security;
    if (!security.ok())
        return UniqueHandle();
    std::wstring fullName = name.find(kGlobalPrefix) == std::wstring::npos ? kGlobalPrefix + name
                                                                            : name;
    UniqueHandle mutex(CreateMutexW(security.attributes(), FALSE, fullName.c_str()));
    existed = mutex && GetLastError() == ERROR_ALREADY_EXISTS;
    return mutex;
}

UniqueHandle OpenMapping(const std::wstring &name, bool &denied)
{
    denied = false;
    for (const std::wstring &candidate : {kGlobalPrefix + name, name}) {
        UniqueHandle mapping(OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, candidate.c_str()));
        if (mapping)
            return mapping;
        denied = denied || GetLastError() == ERROR_ACCESS_DENIED;
    }
    return UniqueHandle();
}

bool EnableGlobalPrivilege()
{
    HANDLE rawToken = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &rawToken))
        return false;
    UniqueHandle token(rawToken);
    TOKEN_PRIVILEGES privileges{};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    if (!LookupPrivilegeValueW(nullptr, L"SeCreateGlobalPrivilege", &privileges.Privileges[0].Luid))
        return false;
    // Success with ERROR_NOT_ALL_ASSIGNED means the token lacks the privilege.
    if (!AdjustTokenPrivileges(token.get(), FALSE, &privileges, 0, nullptr, nullptr))
        return false;
    return GetLastError() != ERROR_NOT_ALL_ASSIGNED;
}

UniqueHandle CreateOrOpenMapping(const std::wstring &name, uint64_t size, bool &existed)
{
    // A block that exists but may not be opened is somebody's all the same.
    bool denied = false;
    UniqueHandle mapping = OpenMapping(name, denied);
    existed = mapping || denied;
    if (existed)
        return mapping;
    AuthenticatedUsersSecurity security;
    if (!security.ok())
        return UniqueHandle();
    std::wstring fullName = name;
    if (g_enableGlobalPrivilege()) {
        if (!HasGlobalPrefix(fullName))
            fullName.insert(0, kGlobalPrefix);
    } else if (HasGlobalPrefix(fullName)) {
        fullName.erase(0, kGlobalPrefixLength);
    }
    // Not inheritable: a child that inherited the handle would keep the
    // record of a dead process alive.
    mapping.reset(CreateFileMappingW(INVALID_HANDLE_VALUE, security.attributes(),
                                     PAGE_READWRITE, static_cast<DWORD>(size >> 32),
                                     static_cast<DWORD>(size), fullName.c_str()));
    // Two processes that create one block at once: the later one is told.
    // A creation refused for want of access found a block of somebody else.
    const DWORD error = GetLastError();
    existed = mapping ? error == ERROR_ALREADY_EXISTS : error == ERROR_ACCESS_DENIED;
    return mapping;
}
