// ParameterRead.h - CAN_GetValue's operation: the parameter's read scope,
// the value read and its copy into the caller's buffer.
#pragma once

#include <cstdint>

#include "api/parameters/ParameterTable.h"
#include "base/Types.h"

// For a read parameter and a handle that passed the frame's check (handle 0
// included). The caller's buffer is written only when the result is 0.
ResultCode ReadParameter(const ParameterInfo &info, ChannelHandle handle, void *buffer,
                         uint32_t bufferLength);
