// core_marker_holder - another process that holds a named mutex, as a
// channel of another application holds its in-use marker.
//
//   name=NAME       the mutex ("Global\" in front for the Global namespace)
//   ready=EVENT     set once the mutex exists
//   release=EVENT   wait for EVENT before exiting
//
// Exits with 0, or 1 when the mutex could not be created.
#include <windows.h>

#include "ChildProcess.h"
#include "HelperArguments.h"

int main()
{
    std::wstring name, ready, release;
    for (const HelperArgument &a : ReadHelperArguments()) {
        if (a.key == L"name")
            name = a.value;
        else if (a.key == L"ready")
            ready = a.value;
        else if (a.key == L"release")
            release = a.value;
    }
    UniqueHandle mutex(CreateMutexW(nullptr, FALSE, name.c_str()));
    if (!ready.empty())
        SignalNamedEvent(ready);
    if (!release.empty())
        WaitNamedEvent(release);
    return mutex ? 0 : 1;
}
