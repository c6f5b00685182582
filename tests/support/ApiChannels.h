// ApiChannels.h - what the tests of channels through the exports look at
// beside the library: the simulated driver's nets and clients by name, the
// usage records of every live instance, and small wrappers of CAN_GetValue
// and CAN_SetValue for numbers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "RegistryBlocks.h"
#include "SimModelControl.h"
#include "Tarnivella.h"

namespace apitest {

// The simulated driver's nets and clients by name.
using sim::ClientNamed;
using sim::NetNamed;

// The union of the usage records of every live instance.
ChannelUsageRecord AllRecords();
bool Marked(uint32_t deviceType, uint8_t index);

// A number parameter; the result of the call.
TARNI_STATUS SetNumber(TARNI_HANDLE channel, TARNI_PARAMETER parameter, TARNI_DWORD value);
TARNI_STATUS GetNumber(TARNI_HANDLE channel, TARNI_PARAMETER parameter, TARNI_DWORD &value);
// A text parameter, zero-terminated.
TARNI_STATUS SetText(TARNI_HANDLE channel, TARNI_PARAMETER parameter, const std::string &text);
// The value of a number parameter; 0xFFFFFFFF when the read fails.
TARNI_DWORD Number(TARNI_HANDLE channel, TARNI_PARAMETER parameter);

// A classic frame of the data given; LEN is the data's size unless `len` is
// given (at most 8 data bytes are copied).
CanMessage CanFrame(uint32_t id, uint8_t type, const std::vector<uint8_t> &data, int len = -1);

}  // namespace apitest
