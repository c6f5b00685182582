// Types.h - the library's own names for the values that cross its layers.
#pragma once

#include <cstdint>

#include "base/Tarnivella.h"

// Kept apart in the types so that a signature says what it carries.
using ResultCode = uint32_t;     // ZEKO_ERROR_... bit set, 0 for success
using ChannelHandle = uint16_t;  // short form type<<4|index, long form type<<8|index
using DeviceType = uint32_t;     // ZEKO_ISA ... ZEKO_LAN; selects the kernel driver
