// LookupCriteria.h - the search criteria of CAN_LookUpChannel: the text of
// key=value pairs, the device-type names and the address rule. Pure text
// work; the comparison with the channels found is ChannelLookup's.
#pragma once

#include <cstdint>
#include <string>

#include "base/Types.h"

// The bits of the criteria mask, in the order in which they filter.
enum LookupCriterion : uint32_t {
    kCriterionDeviceType = 0x01,
    kCriterionDeviceId = 0x02,
    kCriterionControllerNumber = 0x04,
    kCriterionIpAddress = 0x08,
    kCriterionHardwareHandle = 0x10,
};
inline constexpr uint32_t kLookupCriteria[] = {kCriterionDeviceType, kCriterionDeviceId,
                                               kCriterionControllerNumber, kCriterionIpAddress,
                                               kCriterionHardwareHandle};

struct LookupCriteria {
    uint32_t mask = 0;  // the criteria given
    std::wstring values[5];  // by the criterion's bit position

    const std::wstring &Value(uint32_t criterion) const;
};

// Pairs split at ","; each pair split at blanks and "=" must give exactly a
// key and a value. Keys are compared case-blind; pairs of another key are
// ignored; a later value of a key replaces an earlier one.
LookupCriteria ParseLookupCriteria(const std::wstring &text);

// The device type that a name ("zeko_usb", case-blind) or a number (5,
// 0x5, 5h) names; 0 when it names none.
DeviceType DeviceTypeFromText(const std::wstring &text);

// An ipaddress value is usable when it has exactly four numeric parts
// between its dots whose combination is not 0xFFFFFFFF. A part that is no
// number raises ConversionError.
bool IsUsableIpAddress(const std::wstring &value);
