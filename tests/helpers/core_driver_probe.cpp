// core_driver_probe - a fresh process for the driver client's once-per-
// process behaviour (settings read at the first call, the driver mutex
// opened or created at the first locked call) and for holding the driver
// mutex from another process. Prints what it saw as "key=value" lines.
//
//   core_driver_probe null-first         a null required pointer first
//   core_driver_probe config             the settings that the first call read
//   core_driver_probe open-first         ZEKO_OpenDevice twice
//   core_driver_probe unlocked-first     ZEKO_RemoveAllMsgs, then ZEKO_Status twice
//   core_driver_probe status N           ZEKO_Status N times
//   core_driver_probe hold-mutex         takes the driver mutex and ends holding it
//   core_driver_probe hold-mutex-until LOCKED RELEASE
//                                        takes it, signals LOCKED, waits for RELEASE
//   core_driver_probe log-to DIR [HELD RELEASE]
//                                        level 1, then the directory DIR, one
//                                        ZEKO_Status; then signals HELD and,
//                                        its log file still open, waits for
//                                        RELEASE
//   core_driver_probe driver-texts DIR   level 2, the directory DIR, then
//                                        ZEKO_VersionInfo and the text of
//                                        net parameter 3 of net 4
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ChildProcess.h"
#include "TempDirectory.h"
#include "driverclient/DebugLog.h"
#include "driverclient/DriverClient.h"

namespace {

void Print(const char *key, unsigned long value) { std::printf("%s=%lX\n", key, value); }

// A library record: size, type, kind 5, index 0, one u32 or a text.
struct LibraryRecord {
    uint16_t size = 16;
    uint16_t type;
    uint32_t kind = ZEKO_OBJECT_LIBRARY;
    uint32_t index = 0;
    char value[256] = {};
};

// Library parameters 149 and 150: the log's level, then its directory.
void StartLog(DeviceType d, uint32_t level, const char *directory)
{
    LibraryRecord record;
    record.type = 149;
    std::memcpy(record.value, &level, sizeof(level));
    Print("setLevel", ZEKO_SetParam(d, &record));
    LibraryRecord path;
    path.size = 268;
    path.type = 150;
    std::snprintf(path.value, sizeof(path.value), "%s", directory);
    Print("setPath", ZEKO_SetParam(d, &path));
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    const std::string command = argv[1];
    const DeviceType usb = ZEKO_USB;
    std::printf("pid=%lu\n", GetCurrentProcessId());

    if (command == "null-first") {
        Print("null", ZEKO_RegisterNet(usb, 1, nullptr, 1, 0));
        std::printf("levelBefore=%d\n", static_cast<int>(DebugLogLevel));
        ZEKO_OpenDevice(usb);
        std::printf("levelAfter=%d\n", static_cast<int>(DebugLogLevel));
    } else if (command == "config") {
        ZEKO_Status(usb, 1);
        std::printf("level=%d\npath=%s\n", static_cast<int>(DebugLogLevel),
                    Utf8(DebugLogPath).c_str());
        LibraryRecord record;
        record.type = 149;
        ZEKO_GetParam(usb, &record);
        uint32_t level;
        std::memcpy(&level, record.value, sizeof(level));
        std::printf("param149=%u\n", level);
    } else if (command == "open-first") {
        Print("first", ZEKO_OpenDevice(usb));
        Print("second", ZEKO_OpenDevice(usb));
    } else if (command == "unlocked-first") {
        Print("removeAll", ZEKO_RemoveAllMsgs(usb, 1, 2));
        Print("status", ZEKO_Status(usb, 1));
        Print("status", ZEKO_Status(usb, 1));
    } else if (command == "status" && argc >= 3) {
        for (int i = std::atoi(argv[2]); i > 0; --i)
            Print("status", ZEKO_Status(usb, 1));
    } else if (command == "hold-mutex") {
        EnsureApiInit();
        Print("wait", LockApiMutex());
        std::fflush(stdout);
        ExitProcess(0);  // still the owner: the mutex is abandoned
    } else if (command == "hold-mutex-until" && argc >= 4) {
        HANDLE locked = OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[2]);
        HANDLE release = OpenEventA(SYNCHRONIZE, FALSE, argv[3]);
        if (!locked || !release)
            return 3;
        EnsureApiInit();
        uint32_t wait = LockApiMutex();
        SetEvent(locked);
        WaitForSingleObject(release, 30000);
        UnlockApiMutex(wait);
        Print("wait", wait);
    } else if (command == "log-to" && argc >= 3) {
        StartLog(usb, 1, argv[2]);
        Print("status", ZEKO_Status(usb, 1));
        std::fflush(stdout);
        if (argc >= 5) {
            const std::string held = argv[3], release = argv[4];
            if (!SignalNamedEvent(std::wstring(held.begin(), held.end())) ||
                !WaitNamedEvent(std::wstring(release.begin(), release.end()), 30000))
                return 3;
        }
    } else if (command == "driver-texts" && argc >= 3) {
        StartLog(usb, 2, argv[2]);
        char text[300];
        Print("version", ZEKO_VersionInfo(usb, text, sizeof(text)));
        Print("netParam", ZEKO_GetNetParam(usb, 4, 3, text, 64));
    } else {
        return 2;
    }
    std::fflush(stdout);
    return 0;
}
