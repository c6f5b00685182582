// TraceGoldenRecords.h - the record sequences behind the golden trace files
// (trace_v11.trc, trace_v20.trc, trace_v20_length.trc), shared by the
// formatter tests and the end-to-end run of the writer. Every status in
// them differs from the one before, so that queueing drops none. No time
// offset ends in exactly .25 or .75 ms: such ties round differently in the
// Windows and the native formatters.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "driverclient/ZekoWire.h"
#include "logtrace/TraceFormat.h"
#include "logtrace/TraceRecord.h"

namespace golden {

inline TraceRecord Classic(uint8_t msgType, uint32_t id, uint8_t length,
                           std::initializer_list<uint8_t> data, uint8_t net, uint64_t micros,
                           uint16_t overflow = 0)
{
    TraceRecord r{};
    r.ID = id;
    r.MSGTYPE = msgType;
    r.length = length;
    size_t i = 0;
    for (uint8_t b : data)
        r.data[i++] = b;
    r.receivingNet = net;
    r.millis = static_cast<uint32_t>(micros / 1000);
    r.micros = static_cast<uint16_t>(micros % 1000);
    r.millisOverflow = overflow;
    return r;
}

// A driver record; `payload` is written from offset 22 (flags, identifier,
// DLC, data) for the kinds that keep something else there.
inline DriverRecord Driver(uint16_t kind, uint64_t micros, uint16_t flags, uint32_t id,
                               uint8_t dlc, uint8_t firstData = 0)
{
    DriverRecord r;
    std::memset(&r, 0, sizeof(r));
    r.size = 93;
    r.kind = kind;
    r.time = micros;
    r.net = 1;
    r.flags = flags;
    r.id = id;
    r.dlc = dlc;
    for (size_t i = 0; i < sizeof(r.data); ++i)
        r.data[i] = static_cast<uint8_t>(firstData + i);
    return r;
}

inline DriverRecord DriverPayload(uint16_t kind, uint64_t micros,
                                      std::initializer_list<uint8_t> payload)
{
    DriverRecord r = Driver(kind, micros, 0, 0, 0);
    uint8_t *at = reinterpret_cast<uint8_t *>(&r) + 22;
    for (uint8_t b : payload)
        *at++ = b;
    return r;
}

constexpr uint64_t kClassicStart = 5000000;

// In queue order; the first one is the start of the file.
inline std::vector<TraceRecord> ClassicRecords()
{
    constexpr uint64_t t = kClassicStart;
    return {
        Classic(0x00, 0x123, 2, {0x11, 0x22}, 1, t),                              // data
        Classic(0x01, 0x007, 8, {1, 2, 3, 4, 5, 6, 7, 8}, 1, t + 1234),           // remote
        Classic(0x02, 0x1ABCDEF, 8, {1, 2, 3, 4, 5, 6, 7, 8}, 1, t + 2468),       // 29 bit
        Classic(0x80, 0x000, 4, {0x00, 0x00, 0x00, 0x1C}, 1, t + 10001),          // bus off
        Classic(0x40, 0x000, 0, {0x01, 0x02, 0x03, 0x04}, 1, t + 10100),          // error frame
        Classic(0x20, 0x321, 3, {0xAA, 0xBB, 0xCC}, 0, t + 20000),                // echo
        Classic(0xA0, 0x055, 2, {0xDE, 0xAD, 0x00, 0x1C}, 0, t + 20500),          // echo of a status
        Classic(0x00, 0x124, 1, {0x99}, 1, t - 1),                                // before the start
        Classic(0x00, 0x100, 12, {1, 2, 3, 4, 5, 6, 7, 8}, 1, t + 30000),         // length 12
        Classic(0x00, 0x200, 0, {}, 1, t + 31000),                                // length 0
        Classic(0x80, 0x000, 4, {0x00, 0x00, 0x00, 0x08}, 1, t + 40000),          // bus heavy
        Classic(0x80, 0x000, 4, {0x00, 0x00, 0x00, 0x04}, 1, t + 40100),          // bus light
        Classic(0x80, 0x000, 4, {0x00, 0x00, 0x00, 0x01}, 1, t + 40200),          // no word
        Classic(0x03, 0x18FF0001, 0, {}, 1, t + 123456789),                       // 29-bit remote
        Classic(0x00, 0x7FF, 8, {0xFF, 0xFE, 0xFD, 0xFC, 0xFB, 0xFA, 0xF9, 0xF8}, 1, t, 1),  // overflow
    };
}

constexpr uint64_t kFdStart = 7000000;

inline std::vector<DriverRecord> FdRecords()
{
    constexpr uint64_t t = kFdStart;
    return {
        Driver(0x0002, t - 500, 0, 0x111, 2),                                   // no bit 0x1000
        Driver(ZEKO_RECORD_DATA, t, 0, 0x123, 2, 0x11),
        Driver(ZEKO_RECORD_DATA, t + 1500, 0, 0x007, 12, 0x01),                  // DLC 12
        Driver(ZEKO_RECORD_REMOTE, t + 2000, 0, 0x456, 4),
        Driver(ZEKO_RECORD_FD, t + 2001, ZEKO_RECFLAG_BRS | ZEKO_RECFLAG_EXTENDED, 0x1FFFFFFF, 9, 0xA0),
        Driver(ZEKO_RECORD_FD, t + 3000, ZEKO_RECFLAG_ESI, 0x0AB, 15, 0x00),
        Driver(ZEKO_RECORD_FD, t + 3999, ZEKO_RECFLAG_BRS | ZEKO_RECFLAG_ESI, 0x0CD, 13, 0x40),
        Driver(ZEKO_RECORD_FD, t + 4000, 0, 0x0EF, 8, 0x80),
        Driver(ZEKO_RECORD_FD, t + 5000, ZEKO_RECFLAG_ECHO | ZEKO_RECFLAG_EXTENDED, 0x00012345, 10, 0xC0),
        DriverPayload(ZEKO_RECORD_STATUS, t + 6000, {0x10, 0x00, 0x00, 0x00}),  // status 0x10
        DriverPayload(ZEKO_RECORD_ERROR, t + 6100, {0x01, 0x02, 0x03, 0x04, 0x05}),
        DriverPayload(ZEKO_RECORD_EVENT, t + 6200, {0x0A, 0x0B}),
        Driver(0x1001, t + 6300, 0, 0x001, 0),                                  // no line
        Driver(0x1104, t + 6400, 0, 0x001, 0),                                  // no line
        Driver(0x0003, t + 6500, 0, 0x001, 0),                                  // no bit 0x1000
        Driver(ZEKO_RECORD_DATA, t - 1, 0, 0x124, 1),                           // before the start
        Driver(ZEKO_RECORD_DATA, t + 7000, ZEKO_RECFLAG_ECHO, 0x7, 0),          // DLC 0, echo
        Driver(ZEKO_RECORD_FD, t + 8000, 0, 0x3FF, 20, 0x10),                   // DLC above 15
        DriverPayload(ZEKO_RECORD_STATUS, t + 9000, {0x04, 0x00, 0x02, 0x00}),  // status 0x20004
        Driver(ZEKO_RECORD_REMOTE, t + 123456789, ZEKO_RECFLAG_EXTENDED, 0x1ABCDEF, 15),
    };
}

// The fixed header values of the golden files.
inline TraceHeaderFields GoldenHeader(bool canFd, bool lengthColumn)
{
    TraceHeaderFields f;
    f.path = L"C:\\Traces\\ZEKO_USBBUS1_1.trc";
    f.start.year = 2024;
    f.start.month = 3;
    f.start.day = 9;
    f.start.hour = 14;
    f.start.minute = 5;
    f.start.second = 7;
    f.start.millisecond = 123;
    f.start.hundredMicros = 4;
    f.start.oleDate = 45360.586886574074;
    f.channelName = L"ZEKO_USBBUS1";
    f.driverVersion = L"zeko_usb 4.3.1.205 - simulated";
    f.fileVersion = L"1.0.0.0";
    if (canFd)
        f.bitRateText = L"f_clock_mhz=80,nom_brp=2,nom_tseg1=63,nom_tseg2=16,nom_sjw=16,"
                        L"data_brp=2,data_tseg1=15,data_tseg2=4,data_sjw=4";
    f.lengthColumn = lengthColumn;
    return f;
}

}  // namespace golden
