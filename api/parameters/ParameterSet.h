// ParameterSet.h - CAN_SetValue's operation: the value read from the
// caller's buffer, the parameter text, then the setting.
#pragma once

#include <cstdint>
#include <string>

#include "api/parameters/ParameterTable.h"
#include "base/Types.h"

// For a set parameter and a handle that passed the frame's check (handle 0
// included). The value is read, then `text` receives the parameter text
// (empty for parameters without one), then the setting acts. The text is
// formed only when the parameters line can be written after the setting:
// when the line is wanted now, or when the setting is one of the log's own
// and may open the log or switch its flags on; otherwise `text` stays empty.
ResultCode SetParameter(const ParameterInfo &info, ChannelHandle handle, void *buffer,
                        uint32_t bufferLength, std::wstring &text);

// The workers of ZEKO_ALLOW_ECHO_FRAMES (with the driver-version check) and
// ZEKO_ALLOW_ECHO_FRAMES_NOCHECK.
ResultCode SetEchoFrames(ChannelHandle handle, uint32_t value, bool checkDriverVersion);
// The worker of ZEKO_IO_DIGITAL_SET.
ResultCode SetDigitalIoBits(ChannelHandle handle, uint32_t bits);
