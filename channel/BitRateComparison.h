// BitRateComparison.h - whether a net's bit rate is the channel's. Most
// drivers take a rate only by its exact settings; a LAN device runs at the
// rate the settings stand for, so that different settings of one rate
// (0x001C and 0x002B are both 500 kbit/s at 8 MHz) count as the same.
#pragma once

#include <cstdint>

#include "channel/FdBitTiming.h"
#include "base/Types.h"

bool SameBtr0Btr1Rate(DeviceType deviceType, uint16_t a, uint16_t b);

// Other types: every clock, prescaler, segment and jump width equal (the
// sample settings do not count). LAN: the nominal and the data rates equal,
// where a timing without any prescaler, segment or jump width never matches.
bool SameFdTiming(DeviceType deviceType, const FdBitTiming &a, const FdBitTiming &b);

// A LAN channel without a net of its own compared with its device: both
// phase rates equal; a timing without a clock never matches.
bool SameLanDeviceRate(const FdBitTiming &channel, const FdBitTiming &device);
