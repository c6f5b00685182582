// DriverRecordConversion.h - the CAN FD frame of the API and the driver's
// extended record: the record that CAN_WriteFD sends and the message that
// CAN_ReadFD returns. Pure conversions.
#pragma once

#include <cstdint>

#include "base/Types.h"
#include "driverclient/ZekoWire.h"

// Data bytes that a CAN FD DLC stands for; a DLC above 15 maps by its three
// low bits, never beyond 64.
uint32_t FdDataLength(uint8_t dlc);

// Kinds 0x1002, 0x1003 and 0x1004. Only frame records carry flags in the
// word at 22; status and error records carry their payload there.
bool IsFrameRecord(const DriverRecord &record);
// The u32 status value at 22 of a status record.
uint32_t RecordStatusValue(const DriverRecord &record);

// Kind and size by MSGTYPE (CAN FD before remote), the flags of the
// extended identifier, bit-rate switch and error-state indicator, the
// identifier, the DLC as given and the data bytes that the kind carries;
// every other byte 0.
void BuildDriverRecord(const CanMessageFD &message, DriverRecord &record);

// The message of a record read: kind and flag bits in MSGTYPE, a status
// record as ID 1 with the status in four data bytes (most significant
// first), an error record as its error bytes, a frame with the data bytes
// that its kind and DLC give; every other byte 0.
void BuildMessageFD(const DriverRecord &record, CanMessageFD &message);
