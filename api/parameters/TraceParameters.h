// TraceParameters.h - tracing of a channel of this process, switched and
// configured through the parameters 17 to 20 of CAN_SetValue and read
// back through CAN_GetValue. The caller has found the channel.
#pragma once

#include <cstdint>
#include <string>

#include "api/parameters/ParameterCopy.h"
#include "base/Types.h"

class CanChannel;

ParameterValue ReadTraceParameter(uint8_t number, CanChannel &channel);

// `value` for ZEKO_TRACE_STATUS, ZEKO_TRACE_SIZE and ZEKO_TRACE_CONFIGURE,
// `text` for ZEKO_TRACE_LOCATION.
ResultCode SetTraceParameter(uint8_t number, CanChannel &channel, uint32_t value,
                             const std::wstring &text);
