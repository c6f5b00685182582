// DllMain.cpp - process attach and detach.
//
// Detach runs with the loader lock held, and a thread cannot finish while
// another holds that lock. Closing a channel whose trace worker runs must
// therefore not wait for the worker's thread:
//  - on FreeLibrary (reserved null) the worker is told to stop, drains its
//    queue, closes its file and signals an event of its own, which detach
//    waits for; the worker then leaves by ExitThread, and detach terminates
//    it so that no instruction of this module can run after the unmap;
//  - while the process ends (reserved not null) the other threads are gone
//    already: nothing is waited for, and the detaching thread closes the
//    trace file itself.
#include <windows.h>

#include <exception>

#include "api/ApiState.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved)
{
    try {
        switch (reason) {
        case DLL_PROCESS_ATTACH:
            g_api.module = module;
            InitApiState();
            std::set_terminate(OnTerminate);
            break;
        case DLL_PROCESS_DETACH:
            g_api.Detach(reserved != nullptr);
            break;
        default:
            break;
        }
    } catch (...) {
        // Attach never fails the load; detach ignores every failure.
    }
    return TRUE;
}
