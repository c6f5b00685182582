// Identification.h - making a USB device show itself (hardware parameter
// 58), one channel of the whole machine at a time.
#pragma once

#include <windows.h>

#include <cstdint>

#include "api/Types.h"

struct IdentifyState {
    uint32_t period = 300;  // ms between two ticks of a device that does not blink by itself
    HANDLE timer = nullptr;
    uint8_t hardware = 0;
    uint32_t productCode = 0;
    uint8_t selfBlinking = 0;
    uint8_t active = 0;
};

// Ends a running identification. While the process ends, the timer is
// deleted without waiting for a running tick (such a wait can hang then).
void StopIdentifying(bool processEnding = false);

// Switches identification of a USB channel on or off (the handle in the
// long form); also CAN_Uninitialize's way to switch it off.
ResultCode SetChannelIdentifying(ChannelHandle handle, bool on);
