// parameter_holder - another application of the machine: loads
// Tarnivella.dll at run time, initialises or identifies channels as told,
// holds them until released and then unloads the library or ends with it
// loaded. Its exit code is the first nonzero result of its calls.
//
//   init=HANDLE      CAN_Initialize at 500 kbit/s
//   identify=HANDLE  ZEKO_CHANNEL_IDENTIFYING 1
//   ready=EVENT      set once the calls before it are made
//   release=EVENT    wait for EVENT
//   end=exit         end the process with the library loaded (else unload it)
#include <windows.h>

#include "ChildProcess.h"
#include "HelperArguments.h"
#include "Tarnivella.h"

namespace {

using InitializeFn = TARNI_STATUS(TARNI_API *)(TARNI_HANDLE, TARNI_WORD, TARNI_BYTE, TARNI_DWORD,
                                               TARNI_WORD);
using SetValueFn = TARNI_STATUS(TARNI_API *)(TARNI_HANDLE, TARNI_PARAMETER, void *, TARNI_DWORD);

constexpr int kNoLibrary = 0x7F000001;

template <class Function>
Function Export(HMODULE library, const char *name)
{
    // Through a plain function type: FARPROC's own does not match.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(library, name)));
}

}  // namespace

int main()
{
    const std::vector<HelperArgument> arguments = ReadHelperArguments();
    HMODULE library = LoadLibraryW(L"Tarnivella.dll");
    if (!library)
        return kNoLibrary;
    auto initialize = Export<InitializeFn>(library, "CAN_Initialize");
    auto setValue = Export<SetValueFn>(library, "CAN_SetValue");

    TARNI_STATUS first = 0;
    auto note = [&first](TARNI_STATUS result) {
        if (first == 0)
            first = result;
    };
    bool endProcess = false;
    for (const HelperArgument &a : arguments) {
        const TARNI_HANDLE handle = static_cast<TARNI_HANDLE>(a.Number());
        if (a.key == L"init") {
            note(initialize(handle, 0x001C, 0, 0, 0));
        } else if (a.key == L"identify") {
            TARNI_DWORD on = 1;
            note(setValue(handle, ZEKO_CHANNEL_IDENTIFYING, &on, sizeof(on)));
        } else if (a.key == L"ready") {
            SignalNamedEvent(a.value);
        } else if (a.key == L"release") {
            WaitNamedEvent(a.value);
        } else if (a.key == L"end") {
            endProcess = a.value == L"exit";
        }
    }
    if (endProcess)
        ExitProcess(first);
    FreeLibrary(library);
    return static_cast<int>(first);
}
