// DriverClient.h - the driver client's operations: one device I/O control
// request to the driver that the first argument selects, under the
// machine-wide driver mutex. Each returns a ResultCode: 0, the driver's
// status bits, 0x200 for a missing device, 0x8000 for a missing required
// pointer, bit 31 with the system error number for a failed request (0x10000
// instead from ZEKO_WriteEx and ZEKO_GetDriverParam), 0x2000 when the block
// operations' transfer buffer cannot be allocated.
//
// Messages and time stamps are the API's records; exactly their 14 and 8
// content bytes are read or written. Names are 8-bit texts, cut to 20
// characters on the wire.
#pragma once

#include <cstdint>

#include "base/Types.h"
#include "driverclient/DeviceAccess.h"
#include "driverclient/ZekoWire.h"

ResultCode ZEKO_RegisterHardware(DeviceType d, uint8_t hw, uint16_t driverNo, uint16_t busID,
                                 uint32_t portBase, uint16_t intNo);
ResultCode ZEKO_RegisterNet(DeviceType d, uint8_t net, const char *name, uint8_t hw,
                            uint16_t btr0btr1);
ResultCode ZEKO_RemoveNet(DeviceType d, uint8_t net);
// The result itself is the hardware's status (bus-status bits included).
ResultCode ZEKO_Status(DeviceType d, uint8_t hw);
ResultCode ZEKO_GetHardwareStatus(DeviceType d, uint8_t hw);
ResultCode ZEKO_ResetHardware(DeviceType d, uint8_t hw);
ResultCode ZEKO_ResetClient(DeviceType d, uint8_t client);
ResultCode ZEKO_RegisterClient(DeviceType d, const char *name, int32_t wnd, uint8_t *client);
ResultCode ZEKO_ConnectToNet(DeviceType d, uint8_t client, const char *netName, uint8_t *net);
ResultCode ZEKO_RemoveClient(DeviceType d, uint8_t client);
// Null ranges mean the driver's range of every identifier.
ResultCode ZEKO_RegisterMsg(DeviceType d, uint8_t client, uint8_t net, const CanMessage *msgFrom,
                            const CanMessage *msgTo);
// Runs without the driver mutex.
ResultCode ZEKO_RemoveAllMsgs(DeviceType d, uint8_t client, uint8_t net);
ResultCode ZEKO_SetClientFilter(DeviceType d, uint8_t client, uint8_t net, uint32_t extended,
                                uint32_t accCode, uint32_t accMask);
ResultCode ZEKO_Write(DeviceType d, uint8_t client, uint8_t net, const CanMessage *msg,
                      const CanTimestamp *sendTime);
// The outputs are written whenever the request succeeded, whatever the status.
ResultCode ZEKO_Read(DeviceType d, uint8_t client, CanMessage *msg, uint8_t *rcvNet,
                     CanTimestamp *timestamp);
ResultCode ZEKO_WriteEx(DeviceType d, const void *block, uint32_t bytesToWrite,
                        uint32_t *bytesWritten);
// The records are copied whenever the status says that they came (see
// CarriesRecord), also beside a warning such as a queue overrun.
ResultCode ZEKO_ReadEx(DeviceType d, uint8_t client, void *block, uint32_t bytesToRead,
                       uint32_t *bytesRead);

// The status bits that a read reports beside the record it hands out: the
// bus state and the warnings of the controller and the queues. A read whose
// status has no other bit brought its record; the empty queue (0x20), the
// driver's refusals and failed requests bring none.
constexpr ResultCode kRecordStatusBits = ZEKO_ERROR_BUSERROR | ZEKO_ERROR_XMTFULL |
                                         ZEKO_ERROR_OVERRUN | ZEKO_ERROR_QOVERRUN |
                                         ZEKO_ERROR_QXMTFULL;
inline bool CarriesRecord(ResultCode result)
{
    return (result & ~kRecordStatusBits) == 0;
}
// text: a buffer of ZEKO_MSG_TEXT_SIZE (80) bytes.
ResultCode ZEKO_Msg2Text(DeviceType d, const CanMessage *msg, char *text);
ResultCode ZEKO_VersionInfo(DeviceType d, char *text, uint16_t length);

ResultCode ZEKO_GetHwParam(DeviceType d, uint8_t hw, uint16_t param, void *buffer,
                           uint16_t buffLen);
ResultCode ZEKO_GetNetParam(DeviceType d, uint8_t net, uint16_t param, void *buffer,
                            uint16_t buffLen);
ResultCode ZEKO_GetClientParam(DeviceType d, uint8_t client, uint16_t param, void *buffer,
                               uint16_t buffLen);
ResultCode ZEKO_GetDriverParam(DeviceType d, uint16_t param, void *buffer, uint16_t buffLen);
// value: a number, or a pointer to a text (or to 12 bytes for hardware
// parameter 110), as the parameter's kind says.
ResultCode ZEKO_SetHwParam(DeviceType d, uint8_t hw, uint16_t param, uint64_t value);
ResultCode ZEKO_SetNetParam(DeviceType d, uint8_t net, uint16_t param, uint64_t value);
ResultCode ZEKO_SetClientParam(DeviceType d, uint8_t client, uint16_t param, uint64_t value);
ResultCode ZEKO_SetDriverParam(DeviceType d, uint16_t param, uint64_t value);

// record: a ParamRecord of its size field's bytes (at most 268). Records
// of the library itself (kind 5, index 0) are answered without a request.
ResultCode ZEKO_GetParam(DeviceType d, void *record);
ResultCode ZEKO_SetParam(DeviceType d, void *record);
