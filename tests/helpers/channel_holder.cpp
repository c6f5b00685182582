// channel_holder - another application of the library: it initialises and
// uninitialises channels as its arguments say, in their order, and can be
// held at any point.
//
//   go=EVENT        wait for EVENT
//   init=HANDLE     CAN_Initialize(HANDLE, 500 kbit/s)
//   initfd=HANDLE   CAN_InitializeFD(HANDLE, 500 kbit/s nominal, 2 Mbit/s data)
//   uninit=HANDLE   CAN_Uninitialize(HANDLE)
//   uninitwon=HANDLE  the same, only when the last init succeeded
//   show=result     print the result of the last init ("result=0xHEX")
//   ready=EVENT     set EVENT
//   release=EVENT   wait for EVENT
//   child=EVENT     start a child that inherits this process's inheritable
//                   handles, as a process does when it hands redirected
//                   standard handles to a child, and waits for EVENT; its
//                   process id is printed ("child=PID")
//   end=terminate   end without the library's detach
//
// Exits (or is terminated) with the result of the last init or initfd, else 0.
#include <windows.h>

#include <cstdio>

#include "ChildProcess.h"
#include "HelperArguments.h"
#include "Tarnivella.h"
#include "tests/golden/FdTestData.h"

namespace {

void StartInheritingChild(const std::wstring &release)
{
    const StandardHandles handles{GetStdHandle(STD_INPUT_HANDLE), GetStdHandle(STD_OUTPUT_HANDLE),
                                  GetStdHandle(STD_ERROR_HANDLE)};
    PROCESS_INFORMATION child =
        StartProgram(SiblingProgram(L"core_marker_holder.exe"), L"release=" + release, &handles);
    UniqueHandle process(child.hProcess), thread(child.hThread);
    std::printf("child=%lu\n", static_cast<unsigned long>(child.dwProcessId));
    std::fflush(stdout);
}

}  // namespace

int main()
{
    TARNI_STATUS result = 0;
    for (const HelperArgument &a : ReadHelperArguments()) {
        if (a.key == L"go")
            WaitNamedEvent(a.value);
        else if (a.key == L"init")
            result = CAN_Initialize(static_cast<TARNI_HANDLE>(a.Number()), ZEKO_BAUD_500K, 0, 0, 0);
        else if (a.key == L"initfd")
            result = CAN_InitializeFD(static_cast<TARNI_HANDLE>(a.Number()), kFd500k2M);
        else if (a.key == L"uninit" || (a.key == L"uninitwon" && result == 0))
            CAN_Uninitialize(static_cast<TARNI_HANDLE>(a.Number()));
        else if (a.key == L"show" && a.value == L"result") {
            std::printf("result=0x%lX\n", static_cast<unsigned long>(result));
            std::fflush(stdout);
        }
        else if (a.key == L"ready")
            SignalNamedEvent(a.value);
        else if (a.key == L"release")
            WaitNamedEvent(a.value);
        else if (a.key == L"child")
            StartInheritingChild(a.value);
        else if (a.key == L"end" && a.value == L"terminate")
            TerminateProcess(GetCurrentProcess(), result);
    }
    return static_cast<int>(result);
}
