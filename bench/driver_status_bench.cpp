// driver_status_bench - the cost of one ZEKO_Status against its floor, the
// bare device request with the same records plus one wait for and release
// of the driver mutex, both measured in the same run. Calls of the two
// kinds alternate (and swap places every round), so that drift of the
// machine's load hits both alike; each call is timed on its own and the
// medians are compared.
//
//   build/win/wine-run build/win/bin/driver_status_bench.exe [calls]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "driverclient/DriverClient.h"

#include "bench/BenchTiming.h"

int main(int argc, char **argv)
{
    const int calls = argc > 1 ? std::max(100, std::atoi(argv[1])) : 20000;
    const DeviceType usb = ZEKO_USB;
    const uint8_t hw = 1;

    // The first call opens the device and creates the driver mutex.
    ZEKO_Status(usb, hw);
    HANDLE device = GetDeviceHandle(usb);
    HANDLE mutex = OpenMutexW(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, L"Global\\CanApiMutex");
    if (device == INVALID_HANDLE_VALUE || !mutex) {
        std::fprintf(stderr, "driver_status_bench: no device or no driver mutex\n");
        return 1;
    }

    auto floor = [&] {
        WaitForSingleObject(mutex, INFINITE);
        HandleRequest request{};
        request.handle = hw;
        StatusReply reply{};
        DWORD returned = 0;
        DeviceIoControl(device, DriverIoctl(ZEKO_FN_STATUS), &request, sizeof(request), &reply,
                        sizeof(reply), &returned, nullptr);
        ReleaseMutex(mutex);
    };
    auto status = [&] { ZEKO_Status(usb, hw); };

    const auto [statusMedian, floorMedian] = AlternatingMedians(calls, status, floor, 500);
    std::printf("calls of each kind:                 %d\n", calls);
    std::printf("ZEKO_Status median:                 %.2f us\n", statusMedian);
    std::printf("floor (request + mutex) median:     %.2f us\n", floorMedian);
    std::printf("ratio ZEKO_Status / floor:          %.3f\n", statusMedian / floorMedian);
    CloseHandle(mutex);
    return 0;
}
