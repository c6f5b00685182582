// ParameterTable.h - every parameter number of CAN_GetValue and
// CAN_SetValue with its log name, what the handle must name when it is
// read, how CAN_SetValue reads its value and how the value shows in the
// parameters line.
#pragma once

#include <cstdint>

#include "base/Types.h"
#include "base/UsageMask.h"

// What the handle must name for a read, and what answers a channel that
// this process has not initialised.
enum class ReadScope : uint8_t {
    NotRead,             // CAN_GetValue answers 0x4000
    Own,                 // a channel of this process
    OwnElseProbe,        // else the hardware that a probe finds (probeTypes)
    OwnElsePreset,       // else the channel's bit in a preset mask
    OwnElseTemporary,    // else a temporary classic channel
    OwnElseTemporaryFD,  // else a temporary CAN FD channel
    OwnElseFeatures,     // else the features probe
    AnyChannel,          // any valid channel, initialised by any process or none
    UsbIdentification,   // a USB channel whose device is there
    Library,             // handle 0 only
    AnyHandle,           // the handle is not looked at
};

// How CAN_SetValue reads the caller's buffer.
enum class SetForm : uint8_t {
    NotSet,    // CAN_SetValue answers 0x4000
    Number,    // up to 4 bytes, little-endian
    Number64,  // up to 8 bytes, little-endian
    Text,      // a zero-terminated 8-bit text of the ANSI code page
};

// The value field of CAN_SetValue's parameter text.
enum class SetValueField : uint8_t {
    None,     // no text of its own: the Unknown Parameter text
    Decimal,  // "%d"
    Hex32,    // "0x%08X", the low 32 bits
    Text,     // "%s"
    Hidden,   // "XxXxXxX"
};

struct ParameterInfo {
    uint8_t number;
    const wchar_t *name;
    ReadScope readScope;
    // OwnElseProbe: bit t set for each device type t that is probed; every
    // other type answers excludedResult without a probe.
    uint16_t probeTypes;
    ResultCode excludedResult;
    Preset preset;
    // The name in CAN_GetValue's parameter text; null: the fallback text.
    const wchar_t *readTextName;
    SetForm setForm;
    SetValueField setField;
};

// The entry of a parameter number, null for a number without one (0,
// 46 to 128, 131 to 255).
const ParameterInfo *FindParameter(uint8_t number);

inline bool IsReadParameter(const ParameterInfo *info)
{
    return info && info->readScope != ReadScope::NotRead;
}
inline bool IsSetParameter(const ParameterInfo *info)
{
    return info && info->setForm != SetForm::NotSet;
}
