// QuillmoreNames.h - the fixed names of this library's driver nets, driver
// clients and in-use markers. An existing net of a channel's name is
// joined rather than registered again, and an existing marker shows that
// the channel is in use, so every name must come out exactly the same in
// every process.
#pragma once

#include <cstdint>
#include <string>

#include "base/Types.h"

// "ZEKO_ISA", "ZEKO_DNG", "ZEKO_PCI", "ZEKO_USB", "ZEKO_PCCARD", "ZEKO_LAN";
// empty for every other type.
std::wstring DeviceTypeName(DeviceType deviceType);

// "Quillmore_USB_16" for USB channel 1 down to "Quillmore_USB_1" for 16;
// index 0 gives the bare "Quillmore_USB". Empty for a type without a word.
std::wstring BuildNetName(DeviceType deviceType, uint8_t index);
// The net name followed by "_Cl_".
std::wstring BuildClientName(DeviceType deviceType, uint8_t index);
// The in-use marker of channel 1 or 2: "Quillmore_USB_Cl", "Quillmore_2USB_Cl";
// the dongle's is "Quillmore_Dongle_Cl".
std::wstring BuildMutexName(DeviceType deviceType, uint8_t index);

// The dongle's shared net, joined when it runs the channel's bit rate but
// never registered under this name.
inline constexpr wchar_t kDongleNetName[] = L"Quillmore_Dongle";

// The bare type net name with "2" right after "Quillmore_", as the second
// channel of a device type names its net and its marker.
std::wstring SecondChannelName(const std::wstring &bareName);

// Whether a driver net name belongs to the channel: channels 1 and 2 accept
// their numbered and their bare name ignoring case; every other channel
// only its numbered name, exactly. The empty name never belongs.
bool IsOwnNetNameOf(DeviceType deviceType, uint8_t index, const std::wstring &name);
// Whether a net name belongs to any channel of the device type: a net of
// any other name is another application's.
bool IsLibraryNetName(DeviceType deviceType, const std::wstring &name);

// Comparison of driver object names ignoring the case of ASCII letters.
bool EqualsIgnoringCase(const std::wstring &a, const std::wstring &b);
