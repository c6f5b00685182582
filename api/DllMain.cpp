// DllMain.cpp - process attach and detach.
//
// Detach runs with the loader lock held, and a thread cannot finish while
// another holds that lock. Closing a channel whose trace worker runs must
// therefore not wait for the worker's thread to end by itself:
//  - on FreeLibrary (reserved null) the worker is told to stop, drains its
//    queue, closes its file, signals an event of its own, which detach
//    waits for, and parks in a wait; detach terminates it there and waits
//    for its end, so that no instruction of this module can run after the
//    unmap. (A thread ended on its way into ExitThread's wait for the
//    loader lock leaves Wine's wait queue locked for good.) A worker that
//    ended by itself parks too, until a stop outside detach lets it go, so
//    that it never runs this module's code into its exit during an unload.
//  - while the process ends (reserved not null) the other threads are
//    being ended wherever they were: nothing is waited for. The detaching
//    thread takes the trace over from the progress that the worker last
//    published, cuts the file back to the lines told, writes every record
//    still queued and closes the file itself. Under Wine an ended thread
//    may still run for a moment: the worker looks before each step
//    whether it is still the trace's writer, and a step it is inside is
//    let end while its thread still runs.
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
