// StatusBitsToText.h - the names of the status bits of a result code, as
// the driver client's debug log shows them ("BUSOFF QRCVEMPTY ").
#pragma once

#include <cstdint>

#include "base/Types.h"

// Writes the names of r's bits into buffer (always terminated when size is
// above 0): "OK " for 0; each name but the last of the table is followed by
// a blank. Returns 0, or 0x8000 for a null buffer, size 0, a cut name or a
// text left empty (only bits without a name).
ResultCode StatusBitsToText(ResultCode r, char *buffer, uint32_t size);
