// survey_bench - what one call that surveys the whole machine costs, and how
// long another thread's CAN_Read waits behind it. Such a call (an
// initialisation, the condition or a parameter of a channel that this
// process has not initialised, the attached channels, a look-up) reads every
// live instance's usage record and every driver client's tag, and probes
// channels with temporary clients, all under the process's API lock.
//
//   build/win/wine-run build/win/bin/survey_bench.exe [rounds]   # default 5
//
// It has simctl.exe, beside it in the build, load the demo's set-up into the
// simulated driver (every driver present; a USB adapter and a PCI card with
// two CAN FD channels each), initialises USB 1 and USB 2 for itself, and
// reads USB 1 every millisecond on a second thread. Per call it prints the median time, the
// driver requests of one call (the simulated driver counts them) and what
// those requests would take at 1 and 3 us each, and the longest CAN_Read of
// the other thread while the calls ran.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "Tarnivella.h"
#include "sim/SimControl.h"

#include "bench/BenchTiming.h"

namespace {

bool RunSimctlDemo()
{
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, sizeof(path));
    std::string program(path, length);
    program.resize(program.rfind('\\') + 1);
    program += "simctl.exe";
    char command[] = "simctl.exe demo";
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(program.c_str(), command, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        return false;
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code == 0;
}

// The protocol requests that every driver has answered since its reset.
class RequestCounter {
public:
    RequestCounter()
        : control_(CreateFileA(SIMCTL_DEVICE_PATH, GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                               OPEN_EXISTING, 0, nullptr))
    {
    }
    ~RequestCounter()
    {
        if (control_ != INVALID_HANDLE_VALUE)
            CloseHandle(control_);
    }
    RequestCounter(const RequestCounter &) = delete;
    RequestCounter &operator=(const RequestCounter &) = delete;

    bool open() const { return control_ != INVALID_HANDLE_VALUE; }

    uint64_t Total() const
    {
        uint64_t total = 0;
        for (uint32_t driver = 1; driver < SIM_DRIVER_COUNT; ++driver) {
            SimDriverSelector selector{driver};
            SimDriverStats stats{};
            DWORD returned = 0;
            if (!DeviceIoControl(control_, SIMCTL_IOCTL(SIMCTL_FN_GET_STATS), &selector,
                                 sizeof(selector), &stats, sizeof(stats), &returned, nullptr))
                continue;
            for (uint32_t count : stats.requests)
                total += count;
        }
        return total;
    }

private:
    HANDLE control_;
};

struct Call {
    const char *name;
    std::function<TARNI_STATUS()> run;
    std::function<void()> undo;  // after each timed run, untimed; may be empty
};

const char kFdBitrate[] =
    "f_clock_mhz=80,nom_brp=10,nom_tseg1=12,nom_tseg2=3,nom_sjw=1,"
    "data_brp=4,data_tseg1=7,data_tseg2=2,data_sjw=1";

}  // namespace

int main(int argc, char **argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    RequestCounter requests;
    // USB 1 is the other thread's, USB 2 is there to be uninitialised, PCI 2
    // stays free.
    if (!RunSimctlDemo() || !requests.open() ||
        CAN_Initialize(ZEKO_USBBUS1, ZEKO_BAUD_500K, 0, 0, 0) != ZEKO_ERROR_OK ||
        CAN_Initialize(ZEKO_USBBUS2, ZEKO_BAUD_500K, 0, 0, 0) != ZEKO_ERROR_OK) {
        std::fprintf(stderr, "survey_bench: no simulated bus (simctl.exe beside the bench?)\n");
        return 1;
    }

    TARNI_DWORD value = 0;
    ChannelInformation channels[16];
    TARNI_HANDLE found = 0;
    CanMessage message;
    CanTimestamp time;
    const Call calls[] = {
        {"CAN_Read of the own channel (for scale)",
         [&] { return CAN_Read(ZEKO_USBBUS1, &message, &time); }, {}},
        {"CAN_Initialize(ZEKO_PCIBUS2)",
         [] { return CAN_Initialize(ZEKO_PCIBUS2, ZEKO_BAUD_500K, 0, 0, 0); },
         [] { CAN_Uninitialize(ZEKO_PCIBUS2); }},
        {"CAN_InitializeFD(ZEKO_PCIBUS2)", [] { return CAN_InitializeFD(ZEKO_PCIBUS2, kFdBitrate); },
         [] { CAN_Uninitialize(ZEKO_PCIBUS2); }},
        {"CAN_Uninitialize(ZEKO_USBBUS2)", [] { return CAN_Uninitialize(ZEKO_USBBUS2); },
         [] { CAN_Initialize(ZEKO_USBBUS2, ZEKO_BAUD_500K, 0, 0, 0); }},
        {"ZEKO_CHANNEL_CONDITION of a free channel",
         [&] { return CAN_GetValue(ZEKO_PCIBUS2, ZEKO_CHANNEL_CONDITION, &value, sizeof(value)); },
         {}},
        {"ZEKO_CHANNEL_CONDITION of the own channel",
         [&] { return CAN_GetValue(ZEKO_USBBUS1, ZEKO_CHANNEL_CONDITION, &value, sizeof(value)); },
         {}},
        {"ZEKO_DEVICE_ID of a free channel",
         [&] { return CAN_GetValue(ZEKO_PCIBUS2, ZEKO_DEVICE_ID, &value, sizeof(value)); }, {}},
        {"ZEKO_DEVICE_ID of the own channel",
         [&] { return CAN_GetValue(ZEKO_USBBUS1, ZEKO_DEVICE_ID, &value, sizeof(value)); }, {}},
        {"ZEKO_LISTEN_ONLY preset of a free channel (set)",
         [&] {
             TARNI_DWORD off = 0;
             return CAN_SetValue(ZEKO_PCIBUS2, ZEKO_LISTEN_ONLY, &off, sizeof(off));
         },
         {}},
        {"ZEKO_CHANNEL_IDENTIFYING of the own channel",
         [&] { return CAN_GetValue(ZEKO_USBBUS1, ZEKO_CHANNEL_IDENTIFYING, &value, sizeof(value)); },
         {}},
        {"ZEKO_ATTACHED_CHANNELS_COUNT",
         [&] {
             return CAN_GetValue(ZEKO_NONEBUS, ZEKO_ATTACHED_CHANNELS_COUNT, &value, sizeof(value));
         },
         {}},
        {"ZEKO_ATTACHED_CHANNELS",
         [&] { return CAN_GetValue(ZEKO_NONEBUS, ZEKO_ATTACHED_CHANNELS, channels, sizeof(channels)); },
         {}},
        {"CAN_LookUpChannel(zeko_pci, controller 1)",
         [&] { return CAN_LookUpChannel("devicetype=zeko_pci, controllernumber=1", &found); }, {}},
    };

    // The requests of one call, counted while no other thread sends any.
    std::vector<uint64_t> perCall;
    std::vector<TARNI_STATUS> results;
    for (const Call &call : calls) {
        const uint64_t before = requests.Total();
        results.push_back(call.run());
        perCall.push_back(requests.Total() - before);
        if (call.undo)
            call.undo();
    }

    // The other thread: a receive loop that reads the own channel every
    // millisecond.
    std::atomic<bool> stop{false};
    std::atomic<LONGLONG> longestRead{0};
    std::thread reader([&] {
        CanMessage received;
        CanTimestamp when;
        while (!stop.load()) {
            const LONGLONG took = Time([&] { CAN_Read(ZEKO_USBBUS1, &received, &when); });
            if (took > longestRead.load())
                longestRead.store(took);
            Sleep(1);
        }
    });

    std::printf("%-52s %9s %8s %15s %13s  %s\n", "call", "median", "requests", "at 1 to 3 us",
                "longest read", "result");
    // The pauses let the reader through between two calls, so that its
    // longest read is its wait behind one call.
    auto pause = [] { Sleep(30); };
    for (size_t c = 0; c < std::size(calls); ++c) {
        std::vector<LONGLONG> times;
        pause();
        longestRead.store(0);
        for (int i = 0; i < rounds; ++i) {
            times.push_back(Time([&] { calls[c].run(); }));
            pause();
            if (calls[c].undo) {
                calls[c].undo();
                pause();
            }
        }
        std::printf("%-52s %6.1f ms %8llu %5.2f-%5.2f ms %10.1f ms  0x%X\n", calls[c].name,
                    Median(times) / 1000, static_cast<unsigned long long>(perCall[c]),
                    perCall[c] * 1e-3, perCall[c] * 3e-3,
                    TicksToMicroseconds(longestRead.load()) / 1000, results[c]);
    }
    stop.store(true);
    reader.join();
    CAN_Uninitialize(ZEKO_NONEBUS);
    std::printf("rounds per call: %d; longest read: the longest CAN_Read of another thread "
                "while the call ran\n", rounds);
    return 0;
}
