// ChannelLookup.h - the survey of the channels that the drivers report as
// attached, and the look-up of a channel by device criteria. Nothing is
// cached: every call asks the drivers again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/Types.h"

// Appends one ChannelInformation and its hardware handle per attached
// channel (device types 2 to 8, each in its probe order); returns the count.
// A channel's index is its rank among the listed hardware of its type.
uint32_t EnumerateChannels(std::vector<ChannelInformation> &records,
                           std::vector<uint8_t> &hardwareHandles);

struct LookupEntry {
    uint8_t hardwareHandle = 0;
    ChannelInformation information{};
};

// Keeps the entries that meet one criterion (a LookupCriterion bit) with the
// value text; true when any remains. status: 0; 0x8000 when the value names
// no device type or is no number (the list stays); 0x4000 for a bit that is
// no criterion.
bool FilterChannels(std::vector<LookupEntry> &entries, uint32_t criterion,
                    const std::wstring &value, ResultCode &status);

// CAN_LookUpChannel after its buffer test: the handle of the first channel
// in enumeration order that meets every criterion of the text, 0 for none.
ResultCode LookUpChannel(const std::wstring &criteria, ChannelHandle &found);
