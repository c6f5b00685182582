// ChannelHandleName.h - names of the channel handles that trace writers
// hold (ZEKO_USBBUS1 ...), used in trace file names and headers.
#pragma once

#include <string>

#include "base/Types.h"

// The name of the whole 16-bit value, or "UNKNOWN_BUS - 0x%02X".
std::wstring ChannelHandleNameOf(ChannelHandle handle);
