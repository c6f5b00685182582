// core_terminate log=DIR - opens the API log in DIR, installs the library's
// terminate handler as attach does, and calls std::terminate.
#include <windows.h>

#include <exception>

#include "HelperArguments.h"
#include "api/ApiState.h"

int main()
{
    std::wstring directory;
    for (const HelperArgument &a : ReadHelperArguments()) {
        if (a.key == L"log")
            directory = a.value;
    }
    g_api.module = GetModuleHandleW(nullptr);
    if (directory.empty() || !g_api.log.SetDirectory(directory) || !g_api.log.SetOpen(true))
        return 2;
    std::set_terminate(OnTerminate);
    std::terminate();
}
