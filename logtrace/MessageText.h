// MessageText.h - the one-line text of a frame for the API call log.
#pragma once

#include <string>

#include "base/Types.h"

// The driver's text of a classic frame (ZEKO_Msg2Text); empty for a null
// message or when the driver gives none.
std::wstring MessageToText(DeviceType deviceType, const CanMessage *message);

// The text of a CAN FD frame, built here.
std::wstring MessageFDToText(const CanMessageFD *message);
