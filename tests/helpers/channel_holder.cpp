// channel_holder - another application of the library: it initialises and
// uninitialises channels as its arguments say, in their order, and can be
// held at any point.
//
//   go=EVENT        wait for EVENT
//   init=HANDLE     CAN_Initialize(HANDLE, 500 kbit/s)
//   uninit=HANDLE   CAN_Uninitialize(HANDLE)
//   ready=EVENT     set EVENT
//   release=EVENT   wait for EVENT
//   end=terminate   end without the library's detach
//
// Exits (or is terminated) with the result of the last init, else 0.
#include <windows.h>

#include "ChildProcess.h"
#include "HelperArguments.h"
#include "Tarnivella.h"

int main()
{
    TARNI_STATUS result = 0;
    for (const HelperArgument &a : ReadHelperArguments()) {
        if (a.key == L"go")
            WaitNamedEvent(a.value);
        else if (a.key == L"init")
            result = CAN_Initialize(static_cast<TARNI_HANDLE>(a.Number()), ZEKO_BAUD_500K, 0, 0, 0);
        else if (a.key == L"uninit")
            CAN_Uninitialize(static_cast<TARNI_HANDLE>(a.Number()));
        else if (a.key == L"ready")
            SignalNamedEvent(a.value);
        else if (a.key == L"release")
            WaitNamedEvent(a.value);
        else if (a.key == L"end" && a.value == L"terminate")
            TerminateProcess(GetCurrentProcess(), result);
    }
    return static_cast<int>(result);
}
