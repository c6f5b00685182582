// TraceRecord.h - what a classic channel hands to its trace writer: the 14
// packed bytes of the message as ZEKO_Read delivers them, the receiving net
// (0 for the driver's echo of an own frame) and the 8-byte time stamp.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct TraceRecord {
    uint32_t ID;
    uint8_t MSGTYPE;
    uint8_t length;
    uint8_t data[8];
    uint8_t receivingNet;
    uint32_t millis;
    uint16_t millisOverflow;
    uint16_t micros;
};
#pragma pack(pop)

static_assert(sizeof(TraceRecord) == 23, "a trace record is 23 bytes");
static_assert(offsetof(TraceRecord, MSGTYPE) == 4, "MSGTYPE at 4");
static_assert(offsetof(TraceRecord, length) == 5, "length at 5");
static_assert(offsetof(TraceRecord, data) == 6, "data at 6");
static_assert(offsetof(TraceRecord, receivingNet) == 14, "receiving net at 14");
static_assert(offsetof(TraceRecord, millis) == 15, "time stamp at 15");
static_assert(offsetof(TraceRecord, millisOverflow) == 19, "millisecond overflow at 19");
static_assert(offsetof(TraceRecord, micros) == 21, "microseconds at 21");

// The record's time in microseconds.
inline uint64_t TraceRecordTime(const TraceRecord &record)
{
    uint64_t millis = record.millis + (static_cast<uint64_t>(record.millisOverflow) << 32);
    return millis * 1000 + record.micros;
}
