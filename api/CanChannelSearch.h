// CanChannelSearch.h - the hardware and net search where no channel is needed:
// the order in which a driver's hardware is probed, the removal of this
// library's nets and clients left behind in a driver, and
// the driver version that decides how ISA and dongle hardware is found.
#pragma once

#include <array>
#include <cstdint>

#include "api/Types.h"

using HardwareOrder = std::array<uint8_t, 64>;

// 1..64, or 16 down to 1 then 17..64 for a driver of type 4 or above whose
// record 146 reads 0 or cannot be read.
HardwareOrder HardwareProbeOrder(DeviceType deviceType);

// Removes the clients of the channel's name connected to the net, then the
// net; the result is the net removal's.
ResultCode RemoveOwnNetAndClients(DeviceType deviceType, uint8_t index, uint8_t net);
// Removes every client of the channel's name.
void RemoveOwnClients(DeviceType deviceType, uint8_t index);

// Driver parameter 122 (the major version) of the type is 4 or more; a
// driver that cannot be asked counts as -1.
bool DriverMajorAtLeast4(DeviceType deviceType);
