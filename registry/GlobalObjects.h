// GlobalObjects.h - the machine-wide named objects of the library: mutexes
// that always live in the Global namespace, and shared-memory blocks that
// fall back to the session's own namespace when the process may not create
// global objects. All of them grant every authenticated user full access,
// so that the processes of all users on the machine can open them.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "base/UniqueHandle.h"

// A mutex, not owned, named `name` with "Global\" put in front unless the
// name contains it already; none when it cannot be created. existed: the
// mutex existed before this call.
UniqueHandle CreateGlobalMutex(const std::wstring &name, bool &existed);

// "Global\" + name for all access, else the name in the session's
// namespace; none when neither can be opened. denied: one of them exists
// but this process may not open it.
UniqueHandle OpenMapping(const std::wstring &name, bool &denied);

// Enables the privilege to create global objects in the process token.
bool EnableGlobalPrivilege();

// Opens the block of that name (existed := true) or creates it, page-file
// backed, readable and writable, with a handle that is not inherited: in
// the Global namespace when the privilege can be enabled, else in the
// session's. A block that exists but that this process may not open or
// create gives none with existed := true.
UniqueHandle CreateOrOpenMapping(const std::wstring &name, uint64_t size, bool &existed);

// The privilege step that CreateOrOpenMapping takes. Wine always grants the
// privilege, so tests replace it to reach the session-namespace fallback.
using GlobalPrivilegeStep = bool (*)();
extern GlobalPrivilegeStep g_enableGlobalPrivilege;
