#include "driverclient/DriverRecordConversion.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

constexpr uint8_t kClassicDataMax = 8;

// Status and error records: the bytes from offset 22 on.
const uint8_t *Payload(const DriverRecord &record)
{
    return reinterpret_cast<const uint8_t *>(&record) + offsetof(DriverRecord, flags);
}

// Bytes of data that a record of this kind and DLC carries.
uint32_t DataLength(uint16_t kind, uint8_t dlc)
{
    switch (kind) {
    case ZEKO_RECORD_REMOTE:
        return 0;
    case ZEKO_RECORD_DATA:
        return std::min<uint32_t>(dlc, kClassicDataMax);
    default:
        return FdDataLength(dlc);
    }
}

}  // namespace

uint32_t FdDataLength(uint8_t dlc)
{
    if (dlc <= 8)
        return dlc;
    if (dlc <= 12)
        return 4u * ((dlc & 7u) + 2u);
    return 4u * (3u * (dlc & 3u) + (dlc & 7u));
}

bool IsFrameRecord(const DriverRecord &record)
{
    return record.kind == ZEKO_RECORD_DATA || record.kind == ZEKO_RECORD_REMOTE ||
           record.kind == ZEKO_RECORD_FD;
}

uint32_t RecordStatusValue(const DriverRecord &record)
{
    uint32_t value;
    std::memcpy(&value, Payload(record), sizeof(value));
    return value;
}

void BuildDriverRecord(const CanMessageFD &message, DriverRecord &record)
{
    std::memset(&record, 0, sizeof(record));
    const uint8_t type = message.MSGTYPE;
    if (type & ZEKO_MSGTYPE_FD) {
        record.kind = ZEKO_RECORD_FD;
        record.size = ZEKO_RECORD_SIZE_FD;
    } else if (type & ZEKO_MSGTYPE_RTR) {
        record.kind = ZEKO_RECORD_REMOTE;
        record.size = ZEKO_RECORD_SIZE_REMOTE;
    } else {
        record.kind = ZEKO_RECORD_DATA;
        record.size = ZEKO_RECORD_SIZE_DATA;
    }
    uint16_t flags = 0;
    if (type & ZEKO_MSGTYPE_EXTENDED)
        flags |= ZEKO_RECFLAG_EXTENDED;
    if (type & ZEKO_MSGTYPE_BRS)
        flags |= ZEKO_RECFLAG_BRS;
    if (type & ZEKO_MSGTYPE_ESI)
        flags |= ZEKO_RECFLAG_ESI;
    record.flags = flags;
    record.id = message.ID;
    record.dlc = message.DLC;
    std::memcpy(record.data, message.DATA, DataLength(record.kind, message.DLC));
}

void BuildMessageFD(const DriverRecord &record, CanMessageFD &message)
{
    std::memset(&message, 0, sizeof(message));
    uint8_t type = 0;
    switch (record.kind) {
    case ZEKO_RECORD_FD:
        type = ZEKO_MSGTYPE_FD;
        break;
    case ZEKO_RECORD_REMOTE:
        type = ZEKO_MSGTYPE_RTR;
        break;
    case ZEKO_RECORD_STATUS:
        type = ZEKO_MSGTYPE_STATUS;
        break;
    case ZEKO_RECORD_ERROR:
        type = ZEKO_MSGTYPE_ERRFRAME;
        break;
    default:
        break;
    }
    if (IsFrameRecord(record)) {
        if (record.flags & ZEKO_RECFLAG_EXTENDED)
            type |= ZEKO_MSGTYPE_EXTENDED;
        if (record.flags & ZEKO_RECFLAG_BRS)
            type |= ZEKO_MSGTYPE_BRS;
        if (record.flags & ZEKO_RECFLAG_ESI)
            type |= ZEKO_MSGTYPE_ESI;
        if (record.flags & (ZEKO_RECFLAG_ECHO | ZEKO_RECFLAG_ECHO2))
            type |= ZEKO_MSGTYPE_ECHO;
    }
    message.MSGTYPE = type;

    const uint8_t *payload = Payload(record);
    if (record.kind == ZEKO_RECORD_STATUS) {
        const uint32_t status = RecordStatusValue(record);
        message.ID = 1;
        message.DLC = 4;
        message.DATA[0] = static_cast<uint8_t>(status >> 24);
        message.DATA[1] = static_cast<uint8_t>(status >> 16);
        message.DATA[2] = static_cast<uint8_t>(status >> 8);
        message.DATA[3] = static_cast<uint8_t>(status);
    } else if (record.kind == ZEKO_RECORD_ERROR) {
        message.ID = payload[0];
        message.DLC = 4;
        message.DATA[0] = (payload[2] >> 5) & 1;
        message.DATA[1] = payload[2] & 0x1F;
        message.DATA[2] = payload[3];
        message.DATA[3] = payload[4];
    } else {
        message.ID = record.id;
        message.DLC = record.dlc;
        std::memcpy(message.DATA, record.data, DataLength(record.kind, record.dlc));
    }
}
