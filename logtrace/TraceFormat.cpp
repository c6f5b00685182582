#include "logtrace/TraceFormat.h"

#include <algorithm>
#include <cstring>

#include "driverclient/DriverRecordConversion.h"
#include "base/Tarnivella.h"
#include "base/WideFormat.h"

namespace {

const wchar_t kSeparator[] =
    L";-------------------------------------------------------------------------------";

const uint8_t *Bytes(const DriverRecord &record)
{
    return reinterpret_cast<const uint8_t *>(&record);
}

std::wstring StartTimeLine(const wchar_t *format, const TraceStartTime &t)
{
    return FormatWide(format, t.day, t.month, t.year, t.hour, t.minute, t.second, t.millisecond,
                      t.hundredMicros);
}

double OffsetMillis(uint64_t time, uint64_t startTime)
{
    return static_cast<double>(time - startTime) / 1000.0;
}

const char kHex[] = "0123456789ABCDEF";

// Lines are formed column by column, without the formatter: frames are
// most lines of a trace, and the formatter's conversions would cost a
// quarter of what the worker spends on a line, its file write included.
// Each helper gives the text of the printf conversion it names. Version
// 1.1's offset keeps the formatter, whose rounding of a half in its one
// decimal is the platform's; so do the rare status and error lines.

// `length` characters in `width` columns, right-aligned unless `left`.
void AppendAligned(std::string &line, const char *text, size_t length, int width, bool left = false)
{
    const size_t pad = width > 0 && static_cast<size_t>(width) > length ? static_cast<size_t>(width) - length : 0;
    if (!left)
        line.append(pad, ' ');
    line.append(text, length);
    if (left)
        line.append(pad, ' ');
}

// Digits of `value` in base `base`, at least `digits` of them, written
// backwards from `end`; where they begin.
char *Digits(char *end, uint64_t value, unsigned base, int digits = 1)
{
    char *p = end;
    do {
        *--p = kHex[value % base];
        value /= base;
    } while (value != 0 || end - p < digits);
    return p;
}

// "%-*s".
void AppendText(std::string &line, const char *text, int width)
{
    AppendAligned(line, text, std::strlen(text), width, true);
}

// "%*.*X".
void AppendHex(std::string &line, uint32_t value, int digits, int width)
{
    char buffer[16];
    char *end = buffer + sizeof(buffer);
    const char *begin = Digits(end, value, 16, digits);
    AppendAligned(line, begin, static_cast<size_t>(end - begin), width);
}

// "%*d", or "%-*u" with `left`.
void AppendDecimal(std::string &line, int64_t value, int width, bool left = false)
{
    char buffer[24];
    char *end = buffer + sizeof(buffer);
    char *begin = Digits(end, value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value), 10);
    if (value < 0)
        *--begin = '-';
    AppendAligned(line, begin, static_cast<size_t>(end - begin), width, left);
}

// "%13.3f" of OffsetMillis. Below 10^15 microseconds the double lies so
// close to micros / 1000 that its three decimals are those of the exact
// quotient, which integer arithmetic gives; beyond, the formatter does.
void AppendOffset(std::string &line, uint64_t micros)
{
    if (micros >= 1000000000000000ull) {
        AppendNarrowFormat(line, "%13.3f", static_cast<double>(micros) / 1000.0);
        return;
    }
    char buffer[24];
    char *end = buffer + sizeof(buffer);
    char *begin = Digits(end, micros % 1000, 10, 3);
    *--begin = '.';
    begin = Digits(begin, micros / 1000, 10);
    AppendAligned(line, begin, static_cast<size_t>(end - begin), 13);
}

// "%7d %13.3f XX %8s Rx %2s" with empty texts: the head of a version 2.0
// status, error or event line, whose kind is `kind`. These rare lines keep
// the formatter.
void AppendEventHeadV2(std::string &line, uint32_t &lineCounter, double offset, const char *kind)
{
    AppendNarrowFormat(line, "%7d %13.3f %s %8s Rx %2s", static_cast<int>(++lineCounter), offset, kind, "", "");
}

// "%7d %13.3f ", the head of a version 2.0 line.
void AppendHeadV2(std::string &line, uint32_t lineCounter, uint64_t micros)
{
    AppendDecimal(line, static_cast<int>(lineCounter), 7);
    line += ' ';
    AppendOffset(line, micros);
    line += ' ';
}

}  // namespace

double OleAutomationDate(int year, int month, int day, int hour, int minute, int second)
{
    // Days since 1 March of year 0 of the proleptic Gregorian calendar.
    auto daysFromCivil = [](int y, int m, int d) {
        y -= m <= 2;
        const int era = (y >= 0 ? y : y - 399) / 400;
        const int yearOfEra = y - era * 400;
        const int dayOfYear = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
        const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
        return era * 146097 + dayOfEra;
    };
    double date = daysFromCivil(year, month, day) - daysFromCivil(1899, 12, 30);
    const double sign = date < 0 ? -1.0 : 1.0;
    date += hour / 24.0 * sign;
    date += minute / 1440.0 * sign;
    date += second / 86400.0 * sign;
    return date;
}

std::vector<std::wstring> TraceHeaderV1(const TraceHeaderFields &f)
{
    return {
        L";$FILEVERSION=1.1",
        FormatWide(L";$STARTTIME=%.10f", f.start.oleDate),
        L";",
        FormatWide(L";   %s", f.path.c_str()),
        L";",
        StartTimeLine(L";   Start time: %.2d/%.2d/%.4d %.2d:%.2d:%.2d.%.3d.%.1d", f.start),
        FormatWide(L";   ZEKO-Channel: %s", f.channelName.c_str()),
        FormatWide(L";   Driver version: %s", f.driverVersion.c_str()),
        L";   Generated by Tarnivelle API, version " + f.fileVersion,
        L";",
        L";   Message Number",
        L";   |         Time Offset (ms)",
        L";   |         |        Type",
        L";   |         |        |        ID (hex)",
        L";   |         |        |        |     Data Length Code",
        L";   |         |        |        |     |   Data Bytes (hex) ...",
        L";   |         |        |        |     |   |",
        L";---+--   ----+----  --+--  ----+---  +  -+ -- -- -- -- -- -- --",
    };
}

std::vector<std::wstring> TraceHeaderV2(const TraceHeaderFields &f)
{
    return {
        L";$FILEVERSION=2.0",
        FormatWide(L";$STARTTIME=%.10f", f.start.oleDate),
        FormatWide(L";$COLUMNS=%s", f.lengthColumn ? L"N,O,T,I,d,l,D" : L"N,O,T,I,d,L,D"),
        L";",
        FormatWide(L";   %s", f.path.c_str()),
        StartTimeLine(L";   Start time: %.2d.%.2d.%.4d %.2d:%.2d:%.2d.%.3d.%.1d", f.start),
        FormatWide(L";   Driver version: %s", f.driverVersion.c_str()),
        L";   Generated by Tarnivelle API, version " + f.fileVersion,
        kSeparator,
        L";   Connection                 Bit rate",
        FormatWide(L";   %-26s %s", f.channelName.c_str(), f.bitRateText.c_str()),
        kSeparator,
        L"; Glossary:",
        L";   Direction of Message:",
        L";     Rx: The frame was received",
        L";     Tx: The frame was transmitted",
        L";",
        L";   Type of message:",
        L";     DT: CAN or J1939 data frame",
        L";     FD: CAN FD data frame",
        L";     FB: CAN FD data frame with BRS bit set (Bit Rate Switch)",
        L";     FE: CAN FD data frame with ESI bit set (Error State Indicator)",
        L";     BI: CAN FD data frame with both BRS and ESI bits set",
        L";     RR: Remote Request Frame",
        L";     ST: Hardware Status change",
        L";     ER: Error Frame",
        L";     EV: Event. User-defined text, begins directly after 2-digit type indicator",
        kSeparator,
        L";   Message   Time    Type ID     Rx/Tx",
        f.lengthColumn ? L";   Number    Offset  |    [hex]  |  Data Length"
                       : L";   Number    Offset  |    [hex]  |  Data Length Code",
        L";   |         [ms]    |    |      |  |  Data [hex] ...",
        L";   |         |       |    |      |  |  |",
        L";---+-- ------+------ +- --+----- +- +- +- -- -- -- -- -- -- --",
    };
}

void AppendDataBytes(std::string &line, const uint8_t *bytes, int count)
{
    if (count <= 0)
        return;
    const size_t at = line.size();
    line.resize(at + static_cast<size_t>(count) * 3);
    char *text = &line[at];
    for (int i = 0; i < count; ++i) {
        *text++ = ' ';
        *text++ = kHex[bytes[i] >> 4];
        *text++ = kHex[bytes[i] & 0x0F];
    }
}

void AppendIdText(std::string &line, const DriverRecord &record)
{
    if (record.flags & ZEKO_RECFLAG_EXTENDED) {
        AppendHex(line, record.id, 8, 0);
    } else {
        line += "    ";
        AppendHex(line, record.id, 4, 0);
    }
}

const char *DirectionText(const DriverRecord &record)
{
    return record.flags & ZEKO_RECFLAG_ECHO ? "Tx" : "Rx";
}

const char *FdFrameTypeText(const DriverRecord &record)
{
    bool brs = record.flags & ZEKO_RECFLAG_BRS;
    bool esi = record.flags & ZEKO_RECFLAG_ESI;
    return brs && esi ? "BI" : brs ? "FB" : esi ? "FE" : "FD";
}

const char *MsgTypeText(const TraceRecord &record)
{
    if (record.MSGTYPE & ZEKO_MSGTYPE_ECHO)
        return "Tx";
    if (record.MSGTYPE & ZEKO_MSGTYPE_STATUS)
        return "Warng";
    if (record.MSGTYPE & ZEKO_MSGTYPE_ERRFRAME)
        return "Error";
    return "Rx";
}

void FormatRecordV1(const TraceRecord &record, uint64_t startTime, uint32_t &lineCounter, std::string &line)
{
    line.clear();
    uint64_t time = TraceRecordTime(record);
    if (time < startTime)
        return;
    ++lineCounter;

    const uint8_t type = record.MSGTYPE;
    const bool echo = type & ZEKO_MSGTYPE_ECHO;
    const bool status = (type & ZEKO_MSGTYPE_STATUS) && !echo;
    const bool error = (type & ZEKO_MSGTYPE_ERRFRAME) && !echo;

    // "%6d)   %9.1f  %-5s  %8.8X  %d " for a 29-bit identifier, with
    // "%8.4X" for an 11-bit one.
    AppendDecimal(line, static_cast<int>(lineCounter), 6);
    line += ")   ";
    AppendNarrowFormat(line, "%9.1f", OffsetMillis(time, startTime));
    line += "  ";
    AppendText(line, MsgTypeText(record), 5);
    line += "  ";
    AppendHex(line, status ? 0xFFFFFFFFu : record.ID, type & ZEKO_MSGTYPE_EXTENDED ? 8 : 4, 8);
    line += "  ";
    AppendDecimal(line, record.length, 0);
    line += ' ';
    if (type & ZEKO_MSGTYPE_RTR) {
        line += " RTR";
    } else if (status) {
        AppendDataBytes(line, record.data, 4);
        const uint8_t bus = record.data[3];
        if (bus & 0x10)
            line += "  BUSOFF";
        else if (bus & 0x08)
            line += "  BUSHEAVY";
        else if (bus & 0x04)
            line += "  BUSLIGHT";
    } else if (error) {
        AppendDataBytes(line, record.data, 4);
    } else {
        AppendDataBytes(line, record.data, std::min<int>(record.length, 8));
    }
}

void FormatRecordV2(const DriverRecord &record, uint64_t startTime, bool lengthColumn, uint32_t &lineCounter,
                    std::string &line)
{
    line.clear();
    const uint16_t kind = record.kind;
    const uint64_t time = record.time;
    if (!(kind & 0x1000) || time < startTime)
        return;

    const uint8_t *bytes = Bytes(record);
    const double offset = OffsetMillis(time, startTime);
    const uint8_t classicLength = std::min<uint8_t>(record.dlc, 8);
    switch (kind) {
    case ZEKO_RECORD_DATA:
    case ZEKO_RECORD_REMOTE: {
        // "%7d %13.3f DT %s %2s %-2u" (RR for a remote frame) with the
        // identifier and direction texts.
        const bool data = kind == ZEKO_RECORD_DATA;
        AppendHeadV2(line, ++lineCounter, time - startTime);
        line += data ? "DT " : "RR ";
        AppendIdText(line, record);
        line += ' ';
        line += DirectionText(record);
        line += ' ';
        AppendDecimal(line, lengthColumn ? classicLength : record.dlc, 2, true);
        if (data)
            AppendDataBytes(line, record.data, classicLength);
        return;
    }
    case ZEKO_RECORD_FD: {
        // "%7d %13.3f %2s %s %2s %-2u" with the CAN FD type, identifier and
        // direction texts.
        const uint32_t fdLength = FdDataLength(record.dlc);
        AppendHeadV2(line, ++lineCounter, time - startTime);
        line += FdFrameTypeText(record);
        line += ' ';
        AppendIdText(line, record);
        line += ' ';
        line += DirectionText(record);
        line += ' ';
        AppendDecimal(line, lengthColumn ? fdLength : record.dlc, 2, true);
        AppendDataBytes(line, record.data, static_cast<int>(fdLength));
        return;
    }
    case ZEKO_RECORD_STATUS: {
        const uint32_t value = RecordStatusValue(record);
        const uint8_t msbFirst[4] = {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                                     static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
        AppendEventHeadV2(line, lineCounter, offset, "ST");
        AppendDataBytes(line, msbFirst, 4);
        return;
    }
    case ZEKO_RECORD_ERROR:
        AppendEventHeadV2(line, lineCounter, offset, "ER");
        AppendDataBytes(line, bytes + 22, 5);
        return;
    case ZEKO_RECORD_EVENT:
        AppendEventHeadV2(line, lineCounter, offset, "EC");
        line += " 01 00";
        AppendDataBytes(line, bytes + 22, 2);
        return;
    default:
        return;
    }
}
