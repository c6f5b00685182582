// Wait.h - polling until something that another thread, another process or
// the simulated driver does in its own time has happened. Free of the test
// framework, so that helper processes use it too.
#pragma once

#include <windows.h>

// Calls `condition` until it gives true, with a pause of `pauseMs` between
// calls; false when it still gives false after `timeoutMs`.
template <class Condition>
bool WaitUntil(Condition &&condition, DWORD timeoutMs, DWORD pauseMs = 10)
{
    const DWORD start = GetTickCount();
    for (;;) {
        if (condition())
            return true;
        if (GetTickCount() - start > timeoutMs)
            return false;
        Sleep(pauseMs);
    }
}
