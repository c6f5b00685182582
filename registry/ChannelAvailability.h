// ChannelAvailability.h - the rules by which the usage records of all
// instances and the drivers' client tags add up to one picture of the
// channels in use on the machine.
#pragma once

#include <cstdint>

#include "registry/ChannelUsageRecord.h"
#include "base/Types.h"
#include "base/UsageMask.h"

enum : uint8_t {
    kChannelInvalid = 0,
    kChannelFree = 1,
    kChannelInUse = 2,
};

// 0 for an index above the device type's channel count, else 2 when the
// channel's bit is set in the mask, 1 when not. Index 0 tests bit 0 like
// index 1.
uint8_t TestChannelAvailability(const UsageMask &mask, DeviceType deviceType, uint8_t index);

// Adds one instance's record to the union: masks and type flags are ORed,
// and a record that identifies a channel replaces the union's choice, so
// the last record added (the highest instance number) wins.
void AddInstanceRecord(ChannelUsageRecord &merged, const ChannelUsageRecord &record);

// A client tag of value `tag` found on a driver client of `deviceType`: only
// its low byte names the channel, and it counts only while that channel is
// free in the union. Then the channel's bit is set and true returned with
// the index that the tag is written back with.
bool CountClientTag(ChannelUsageRecord &merged, DeviceType deviceType, uint32_t tag,
                    uint8_t &index);
