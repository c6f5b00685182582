// ParameterText.h - the parameter texts that CAN_GetValue and CAN_SetValue
// write into their parameters line after the operation.
#pragma once

#include <cstdint>
#include <string>

#include "api/parameters/ParameterTable.h"
#include "base/Types.h"

// CAN_GetValue's text naming the parameter; empty for a parameter that has
// no text of its own (not read, or no name: 129, 130).
std::wstring GetValueNamedText(const ParameterInfo *info, ChannelHandle handle,
                               uint32_t bufferAddress, uint32_t bufferLength);
// CAN_GetValue's text for every other case.
std::wstring GetValueFallbackText(ChannelHandle handle, uint8_t parameter, uint32_t bufferAddress,
                                  uint32_t bufferLength);

// The low 32 bits of a caller's address, as the parameter texts show it.
inline unsigned AddressText(const void *p)
{
    return static_cast<unsigned>(reinterpret_cast<uintptr_t>(p));
}

// The value that CAN_SetValue read from the caller's buffer.
struct SetValueArg {
    uint64_t number = 0;
    std::wstring text;
};

// CAN_SetValue's text with the value field; empty for a parameter that has
// no text of its own (not set, or 129, 130).
std::wstring SetValueNamedText(const ParameterInfo *info, ChannelHandle handle,
                               uint32_t bufferAddress, const SetValueArg &value,
                               uint32_t bufferLength);
// CAN_SetValue's text for every other case, a failed handle check included.
std::wstring SetValueUnknownText(ChannelHandle handle, uint8_t parameter, uint32_t bufferAddress,
                                 uint32_t bufferLength);
