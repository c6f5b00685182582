// DeviceAccess.h - the kernel drivers' devices, the machine-wide driver
// mutex and the frame that every driver operation runs in.
#pragma once

#include <windows.h>

#include <cstdint>

#include "base/Types.h"

// The narrow device name of a driver ("zeko_usb"); "" for 0 and above 9.
const char *DriverName(DeviceType d);

// The open device of driver d; opens it with the handshake on first use.
// INVALID_HANDLE_VALUE when d is outside 1..9, the device is missing or it
// refused the handshake (then the next call tries again).
HANDLE GetDeviceHandle(DeviceType d);
void CloseDevice(DeviceType d, HANDLE device);

void CreateApiMutex();
// The wait result: 0 acquired, 128 acquired after an owner died, 0xFFFFFFFF
// when the mutex does not exist (the operation then runs unlocked).
uint32_t LockApiMutex();
void UnlockApiMutex(uint32_t waitResult);
constexpr uint32_t kApiMutexMissing = 0xFFFFFFFFu;

// Reads the debug-log settings on the first call.
bool EnsureApiInit();

// A driver status word with bit 31 or 30 becomes the system error with bit
// 31 set; other status bits are the result code as they are.
ResultCode NtStatusToApiError(uint32_t status);

// 0 when the device of driver d is open (opening it), else 0x200.
ResultCode ZEKO_OpenDevice(DeviceType d);

// Holds the driver mutex for the scope (one wait, its paired release), or,
// for the one operation that runs unlocked, no mutex at all.
enum class FrameLock { DriverMutex, None };
class DriverMutexHold {
public:
    explicit DriverMutexHold(FrameLock lock = FrameLock::DriverMutex)
        : wait_(lock == FrameLock::DriverMutex ? LockApiMutex() : kApiMutexMissing)
    {
    }
    DriverMutexHold(const DriverMutexHold &) = delete;
    DriverMutexHold &operator=(const DriverMutexHold &) = delete;
    ~DriverMutexHold() { UnlockApiMutex(wait_); }

private:
    uint32_t wait_;
};

// The one-time initialisation, then the driver mutex for the scope.
class DriverSection {
public:
    explicit DriverSection(FrameLock lock = FrameLock::DriverMutex)
        : ready_(EnsureApiInit()), hold_(lock)
    {
    }

private:
    bool ready_;  // EnsureApiInit ran first (it always returns true)
    DriverMutexHold hold_;
};

// Which debug-log line names the operation: its name at level 1 (levels 2
// and 3 write "-Enter" and "-Leave" lines instead), or its name at every
// level (an operation without "-Enter" and "-Leave" lines).
enum class NameLine { AtLevel1, AtEveryLevel };

// The device of an operation named `name` on driver d, followed by its name
// line; the invalid handle after the device-missing line.
HANDLE FindOperationDevice(DeviceType d, const char *name, NameLine nameLine);

// What a request that the system refused answers: bit 31 with the system
// error number, or (for the operations that report it so) 0x10000.
enum class FailedRequest { SystemError, Unknown };

// The whole frame of an operation: initialisation, mutex, device look-up
// and name line on construction, the release on destruction. Without a
// device the operation answers 0x200.
class OperationFrame {
public:
    OperationFrame(DeviceType d, const char *name, FrameLock lock = FrameLock::DriverMutex,
                   NameLine nameLine = NameLine::AtLevel1)
        : section_(lock), device_(FindOperationDevice(d, name, nameLine))
    {
    }

    bool HasDevice() const { return device_ != INVALID_HANDLE_VALUE; }
    HANDLE device() const { return device_; }

    // One request whose reply has its u32 status word at offset 0: the
    // failure of DeviceRequest as `failed` says, else NtStatusToApiError of
    // that status word.
    ResultCode Send(uint32_t function, const void *in, uint32_t inLength, void *out,
                    uint32_t outLength, FailedRequest failed = FailedRequest::SystemError) const;

private:
    DriverSection section_;
    HANDLE device_;
};

// The request alone: true when DeviceIoControl succeeded; otherwise false
// with GetLastError() | 0x80000000 in *failure. *returned (if given) gets
// the number of bytes returned.
bool DeviceRequest(HANDLE device, uint32_t function, const void *in, uint32_t inLength,
                   void *out, uint32_t outLength, DWORD *returned, ResultCode *failure);
