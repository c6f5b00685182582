// DeviceAccess.h - the kernel drivers' devices, the machine-wide driver
// mutex and the frame that every driver operation runs in.
#pragma once

#include <windows.h>

#include <cstdint>

#include "api/Types.h"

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

// Reads the debug-log settings on the first call.
bool EnsureApiInit();

// A driver status word with bit 31 or 30 becomes the system error with bit
// 31 set; other status bits are the result code as they are.
ResultCode NtStatusToApiError(uint32_t status);

// 0 when the device of driver d is open (opening it), else 0x200.
ResultCode ZEKO_OpenDevice(DeviceType d);

// Holds the driver mutex for the scope (wait and its paired release).
class DriverMutexHold {
public:
    DriverMutexHold() : wait_(LockApiMutex()) {}
    DriverMutexHold(const DriverMutexHold &) = delete;
    DriverMutexHold &operator=(const DriverMutexHold &) = delete;
    ~DriverMutexHold() { UnlockApiMutex(wait_); }

private:
    uint32_t wait_;
};

// Frame steps 3 to 5 and 11 of an operation named `name` on driver d: the
// one-time initialisation, the driver mutex and the device look-up. When
// the device is missing, the device-missing line is written and device()
// is invalid: the operation answers 0x200.
class OperationFrame {
public:
    OperationFrame(DeviceType d, const char *name);
    OperationFrame(const OperationFrame &) = delete;
    OperationFrame &operator=(const OperationFrame &) = delete;

    bool HasDevice() const { return device_ != INVALID_HANDLE_VALUE; }
    HANDLE device() const { return device_; }

    // One request; the result of frame step 9 when the reply's status word
    // is at its offset 0 (system error with bit 31 when the request fails).
    ResultCode Send(uint32_t function, const void *in, uint32_t inLength, void *out,
                    uint32_t outLength, DWORD *returned = nullptr) const;

private:
    bool ready_;  // EnsureApiInit ran (it always returns true)
    DriverMutexHold mutex_;
    HANDLE device_;
};

// The request alone, with its result as GetLastError() | 0x80000000 on
// failure: true when DeviceIoControl succeeded.
bool DeviceRequest(HANDLE device, uint32_t function, const void *in, uint32_t inLength,
                   void *out, uint32_t outLength, DWORD *returned, ResultCode *failure);
