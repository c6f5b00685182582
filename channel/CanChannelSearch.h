// CanChannelSearch.h - the hardware and net search where no channel is needed:
// the order in which a driver's hardware is probed, the removal of this
// library's nets and clients left behind in a driver, and
// the driver version that decides how ISA and dongle hardware is found.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "base/Types.h"

using HardwareOrder = std::array<uint8_t, 64>;

// 1..64, or 16 down to 1 then 17..64 for a driver of type 4 or above whose
// record 146 reads 0 or cannot be read.
HardwareOrder HardwareProbeOrder(DeviceType deviceType);

// Removes the clients of the channel's name connected to the net, then the
// net; the result is the net removal's.
ResultCode RemoveOwnNetAndClients(DeviceType deviceType, uint8_t index, uint8_t net);
// ZEKO_GetNetParam or ZEKO_GetClientParam.
using NameParamRead = ResultCode (*)(DeviceType, uint8_t, uint16_t, void *, uint16_t);

// The 8-bit names of every net or every client of one driver, read once,
// by handle; an unreadable name is the empty text.
class DriverObjectNames {
public:
    static DriverObjectNames Nets(DeviceType deviceType);
    static DriverObjectNames Clients(DeviceType deviceType);
    // The first handle after `after` of that name; 0 for none.
    uint8_t Find(const std::string &name, uint8_t after = 0) const;

private:
    static constexpr int kHandles = 64;
    DriverObjectNames(DeviceType deviceType, NameParamRead read, uint16_t length);
    std::string names_[kHandles + 1];
};

// Removes every client of the channel's name among `clients`. Each is read
// again before it goes: removing one object renames no other, but the
// names may be older than the client now at that handle.
void RemoveOwnClients(DeviceType deviceType, uint8_t index, const DriverObjectNames &clients);

// Driver parameter 122 (the major version) of the type is 4 or more; a
// driver that cannot be asked counts as -1.
bool DriverMajorAtLeast4(DeviceType deviceType);
