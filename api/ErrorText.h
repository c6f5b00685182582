// ErrorText.h - the texts of the result codes: which entry of the string
// tables (base/StringTable.h) holds a code's text in five languages.
#pragma once

#include <cstdint>

#include "base/Types.h"

// The string id of a result code's text; 0 for a code without one (every
// combination of several bits but ZEKO_ERROR_BUSERROR and the handle codes).
uint32_t ErrorTextId(ResultCode code);
