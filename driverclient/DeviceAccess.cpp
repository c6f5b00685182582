#include "driverclient/DeviceAccess.h"

#include <cstdio>
#include <cstring>

#include "driverclient/AuthenticatedUsersSecurity.h"
#include "driverclient/DebugLog.h"
#include "base/UniqueHandle.h"
#include "driverclient/ZekoWire.h"

namespace {

constexpr DeviceType kDriverCount = 10;  // device types 0..9; slot 0 never filled

const char *const kDriverNames[kDriverCount] = {"", ZEKO_DRIVER_NAME_LIST(ZEKO_NARROW)};

// The process-wide state of the layer. Devices and the mutex stay open
// until the process ends.
HANDLE DeviceHandleTable[kDriverCount] = {
    INVALID_HANDLE_VALUE, INVALID_HANDLE_VALUE, INVALID_HANDLE_VALUE, INVALID_HANDLE_VALUE,
    INVALID_HANDLE_VALUE, INVALID_HANDLE_VALUE, INVALID_HANDLE_VALUE, INVALID_HANDLE_VALUE,
    INVALID_HANDLE_VALUE, INVALID_HANDLE_VALUE,
};
HANDLE g_driverMutex = nullptr;
bool g_driverMutexCreated = false;
bool g_settingsRead = false;

// The system's NT-status-to-error conversion, resolved once from ntdll.
using NtStatusToDosErrorFn = ULONG(WINAPI *)(LONG);
NtStatusToDosErrorFn NtStatusConverter()
{
    static NtStatusToDosErrorFn fn = reinterpret_cast<NtStatusToDosErrorFn>(reinterpret_cast<void *>(
        GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlNtStatusToDosError")));
    return fn;
}

bool Handshake(HANDLE device)
{
    ZekoDriverParamQuery request{};
    request.word = ZEKO_HANDSHAKE_WORD;
    request.param = ZEKO_DRIVER_PARAM_HANDSHAKE;
    ParamReply reply{};
    DWORD returned = 0;
    if (!DeviceIoControl(device, DriverIoctl(ZEKO_FN_GET_DRIVER_PARAM), &request, sizeof(request),
                         &reply, sizeof(reply), &returned, nullptr))
        return false;
    return returned != 0 && reply.status == 0;
}

}  // namespace

const char *DriverName(DeviceType d)
{
    return d < kDriverCount ? kDriverNames[d] : "";
}

HANDLE GetDeviceHandle(DeviceType d)
{
    if (d < 1 || d >= kDriverCount)
        return INVALID_HANDLE_VALUE;
    if (DeviceHandleTable[d] != INVALID_HANDLE_VALUE)
        return DeviceHandleTable[d];

    char path[80];
    std::snprintf(path, sizeof(path), "\\\\.\\%s", DriverName(d));
    UniqueHandle device(CreateFileA(path, 0, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!device)
        return INVALID_HANDLE_VALUE;
    if (DebugLogLevel >= 1)
        DebugLogLine(d, "Device opened");
    if (!Handshake(device.get())) {
        CloseDevice(d, device.release());
        return INVALID_HANDLE_VALUE;
    }
    // Kept open until the process ends.
    DeviceHandleTable[d] = device.release();
    return DeviceHandleTable[d];
}

void CloseDevice(DeviceType d, HANDLE device)
{
    if (d < kDriverCount && DeviceHandleTable[d] == device)
        DeviceHandleTable[d] = INVALID_HANDLE_VALUE;
    UniqueHandle closing(device);
}

void CreateApiMutex()
{
    SetLastError(0);
    AuthenticatedUsersSecurity security;
    if (!security.ok())
        return;
    g_driverMutex = CreateMutexW(security.attributes(), FALSE, L"Global\\CanApiMutex");
    DWORD error = GetLastError();
    if (DebugLogLevel >= 1) {
        if (!g_driverMutex) {
            DebugLogPrintf(0, "CreateMutex failed. LastError: %d", static_cast<int>(error));
        } else {
            DebugLogLine(0, error == ERROR_ALREADY_EXISTS ? "CreateMutex opened existing mutex"
                                                          : "CreateMutex succeeded");
        }
    }
}

uint32_t LockApiMutex()
{
    if (!g_driverMutexCreated) {
        CreateApiMutex();
        g_driverMutexCreated = g_driverMutex != nullptr;
    }
    if (!g_driverMutex)
        return kApiMutexMissing;
    return WaitForSingleObject(g_driverMutex, INFINITE);
}

void UnlockApiMutex(uint32_t waitResult)
{
    if ((g_driverMutexCreated && waitResult == WAIT_OBJECT_0) || waitResult == WAIT_ABANDONED)
        ReleaseMutex(g_driverMutex);
}

bool EnsureApiInit()
{
    if (!g_settingsRead) {
        ReadDebugLogConfig();
        g_settingsRead = true;
    }
    return true;
}

ResultCode NtStatusToApiError(uint32_t status)
{
    if ((status & 0xC0000000u) == 0)
        return status;
    NtStatusToDosErrorFn convert = NtStatusConverter();
    ULONG error = convert ? convert(static_cast<LONG>(status)) : ERROR_MR_MID_NOT_FOUND;
    return 0x80000000u | error;
}

ResultCode ZEKO_OpenDevice(DeviceType d)
{
    if (DebugLogLevel >= 1)
        DebugLogLine(d, "ZEKO_OpenDevice");
    EnsureApiInit();
    return GetDeviceHandle(d) != INVALID_HANDLE_VALUE ? ZEKO_ERROR_OK : ZEKO_ERROR_NODRIVER;
}

bool DeviceRequest(HANDLE device, uint32_t function, const void *in, uint32_t inLength, void *out,
                   uint32_t outLength, DWORD *returned, ResultCode *failure)
{
    DWORD count = 0;
    if (!DeviceIoControl(device, DriverIoctl(function), const_cast<void *>(in), inLength, out,
                         outLength, &count, nullptr)) {
        *failure = 0x80000000u | GetLastError();
        return false;
    }
    if (returned)
        *returned = count;
    return true;
}

HANDLE FindOperationDevice(DeviceType d, const char *name, NameLine nameLine)
{
    HANDLE device = GetDeviceHandle(d);
    if (device == INVALID_HANDLE_VALUE) {
        if (DebugLogLevel >= 1)
            DebugLogResult(d, name, ZEKO_ERROR_NODRIVER);
    } else if (DebugLogLevel == 1 || (nameLine == NameLine::AtEveryLevel && DebugLogLevel >= 1)) {
        DebugLogLine(d, name);
    }
    return device;
}

ResultCode OperationFrame::Send(uint32_t function, const void *in, uint32_t inLength, void *out,
                                uint32_t outLength, FailedRequest failed) const
{
    ResultCode failure = 0;
    if (!DeviceRequest(device_, function, in, inLength, out, outLength, nullptr, &failure))
        return failed == FailedRequest::Unknown ? ZEKO_ERROR_UNKNOWN : failure;
    uint32_t status = 0;
    if (outLength >= sizeof(status))
        std::memcpy(&status, out, sizeof(status));
    return NtStatusToApiError(status);
}
