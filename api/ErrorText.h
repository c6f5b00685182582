// ErrorText.h - the texts of the result codes: which entry of the string
// tables (base/StringTable.h) holds a code's text in five languages.
#pragma once

#include <windows.h>

#include <cstdint>

#include "base/Types.h"

// The string id of a result code's text; 0 for a code without one (every
// combination of several bits but ZEKO_ERROR_BUSERROR and the handle codes).
uint32_t ErrorTextId(ResultCode code);

// The text of `code` in `language` from the string tables of `module`,
// written as 8-bit text with its terminator into the caller's `buffer`,
// which has no size: the caller holds room for it. 0x8000 for a code or a
// language without text, a null buffer or a text without 8-bit form; the
// buffer is untouched then.
ResultCode CopyErrorText(HMODULE module, ResultCode code, uint16_t language, char *buffer);
