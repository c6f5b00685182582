// ChannelUsageRecord.h - the 22-byte record that each live instance keeps
// in its named shared-memory block: the channels it has initialised, the
// device types whose driver parameter 96 it changed, and the channel it
// identifies. Always read and written as a whole.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/UsageMask.h"

#pragma pack(push, 1)
struct ChannelUsageRecord {
    UsageMask mask;                  // word t: device type t; bit i-1: channel i
    uint8_t typeFlags = 0;           // bit t-1: this instance set driver parameter 96 of type t
    uint8_t spare = 0;               // never given a value of its own
    uint16_t identifiedChannel = 0;  // channel this instance identifies, 0 for none
};
#pragma pack(pop)
static_assert(sizeof(ChannelUsageRecord) == 22, "a usage record is 22 bytes");
static_assert(offsetof(ChannelUsageRecord, typeFlags) == 18, "type flags at 18");
static_assert(offsetof(ChannelUsageRecord, identifiedChannel) == 20, "identified channel at 20");
