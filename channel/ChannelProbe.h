// ChannelProbe.h - answers about channels that this process has not
// initialised, found by attaching a temporary channel tentatively (device,
// hardware, client with its in-use markers, the net of the hardware) and
// closing it again before returning. The temporary channel never connects.
#pragma once

#include <cstdint>

#include "base/Types.h"

// Channel conditions.
enum ChannelCondition : uint8_t {
    kChannelUnavailable = 0,
    kChannelAvailable = 1,
    kChannelOccupied = 2,
    kChannelOwnNetOnHardware = 3,  // the hardware carries a net of the channel's own name
};

// Every temporary channel is a classic one at 500 kbit/s.
constexpr uint16_t kProbeBtr0Btr1 = 0x001C;

// A classic probe, retried in CAN FD mode after any failure but 0x800.
// hardware (may be null) gets the hardware found, 0 for none.
bool ProbeChannel(DeviceType deviceType, uint8_t index, uint8_t *hardware, ResultCode &status);

// The hardware that one tentative opening, classic or CAN FD, finds,
// whatever it reports; 0 for none.
uint8_t ProbeHardware(DeviceType deviceType, uint8_t index, bool canFd);

// The condition of a channel by its handle (short or long form).
uint8_t GetChannelCondition(ChannelHandle handle);

// The hardware features of a free channel (bits of ZEKO_CHANNEL_FEATURES);
// retried in CAN FD mode only after 0x80000. 0 when a hardware was found,
// whatever the probe answered. ISA and dongle channels get features 0 and
// 0x8000000; features stay untouched on a refused usage test or when no
// hardware was found.
ResultCode ProbeChannelFeatures(ChannelHandle handle, uint32_t &features);
