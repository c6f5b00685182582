// ApiLog.h - what CAN_SetValue changes of the API call log. The callers
// have checked that the handle is 0.
#pragma once

#include <cstdint>
#include <string>

#include "base/Types.h"

// Moves the log into the directory (the empty path: the current directory)
// and opens it there, with a PATH line in the old and in the new file when
// it was open.
ResultCode SetLogLocation(const std::wstring &path);
// 1 opens, 0 closes.
ResultCode SetLogStatus(uint32_t value);
// Sets and clears the five log flags as the value's bits say.
ResultCode SetLogConfiguration(uint32_t value);
// A USER line; the text opens a closed log.
ResultCode SetLogText(const std::wstring &text);
