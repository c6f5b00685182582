// ChannelLookup.h - the survey of the channels that the drivers report as
// attached, and the look-up of a channel by device criteria.
#pragma once

#include <cstdint>
#include <vector>

#include "api/Types.h"

// Appends one ChannelInformation and its hardware handle per attached
// channel (device types 2 to 8, each in its probe order); returns the count.
uint32_t EnumerateChannels(std::vector<ChannelInformation> &records,
                           std::vector<uint8_t> &hardwareHandles);
