#include "SimClient.h"

#include <cstring>

#include "Wait.h"

namespace sim {

namespace {

HANDLE ControlDevice()
{
    static HANDLE device = CreateFileA(SIMCTL_DEVICE_PATH, GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                       OPEN_EXISTING, 0, nullptr);
    return device;
}

}  // namespace

void MustControl(uint32_t function, const void *in, uint32_t inLength, void *out,
                 uint32_t outLength)
{
    ASSERT_TRUE(Control(function, in, inLength, out, outLength))
        << "simulated driver control function 0x" << std::hex << function << " failed, error "
        << std::dec << GetLastError();
}

bool Control(uint32_t function, const void *in, uint32_t inLength, void *out, uint32_t outLength,
             DWORD *returned)
{
    HANDLE device = ControlDevice();
    if (device == INVALID_HANDLE_VALUE)
        return false;
    DWORD count = 0;
    BOOL ok = DeviceIoControl(device, SIMCTL_IOCTL(function), const_cast<void *>(in), inLength, out,
                              outLength, &count, nullptr);
    if (returned)
        *returned = count;
    return ok != FALSE;
}

void Reset() { MustControl(SIMCTL_FN_RESET, nullptr, 0); }

void ClearStats() { MustControl(SIMCTL_FN_CLEAR_STATS, nullptr, 0); }

void SetDrivers(uint32_t presentMask)
{
    SimSetDrivers request{presentMask};
    MustControl(SIMCTL_FN_SET_DRIVERS, &request, sizeof(request));
}

void SetHandshake(uint32_t driver, SimHandshakeMode mode)
{
    SimSetHandshake request{driver, static_cast<uint32_t>(mode)};
    MustControl(SIMCTL_FN_SET_HANDSHAKE, &request, sizeof(request));
}

SimDriverStats Stats(uint32_t driver)
{
    SimDriverSelector request{driver};
    SimDriverStats stats{};
    MustControl(SIMCTL_FN_GET_STATS, &request, sizeof(request), &stats, sizeof(stats));
    return stats;
}

SimCapturedRequest LastRequest(uint32_t driver, uint32_t function)
{
    SimRequestSelector request{driver, function};
    SimCapturedRequest captured{};
    MustControl(SIMCTL_FN_GET_LAST_REQUEST, &request, sizeof(request), &captured, sizeof(captured));
    return captured;
}

uint32_t RequestCount(uint32_t driver, uint32_t function)
{
    return Stats(driver).requests[function - ZEKO_FN_FIRST];
}

void ScriptReply(uint32_t driver, uint32_t function, int32_t ntStatus, const void *reply,
                 uint32_t length, uint32_t information)
{
    SimScriptedReply request{};
    request.driver = driver;
    request.function = function;
    request.ntStatus = ntStatus;
    request.information = information;
    request.length = length;
    if (reply && length)
        std::memcpy(request.reply, reply, length);
    MustControl(SIMCTL_FN_SCRIPT_REPLY, &request, sizeof(request));
}

void ScriptStatus(uint32_t driver, uint32_t function, uint32_t status)
{
    StatusReply reply{status};
    ScriptReply(driver, function, 0, &reply, sizeof(reply), sizeof(reply));
}

bool WaitForOpenHandles(uint32_t driver, uint32_t count, DWORD timeoutMs)
{
    return WaitUntil([&] { return Stats(driver).openHandles == count; }, timeoutMs);
}

}  // namespace sim
