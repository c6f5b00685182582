// ChannelHandle.h - the two forms of a channel handle and their rules.
#pragma once

#include "base/Types.h"

// The long form is what every export works with: it cuts a value above 98
// whose low byte is above 16 to that low byte, then turns a short form into
// the long one. True when it wrote the handle.
bool NormalizeChannelHandle(ChannelHandle &handle);

// 0 valid; 0x2000000 for handle 0; 0x1C00 for an index of 0 or above the
// device type's channel count.
ResultCode CheckChannelHandle(ChannelHandle handle);

// Channels per device type: 8 ISA, 1 dongle, 16 PCI, 16 USB, 2 PC card,
// 16 LAN, none for every other type.
uint32_t ChannelsPerType(DeviceType deviceType);

// Device type and index by the handle's form: up to 0x100 the short form
// (bits 4..7, bits 0..3), above it the long form (high byte, low byte).
DeviceType HandleDeviceType(ChannelHandle handle);
uint8_t HandleIndex(ChannelHandle handle);

// The long form type << 8 | index.
ChannelHandle LongHandle(DeviceType deviceType, uint8_t index);
// The form that names a channel in trace files: short for indexes up to 8
// of every type but LAN, long otherwise.
ChannelHandle TraceHandle(DeviceType deviceType, uint8_t index);
