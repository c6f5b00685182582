// The trace file formats against the golden files, and the pieces that the
// golden files cannot show on their own.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "base/WideFormat.h"
#include "base/OneByteText.h"
#include "logtrace/RecordRing.h"
#include "logtrace/TraceFormat.h"
#include "tests/golden/TraceGoldenRecords.h"
#include "tests/golden/TraceLines.h"

namespace {

std::vector<std::wstring> GoldenLines(const char *name)
{
    std::ifstream in(std::string(TARNI_GOLDEN_DIR) + "/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    bool complete = false;
    std::vector<std::wstring> lines = SplitTraceLines(bytes, &complete);
    EXPECT_TRUE(complete) << name << ": last line without CR LF";
    return lines;
}

// Record lines are ASCII, formed as bytes.
std::wstring Wide(const std::string &line) { return std::wstring(line.begin(), line.end()); }

void ExpectLines(const std::vector<std::wstring> &actual, const std::vector<std::wstring> &golden)
{
    ASSERT_EQ(actual.size(), golden.size());
    for (size_t i = 0; i < golden.size(); ++i)
        EXPECT_EQ(actual[i], golden[i]) << "line " << i + 1;
}

struct GoldenCase {
    const char *file;
    bool canFd;
    bool lengthColumn;
};

const GoldenCase kGoldenCases[] = {
    {"trace_v11.trc", false, false},
    {"trace_v11.trc", false, true},  // the length column has no effect on version 1.1
    {"trace_v20.trc", true, false},
    {"trace_v20_length.trc", true, true},
};

TEST(TraceGolden, HeaderAndLinesMatchLineForLine)
{
    for (const GoldenCase &c : kGoldenCases) {
        SCOPED_TRACE(c.file);
        TraceHeaderFields header = golden::GoldenHeader(c.canFd, c.lengthColumn);
        std::vector<std::wstring> lines = c.canFd ? TraceHeaderV2(header) : TraceHeaderV1(header);
        EXPECT_EQ(lines.size(), c.canFd ? 33u : 18u);
        uint32_t counter = 0;
        std::string line = "left from before";
        if (c.canFd) {
            for (const DriverRecord &r : golden::FdRecords()) {
                FormatRecordV2(r, golden::kFdStart, c.lengthColumn, counter, line);
                if (!line.empty())
                    lines.push_back(Wide(line));
            }
        } else {
            for (const TraceRecord &r : golden::ClassicRecords()) {
                FormatRecordV1(r, golden::kClassicStart, counter, line);
                if (!line.empty())
                    lines.push_back(Wide(line));
            }
        }
        ExpectLines(lines, GoldenLines(c.file));
    }
}

// Records without a line leave the counter where it was.
TEST(TraceFormat, CounterAdvancesOnlyForLines)
{
    const struct {
        DriverRecord record;
        uint32_t counterAfter;
    } cases[] = {
        {golden::Driver(ZEKO_RECORD_DATA, 100, 0, 1, 0), 1},
        {golden::Driver(ZEKO_RECORD_DATA, 99, 0, 1, 0), 0},   // before the start
        {golden::Driver(0x1001, 100, 0, 1, 0), 0},
        {golden::Driver(0x1104, 100, 0, 1, 0), 0},
        {golden::Driver(0x0002, 100, 0, 1, 0), 0},            // no bit 0x1000
        {golden::Driver(0x2002, 100, 0, 1, 0), 0},            // bit 0x1000 is not all
    };
    for (const auto &c : cases) {
        uint32_t counter = 0;
        std::string line = "left from before";
        FormatRecordV2(c.record, 100, false, counter, line);
        EXPECT_EQ(counter, c.counterAfter) << std::hex << c.record.kind;
        EXPECT_EQ(line.empty(), c.counterAfter == 0) << std::hex << c.record.kind;
    }
    uint32_t counter = 41;
    std::string line = "left from before";
    FormatRecordV1(golden::Classic(0, 1, 0, {}, 1, 99), 100, counter, line);
    EXPECT_EQ(line, "");
    EXPECT_EQ(counter, 41u);
    FormatRecordV1(golden::Classic(0, 1, 0, {}, 1, 100), 100, counter, line);
    EXPECT_EQ(line.substr(0, 7), "    42)");
}

// The number and offset columns of version 2.0, formed without the
// formatter, give the formatter's text: the offset's three decimals for
// every magnitude, the number as a signed value past 2^31 lines.
TEST(TraceFormat, NumberAndOffsetColumns)
{
    std::vector<uint64_t> offsets = {0, 1, 999, 1000, 1001, 123456789, 9999999999999ull, 10000000000000ull,
                                     999999999999999ull, 1000000000000000ull, 1ull << 53, (1ull << 53) + 1,
                                     0xFFFFFFFFFFFFFFFFull};
    for (uint64_t n = 1, x = 88172645463325252ull; n < 20000; ++n) {
        x ^= x << 13, x ^= x >> 7, x ^= x << 17;
        offsets.push_back(x >> (n % 64));
    }
    for (uint64_t offset : offsets) {
        uint32_t counter = 41;
        std::string line;
        FormatRecordV2(golden::Driver(ZEKO_RECORD_DATA, offset, 0, 1, 0), 0, false, counter, line);
        std::string expected;
        AppendNarrowFormat(expected, "%7d %13.3f ", 42, static_cast<double>(offset) / 1000.0);
        ASSERT_EQ(line.substr(0, expected.size()), expected) << offset;
    }
    const struct {
        uint32_t counterBefore;
        const char *number;
    } numbers[] = {{0, "      1"}, {9999998, "9999999"}, {9999999, "10000000"}, {0x7FFFFFFF, "-2147483648"},
                   {0xFFFFFFFE, "     -1"}};
    for (const auto &n : numbers) {
        uint32_t counter = n.counterBefore;
        std::string line;
        FormatRecordV2(golden::Driver(ZEKO_RECORD_FD, 0, 0, 1, 0), 0, false, counter, line);
        EXPECT_EQ(line.substr(0, line.find(' ', 7)), std::string(n.number)) << n.counterBefore;
    }
}

TEST(TraceFormat, OleAutomationDates)
{
    const struct {
        int year, month, day, hour, minute, second;
        double date;
    } cases[] = {
        {1899, 12, 30, 0, 0, 0, 0.0},
        {1900, 1, 1, 0, 0, 0, 2.0},
        {2000, 1, 1, 12, 0, 0, 36526.5},
        {2000, 2, 29, 18, 0, 0, 36585.75},  // a leap day
        {1899, 12, 29, 6, 0, 0, -1.25},     // before the epoch the time counts away from it
        {1601, 1, 1, 0, 0, 0, -109205.0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(OleAutomationDate(c.year, c.month, c.day, c.hour, c.minute, c.second), c.date) << c.year;
    EXPECT_EQ(FormatWide(L"%.10f", OleAutomationDate(2024, 3, 9, 14, 5, 7)), L"45360.5868865741");
}

TEST(TraceFormat, DataBytes)
{
    const uint8_t bytes[] = {0x00, 0x0A, 0xF0, 0xFF};
    for (int count : {4, 0, -3}) {
        std::string line = "=";
        AppendDataBytes(line, bytes, count);
        EXPECT_EQ(line, count == 4 ? "= 00 0A F0 FF" : "=") << count;
    }
}

// The type, identifier and direction columns of a CAN FD frame's line.
TEST(TraceFormat, ColumnTexts)
{
    const struct {
        uint16_t flags;
        uint32_t id;
        const char *columns;
    } cases[] = {
        {0x0000, 0x7, "FD     0007 Rx"},
        {0x0001, 0x7, "FD 00000007 Rx"},
        {0x0002, 0x12345, "FD     12345 Tx"},  // eight columns fill only 11-bit values
        {0x0010, 0x7FF, "FB     07FF Rx"},
        {0x0020, 0x7FF, "FE     07FF Rx"},
        {0x0033, 0x1FFFFFFF, "BI 1FFFFFFF Tx"},
        {0x0004, 0x1, "FD     0001 Rx"},      // the second echo bit is not an echo here
    };
    for (const auto &c : cases) {
        uint32_t counter = 0;
        std::string line;
        FormatRecordV2(golden::Driver(ZEKO_RECORD_FD, 0, c.flags, c.id, 0), 0, false, counter, line);
        EXPECT_EQ(line.substr(22, std::string(c.columns).size()), c.columns) << std::hex << c.flags;
    }
    const struct {
        uint8_t msgType;
        const char *text;
    } types[] = {
        {0x00, "Rx"}, {0x20, "Tx"}, {0x80, "Warng"}, {0xA0, "Tx"},
        {0x40, "Error"}, {0xC0, "Warng"}, {0x60, "Tx"}, {0x03, "Rx"},
    };
    for (const auto &t : types)
        EXPECT_STREQ(MsgTypeText(golden::Classic(t.msgType, 0, 0, {}, 1, 0)), t.text) << std::hex << +t.msgType;
}

TEST(OneByteText, BytesOfEachCharacter)
{
    const struct {
        std::wstring text;
        std::string bytes;
        bool whole;
    } cases[] = {
        {L"", "", true},
        {L"abc", "abc", true},
        {L"a\nb\n", "a\r\nb\r\n", true},
        {L"\u00e4\u00ff\x01", "\xe4\xff\x01", true},
        {L"x\u0101y\n", "x", false},  // no byte form: the rest is lost
        {L"\r\n", "\r\r\n", true},    // only the line feed gains a carriage return
    };
    for (const auto &c : cases) {
        std::string bytes = "=";
        EXPECT_EQ(AppendOneByteText(c.text, bytes), c.whole);
        EXPECT_EQ(bytes, "=" + c.bytes);
    }
}

TEST(RecordRing, KeepsOrderAcrossWrapAndGrowth)
{
    RecordRing<uint32_t> ring;
    uint32_t next = 0, expected = 0, value = 0;
    // Wrap the first ring several times, then grow it while wrapped.
    for (int round = 0; round < 10; ++round) {
        for (int i = 0; i < 40; ++i)
            ring.PushBack(next++);
        for (int i = 0; i < 30; ++i) {
            ASSERT_TRUE(ring.PopFront(value));
            EXPECT_EQ(value, expected++);
        }
    }
    EXPECT_EQ(ring.size(), 100u);
    EXPECT_GT(ring.capacity(), 64u);  // it grew while wrapped
    while (ring.PopFront(value))
        EXPECT_EQ(value, expected++);
    EXPECT_EQ(expected, next);
    EXPECT_TRUE(ring.empty());
    EXPECT_FALSE(ring.PopFront(value));
}

// A record keeps its sequence number through wraps and growths: the end of
// a process finds the records that the worker had not done with by them.
TEST(RecordRing, FindsRecordsByTheirSequenceNumbers)
{
    RecordRing<uint32_t> ring;
    uint32_t value = 0;
    for (uint32_t n = 0; n < 50; ++n)
        ring.PushBack(n);
    for (int i = 0; i < 40; ++i)
        ring.DropFront();
    for (uint32_t n = 50; n < 300; ++n)  // wrapped, then grown twice
        ring.PushBack(n);
    EXPECT_EQ(ring.frontSequence(), 40u);
    EXPECT_EQ(ring.endSequence(), 300u);
    for (uint64_t s = ring.frontSequence(); s < ring.endSequence(); ++s) {
        ASSERT_TRUE(ring.At(s, value));
        EXPECT_EQ(value, s);
    }
    EXPECT_FALSE(ring.At(39, value));  // gone
    EXPECT_FALSE(ring.At(300, value));  // not yet pushed
    ASSERT_TRUE(ring.Front(value));
    EXPECT_EQ(value, 40u);
    EXPECT_EQ(ring.frontSequence(), 40u);  // a look takes nothing
}

}  // namespace
