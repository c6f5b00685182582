// A process whose C++ runtime calls std::terminate while the library's
// terminate handler is installed: the handler logs an exception line and
// ends the process with exit code -1. Argument: the log directory.
#include <windows.h>

#include <exception>
#include <string>

#include "base/AnsiText.h"
#include "api/ApiState.h"

int main(int argc, char **argv)
{
    if (argc < 2 || !InitApiState())
        return 2;
    g_api.log.SetOpen(false);
    if (!g_api.log.SetDirectory(AnsiToWide(argv[1])) || !g_api.log.SetOpen(true))
        return 3;
    std::set_terminate(OnTerminate);
    std::terminate();
}
