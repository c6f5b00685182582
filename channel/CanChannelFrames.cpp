// CanChannelFrames.cpp - reading and writing frames. The read paths take
// the driver's echoes of own frames, refuse the frame kinds that the
// application did not ask for (switching them off in the driver too), reset
// a bus-off controller when asked to, and hand what they read to the trace
// writer. One request per record; nothing is allocated per frame.
#include "channel/CanChannel.h"

#include <cstring>

#include "driverclient/DriverRecordConversion.h"
#include "driverclient/DriverClient.h"

namespace {

// Only these two kind bits of a classic message reach the driver.
constexpr uint8_t kWrittenTypeBits = ZEKO_MSGTYPE_RTR | ZEKO_MSGTYPE_EXTENDED;

// Bit 31: the request itself failed, with the system's error number below.
constexpr ResultCode kRequestFailed = 0x80000000u;

// The bus-status bits of a result. A failed request carries the system's
// error number in the low bits, which say nothing about the bus.
ResultCode BusBits(ResultCode result)
{
    return (result & kRequestFailed) ? 0 : result & ZEKO_ERROR_BUSERROR;
}

// A record is traced when it came with the read: with success, with the
// bus state or with a warning such as a queue overrun, which the caller
// gets together with the record. An empty queue (0x20) brings none.
bool IsTraced(ResultCode result)
{
    return BusBits(result) != 0 || CarriesRecord(result);
}

}  // namespace

void CanChannel::ResetIfBusOff(ResultCode result)
{
    if ((BusBits(result) & ZEKO_ERROR_BUSOFF) && busOffAutoReset_)
        ZEKO_ResetHardware(deviceType_, hardwareHandle_);
}

bool CanChannel::Read(CanMessage &message, CanTimestamp &timestamp, ResultCode *status)
{
    if (RefuseUnconnected(status))
        return false;
    if (canFdMode_)
        return Store(ZEKO_ERROR_NOT_ALLOWED, status);
    if (!receiveEnabled_)
        return Store(ZEKO_ERROR_QRCVEMPTY, status);

    ResultCode result;
    uint8_t receivingNet = 0;
    bool echo = false;
    for (;;) {
        result = ZEKO_Read(deviceType_, clientHandle_, &message, &receivingNet, &timestamp);
        // The driver marks the echo of a frame this client sent by net 0.
        echo = result == ZEKO_ERROR_OK && receivingNet == 0;
        if (!echo)
            break;
        message.MSGTYPE |= ZEKO_MSGTYPE_ECHO;
        trace_.QueueRecord(0, message, timestamp);
        if (echoFramesAllowed_)
            break;
        // A consumed echo must not reach the caller through a read whose
        // request fails and so leaves the buffers as they are.
        std::memset(&message, 0, sizeof(message));
        std::memset(&timestamp, 0, sizeof(timestamp));
    }

    ResetIfBusOff(result);

    if (result != ZEKO_ERROR_QRCVEMPTY && !(message.MSGTYPE & ZEKO_MSGTYPE_ECHO)) {
        bool refused = true;
        if ((message.MSGTYPE & ZEKO_MSGTYPE_STATUS) && !allowStatusRecords_)
            SetAllowStatusFrames(false);
        else if ((message.MSGTYPE & ZEKO_MSGTYPE_ERRFRAME) && !allowErrorFrames_)
            SetAllowErrorFrames(false);
        else if ((message.MSGTYPE & ZEKO_MSGTYPE_RTR) && !allowRemoteFrames_)
            SetAllowRtrFrames(false);
        else
            refused = false;
        if (refused) {
            std::memset(&message, 0, sizeof(message));
            std::memset(&timestamp, 0, sizeof(timestamp));
            result = ZEKO_ERROR_ILLFUNCTION;
        }
    }

    Store(result, status);
    if (!echo && IsTraced(result))
        trace_.QueueRecord(receivingNet, message, timestamp);
    return result == ZEKO_ERROR_OK;
}

bool CanChannel::ReadFD(DriverRecord &record, ResultCode *status)
{
    if (RefuseUnconnected(status))
        return false;
    if (!canFdMode_)
        return Store(ZEKO_ERROR_NOT_ALLOWED, status);
    if (!receiveEnabled_)
        return Store(ZEKO_ERROR_QRCVEMPTY, status);

    ResultCode result;
    bool readRecord = false;  // a record came, with success or a warning
    bool echo = false;
    for (;;) {
        uint32_t bytesRead = 0;
        result = ZEKO_ReadEx(deviceType_, clientHandle_, &record, sizeof(record), &bytesRead);
        readRecord = CarriesRecord(result);
        if (!readRecord)
            break;
        // A status record reports the bus status as the read's result, with
        // the read's own warnings beside it as on the classic path. The word
        // at 22 is payload in status and error records, so only frame records
        // can be echoes; as on the classic path only a record read with
        // success counts as one, so that no warning is consumed with an echo.
        if (record.kind == ZEKO_RECORD_STATUS) {
            result |= RecordStatusValue(record);
            break;
        }
        echo = result == ZEKO_ERROR_OK && IsFrameRecord(record) &&
               (record.flags & ZEKO_RECFLAG_ECHO);
        if (!echo)
            break;
        trace_.QueueRecordFD(record);
        if (echoFramesAllowed_)
            break;
        std::memset(&record, 0, sizeof(record));
    }

    ResetIfBusOff(result);

    // A failed read has no record to judge; its result goes to the caller.
    if (readRecord && result != ZEKO_ERROR_QRCVEMPTY) {
        bool delivered = false;
        switch (record.kind) {
        case ZEKO_RECORD_FD:
        case ZEKO_RECORD_DATA:
            delivered = true;
            break;
        case ZEKO_RECORD_REMOTE:
            delivered = allowRemoteFrames_ != 0;
            if (!delivered)
                SetAllowRtrFrames(false);
            break;
        case ZEKO_RECORD_STATUS:
            delivered = allowStatusRecords_ != 0;
            if (!delivered)
                SetAllowStatusFrames(false);
            break;
        case ZEKO_RECORD_ERROR:
            delivered = allowErrorFrames_ != 0;
            if (!delivered)
                SetAllowErrorFrames(false);
            break;
        default:
            // Nothing to switch off for a kind the application cannot ask for.
            break;
        }
        if (!delivered) {
            std::memset(&record, 0, sizeof(record));
            result = ZEKO_ERROR_ILLFUNCTION;
        }
    }

    Store(result, status);
    if (!echo && IsTraced(result))
        trace_.QueueRecordFD(record);
    return result == ZEKO_ERROR_OK;
}

bool CanChannel::Write(CanMessage &message, ResultCode *status)
{
    if (RefuseUnconnected(status))
        return false;
    if (canFdMode_)
        return Store(ZEKO_ERROR_NOT_ALLOWED, status);
    message.MSGTYPE &= kWrittenTypeBits;
    const ResultCode result = ZEKO_Write(deviceType_, clientHandle_, netHandle_, &message, nullptr);
    ResetIfBusOff(result);
    return Store(result, status);
}

bool CanChannel::WriteFD(DriverRecord &record, ResultCode *status)
{
    if (RefuseUnconnected(status))
        return false;
    if (!canFdMode_)
        return Store(ZEKO_ERROR_NOT_ALLOWED, status);
    record.client = clientHandle_;
    record.net = netHandle_;
    record.time = 0;
    uint32_t bytesWritten = 0;
    const ResultCode result = ZEKO_WriteEx(deviceType_, &record, record.size, &bytesWritten);
    ResetIfBusOff(result);
    return Store(result, status);
}
