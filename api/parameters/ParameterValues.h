// ParameterValues.h - what each readable parameter of CAN_GetValue holds
// and where it is read: a switch of the channel, a query on the channel or
// on a hardware, or the library's state. The read scope has already chosen
// which of these readers applies.
#pragma once

#include <cstdint>

#include "api/parameters/ParameterCopy.h"
#include "base/Types.h"

class CanChannel;

// The value is copied only when the result is 0.
struct ParameterRead {
    ResultCode result = ZEKO_ERROR_OK;
    ParameterValue value;
};

// A channel of this process. The result also ends in its last status
// wherever a request was made.
ParameterRead ReadChannelValue(uint8_t number, CanChannel &channel);

// The hardware that a probe of a free channel found (parameters 1, 2, 14,
// 16, 28, 45; 41 of an own channel's hardware).
ParameterRead ReadHardwareValue(uint8_t number, DeviceType deviceType, uint8_t hardware);

// The hardware that a temporary channel's tentative opening left
// (parameters 24 and 25).
ParameterRead ReadTemporaryHardwareValue(uint8_t number, DeviceType deviceType, uint8_t hardware);

// The values that need no channel object: the library's, and those of the
// handle alone (5, 6, 9 to 11, 13, 21, 29, 42, 43).
ParameterRead ReadHandleValue(uint8_t number, ChannelHandle handle);
