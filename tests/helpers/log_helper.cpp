// log_helper - a process of its own for the tests of the API call log:
//   log_helper script DIR_A DIR_B  the scripted calls of the golden log files
//   log_helper open DIR            moves the log into DIR; exits with the result
//   log_helper calls               one call of each line kind; exits with
//                                  ZEKO_LOG_STATUS read at its start
// The library is unloaded when the process ends, which writes the closing
// banner of an open log.
#include <windows.h>

#include <cstring>
#include <string>

#include "Tarnivella.h"

namespace {

TARNI_STATUS SetText(TARNI_PARAMETER parameter, char *buffer, const char *text)
{
    std::strcpy(buffer, text);
    return CAN_SetValue(ZEKO_NONEBUS, parameter, buffer,
                        static_cast<TARNI_DWORD>(std::strlen(text) + 1));
}

TARNI_STATUS SetNumber(TARNI_HANDLE channel, TARNI_PARAMETER parameter, TARNI_DWORD *buffer,
                       TARNI_DWORD value)
{
    *buffer = value;
    return CAN_SetValue(channel, parameter, buffer, sizeof(*buffer));
}

// The golden files show the buffers' addresses: they lie at a fixed place.
int Script(const char *dirA, const char *dirB)
{
    auto *base = static_cast<char *>(VirtualAlloc(reinterpret_cast<void *>(0x112340000ull), 0x1000,
                                                  MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    if (!base)
        return 90;
    char *text = base;
    auto *number = reinterpret_cast<TARNI_DWORD *>(base + 0x100);
    char *scratch = base + 0x200;
    int failures = 0;
    auto expect = [&failures](TARNI_STATUS got, TARNI_STATUS want) {
        if (got != want)
            ++failures;
    };

    expect(SetNumber(0, ZEKO_LOG_CONFIGURE, number, ZEKO_LOGFLAG_ENTRY | ZEKO_LOGFLAG_PARAMETERS |
                                                        ZEKO_LOGFLAG_EXIT),
           0);
    expect(SetText(ZEKO_LOG_LOCATION, text, dirA), 0);
    expect(CAN_GetValue(0, ZEKO_LOG_STATUS, number, 4), 0);
    expect(CAN_GetValue(ZEKO_USBBUS1, ZEKO_MESSAGE_FILTER, number, 4), ZEKO_ERROR_NOT_INITIALIZED);
    expect(SetNumber(0x29, ZEKO_LOG_STATUS, number, 1), ZEKO_ERROR_ILLCLIENT);
    expect(SetText(ZEKO_LOG_TEXT, text, "Gr\xFC\xDF" "e 100% %s"), 0);
    expect(CAN_GetErrorText(ZEKO_ERROR_ILLCLIENT, 0x09, scratch), 0);
    expect(CAN_GetValue(0, 200, number, 4), ZEKO_ERROR_ILLPARAMTYPE);
    expect(SetText(ZEKO_LOG_LOCATION, text, dirB), 0);
    expect(SetNumber(0, ZEKO_LOG_STATUS, number, 0), 0);
    expect(SetNumber(0, ZEKO_LOG_STATUS, number, 1), 0);
    return failures;
}

int Calls()
{
    TARNI_DWORD status = 0xFF;
    CAN_GetValue(0, ZEKO_LOG_STATUS, &status, sizeof(status));
    char text[128];
    CAN_GetErrorText(0, 0x09, text);
    return static_cast<int>(status);
}

}  // namespace

int main(int argc, char **argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "script" && argc == 4)
        return Script(argv[2], argv[3]);
    if (mode == "open" && argc == 3) {
        char buffer[MAX_PATH];
        return static_cast<int>(SetText(ZEKO_LOG_LOCATION, buffer, argv[2]));
    }
    if (mode == "calls")
        return Calls();
    return 99;
}
