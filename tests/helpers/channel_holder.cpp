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
//   write=HANDLE    when the last init succeeded, CAN_Write one frame and
//                   print its result ("write=0xHEX")
//   probe=HANDLE    read ZEKO_CHANNEL_CONDITION of HANDLE
//   features=HANDLE read ZEKO_CHANNEL_FEATURES of HANDLE
//   pause=MS        sleep MS milliseconds
//   ready=EVENT     set EVENT
//   release=EVENT   wait for EVENT
//   child=EVENT     start a child that inherits this process's inheritable
//                   handles, as a process does when it hands redirected
//                   standard handles to a child, and waits for EVENT; its
//                   process id is printed ("child=PID")
//   end=terminate   end without the library's detach
//   until=EVENT     start over from the first argument while EVENT exists and
//                   is not set
//
// Exits (or is terminated) with the result of the last init or initfd, else 0.
#include <windows.h>

#include <cstdio>
#include <vector>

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

void Print(const char *key, TARNI_STATUS value)
{
    std::printf("%s=0x%lX\n", key, static_cast<unsigned long>(value));
    std::fflush(stdout);
}

// Whether a loop goes on: its event exists and is not set.
bool GoesOn(const std::wstring &event)
{
    UniqueHandle handle(OpenEventW(SYNCHRONIZE, FALSE, event.c_str()));
    return handle && WaitForSingleObject(handle.get(), 0) == WAIT_TIMEOUT;
}

// A read of a number parameter whose answer does not matter, only what the
// library does for it.
void ReadNumber(TARNI_HANDLE channel, TARNI_PARAMETER parameter)
{
    TARNI_DWORD value = 0;
    CAN_GetValue(channel, parameter, &value, sizeof(value));
}

}  // namespace

int main()
{
    TARNI_STATUS result = 0;
    const std::vector<HelperArgument> arguments = ReadHelperArguments();
    for (size_t next = 0; next < arguments.size(); ++next) {
        const HelperArgument &a = arguments[next];
        if (a.key == L"go")
            WaitNamedEvent(a.value);
        else if (a.key == L"init")
            result = CAN_Initialize(static_cast<TARNI_HANDLE>(a.Number()), ZEKO_BAUD_500K, 0, 0, 0);
        else if (a.key == L"initfd")
            result = CAN_InitializeFD(static_cast<TARNI_HANDLE>(a.Number()), kFd500k2M);
        else if (a.key == L"uninit" || (a.key == L"uninitwon" && result == 0))
            CAN_Uninitialize(static_cast<TARNI_HANDLE>(a.Number()));
        else if (a.key == L"show" && a.value == L"result")
            Print("result", result);
        else if (a.key == L"write" && result == 0) {
            CanMessage frame = {0x123, ZEKO_MSGTYPE_STANDARD, 1, {0x55}};
            Print("write", CAN_Write(static_cast<TARNI_HANDLE>(a.Number()), &frame));
        }
        else if (a.key == L"probe")
            ReadNumber(static_cast<TARNI_HANDLE>(a.Number()), ZEKO_CHANNEL_CONDITION);
        else if (a.key == L"features")
            ReadNumber(static_cast<TARNI_HANDLE>(a.Number()), ZEKO_CHANNEL_FEATURES);
        else if (a.key == L"pause")
            Sleep(a.Number());
        else if (a.key == L"ready")
            SignalNamedEvent(a.value);
        else if (a.key == L"release")
            WaitNamedEvent(a.value);
        else if (a.key == L"child")
            StartInheritingChild(a.value);
        else if (a.key == L"end" && a.value == L"terminate")
            TerminateProcess(GetCurrentProcess(), result);
        else if (a.key == L"until" && GoesOn(a.value))
            next = static_cast<size_t>(-1);
    }
    return static_cast<int>(result);
}
