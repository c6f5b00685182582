// TraceFormat.h - the lines of the trace files: the headers of versions 1.1
// (classic channels, from TraceRecords) and 2.0 (CAN FD channels, from
// driver records) and one line per record. Free of Windows calls: the
// writer hands in every value that a line shows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "driverclient/ZekoWire.h"
#include "logtrace/TraceRecord.h"

// The local moment at which a file's header is written.
struct TraceStartTime {
    uint16_t year = 0, month = 0, day = 0;
    uint16_t hour = 0, minute = 0, second = 0, millisecond = 0;
    uint16_t hundredMicros = 0;  // the digit below the milliseconds
    double oleDate = 0;          // OleAutomationDate of the same moment
};

// The OLE automation date of a calendar time, without milliseconds: days
// since 30 December 1899, 00:00, the time of day as the fraction (added to
// the day's magnitude before that date). Summed as the platform's
// conversion sums it, to the last bit.
double OleAutomationDate(int year, int month, int day, int hour, int minute, int second);

// Everything a header shows.
struct TraceHeaderFields {
    std::wstring path;           // the trace file
    TraceStartTime start;
    std::wstring channelName;
    std::wstring driverVersion;  // the one-line driver version text
    std::wstring fileVersion;    // of Tarnivella.dll; may be empty
    std::wstring bitRateText;    // version 2.0 only
    bool lengthColumn = false;   // version 2.0 only
};

std::vector<std::wstring> TraceHeaderV1(const TraceHeaderFields &fields);
std::vector<std::wstring> TraceHeaderV2(const TraceHeaderFields &fields);

// Record lines, without line feed, formed in `line`, which is emptied
// first and keeps its storage: a worker that keeps one string allocates
// nothing per line. They hold ASCII only and are formed as the bytes of the
// file. `line` stays empty when the record gives no line; otherwise
// lineCounter is advanced first and the line shows it. Times are shown
// relative to startTime (microseconds).
void FormatRecordV1(const TraceRecord &record, uint64_t startTime, uint32_t &lineCounter, std::string &line);
void FormatRecordV2(const DriverRecord &record, uint64_t startTime, bool lengthColumn, uint32_t &lineCounter,
                    std::string &line);
// Room for every record line: 64 data bytes of version 2.0 take 192
// characters, the widest columns before them fewer than 60.
constexpr size_t kLongestRecordLine = 256;

// " %.2X" for each byte, appended; nothing for a count of 0 or less.
void AppendDataBytes(std::string &line, const uint8_t *bytes, int count);
// Version 2.0 columns of a frame record. The identifier, "%.8X" of a 29-bit
// one, else "    %.4X", is appended to a line.
void AppendIdText(std::string &line, const DriverRecord &record);
const char *DirectionText(const DriverRecord &record);
const char *FdFrameTypeText(const DriverRecord &record);
// Version 1.1 type column.
const char *MsgTypeText(const TraceRecord &record);
