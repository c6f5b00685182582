// Identification.h - making a USB device show itself (hardware parameter
// 58), one channel of the whole machine at a time. Some devices blink by
// themselves once told to; the others are told again at every tick of a
// timer. The channel that an instance identifies stands in its usage
// record, so that every process sees it.
#pragma once

#include <cstdint>

#include "base/Types.h"
#include "base/UniqueHandle.h"

struct IdentifyState {
    uint32_t period = 300;  // ms between two ticks of a device that does not blink by itself
    // The tick reads the fields below on the timer-queue thread: they change
    // only while no timer exists, or once its deletion has waited for a tick.
    UniqueTimerQueueTimer timer;
    uint8_t hardware = 0;      // USB hardware handle of the device
    uint32_t productCode = 0;  // its hardware parameter 2, read as 16 bits
    uint8_t selfBlinking = 0;
    uint8_t active = 0;
};

// Ends a running identification. While the process ends, the timer is
// deleted without waiting for a running tick (such a wait can hang then).
void StopIdentifying(bool processEnding = false);

// Switches identification of a USB channel on or off (the handle in the
// long form); also CAN_Uninitialize's way to switch it off.
ResultCode SetChannelIdentifying(ChannelHandle handle, bool on);

// Whether some instance of the machine identifies this channel.
bool IsIdentifiedChannel(ChannelHandle handle);
