// The CAN FD message of the API and the driver's extended record, both ways.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <vector>

#include "driverclient/DriverRecordConversion.h"
#include "tests/golden/FdTestData.h"

namespace {

// A record filled with a pattern from offset 29 on, so that a message shows
// which bytes it took.
DriverRecord Record(uint16_t kind, uint16_t flags, uint32_t id, uint8_t dlc)
{
    DriverRecord r;
    std::memset(&r, 0, sizeof(r));
    r.kind = kind;
    r.time = 0x1122334455667788ull;
    r.flags = flags;
    r.id = id;
    r.dlc = dlc;
    for (size_t i = 0; i < sizeof(r.data); ++i)
        r.data[i] = static_cast<uint8_t>(0x40 + i);
    return r;
}

size_t CountNonZero(const uint8_t *bytes, size_t from, size_t to)
{
    size_t n = 0;
    for (size_t i = from; i < to; ++i)
        n += bytes[i] != 0;
    return n;
}

struct WriteCase {
    uint8_t type;
    uint8_t dlc;
    uint16_t kind;
    uint16_t size;
    uint16_t flags;
    size_t dataBytes;
};

const WriteCase kWriteCases[] = {
    {0x00, 3, 0x1002, 37, 0x0000, 3},
    {0x00, 15, 0x1002, 37, 0x0000, 8},  // classic data: at most 8 bytes
    {0x01, 8, 0x1003, 29, 0x0000, 0},   // remote: no data
    {0x03, 8, 0x1003, 29, 0x0001, 0},
    {0x04, 8, 0x1004, 93, 0x0000, 8},
    {0x05, 9, 0x1004, 93, 0x0000, 12},  // CAN FD wins over remote
    {0x0C, 12, 0x1004, 93, 0x0010, 24},
    {0x14, 13, 0x1004, 93, 0x0020, 32},
    {0x1E, 15, 0x1004, 93, 0x0031, 64},
    {0x04, 0xF9, 0x1004, 93, 0x0000, 16},  // above 15: the three low bits
    {0xE0, 2, 0x1002, 37, 0x0000, 2},      // echo, error and status bits dropped
    {0x08, 9, 0x1002, 37, 0x0010, 8},      // bit-rate switch without CAN FD
};

TEST(DriverRecordConversion, WriteRecordByMessageType)
{
    for (const WriteCase &c : kWriteCases) {
        DriverRecord r;
        std::memset(&r, 0xEE, sizeof(r));
        BuildDriverRecord(PatternedMessageFD(0x1ABCDE, c.type, c.dlc, 0x80), r);
        SCOPED_TRACE(testing::Message() << "type 0x" << std::hex << int(c.type) << " dlc "
                                        << std::dec << int(c.dlc));
        // Packed fields are compared as copies.
        EXPECT_EQ(uint32_t{r.kind}, c.kind);
        EXPECT_EQ(uint32_t{r.size}, c.size);
        EXPECT_EQ(uint32_t{r.flags}, c.flags);
        EXPECT_EQ(uint32_t{r.id}, 0x1ABCDEu);
        EXPECT_EQ(uint32_t{r.dlc}, c.dlc);  // unchanged, also above 15
        EXPECT_EQ(uint64_t{r.time}, 0u);
        EXPECT_EQ(uint32_t{r.client}, 0u);
        EXPECT_EQ(uint32_t{r.net}, 0u);
        for (size_t i = 0; i < c.dataBytes; ++i)
            ASSERT_EQ(r.data[i], 0x80 + i) << i;
        const uint8_t *bytes = reinterpret_cast<const uint8_t *>(&r);
        EXPECT_EQ(CountNonZero(bytes, offsetof(DriverRecord, data) + c.dataBytes, sizeof(r)),
                  0u);
        EXPECT_EQ(CountNonZero(bytes, 12, 22), 0u);
    }
}

struct ReadCase {
    const char *name;
    DriverRecord record;
    uint32_t id;
    uint8_t type;
    uint8_t dlc;
    std::vector<uint8_t> data;  // the bytes before the zeros
};

std::vector<uint8_t> Pattern(size_t n)
{
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<uint8_t>(0x40 + i);
    return bytes;
}

DriverRecord StatusRecord(uint32_t status)
{
    DriverRecord r = Record(0x1101, 0, 0, 0);
    std::memcpy(reinterpret_cast<uint8_t *>(&r) + 22, &status, 4);
    return r;
}

DriverRecord ErrorRecord(std::initializer_list<uint8_t> bytes)
{
    DriverRecord r = Record(0x1102, 0, 0, 0);
    std::memcpy(reinterpret_cast<uint8_t *>(&r) + 22, bytes.begin(), bytes.size());
    return r;
}

TEST(DriverRecordConversion, MessageOfARecordRead)
{
    const ReadCase cases[] = {
        {"data", Record(0x1002, 0x0000, 0x123, 3), 0x123, 0x00, 3, Pattern(3)},
        {"data DLC 12 keeps 8 bytes", Record(0x1002, 0x0000, 0x123, 12), 0x123, 0x00, 12,
         Pattern(8)},
        {"remote", Record(0x1003, 0x0001, 0x1FFFFFFF, 8), 0x1FFFFFFF, 0x03, 8, {}},
        {"CAN FD DLC 9", Record(0x1004, 0x0010, 0x55, 9), 0x55, 0x0C, 9, Pattern(12)},
        {"CAN FD DLC 15", Record(0x1004, 0x0031, 0x55, 15), 0x55, 0x1E, 15, Pattern(64)},
        {"CAN FD DLC 0xFA", Record(0x1004, 0x0000, 0x55, 0xFA), 0x55, 0x04, 0xFA, Pattern(32)},
        {"echo", Record(0x1002, 0x0002, 0x7, 1), 0x7, 0x20, 1, Pattern(1)},
        {"shown as echo", Record(0x1004, 0x0004, 0x7, 1), 0x7, 0x24, 1, Pattern(1)},
        {"status 0x40000", StatusRecord(0x40000), 1, 0x80, 4, {0x00, 0x04, 0x00, 0x00}},
        // The payload of status and error records is no flag word.
        {"status 0x12345673", StatusRecord(0x12345673), 1, 0x80, 4, {0x12, 0x34, 0x56, 0x73}},
        {"error", ErrorRecord({0x07, 0x33, 0x3F, 0x81, 0x82}), 0x07, 0x40, 4,
         {0x01, 0x1F, 0x81, 0x82}},
        {"error bit 5 clear", ErrorRecord({0x02, 0xFF, 0x1A, 0x00, 0x09}), 0x02, 0x40, 4,
         {0x00, 0x1A, 0x00, 0x09}},
        {"further kind: an identifier and CAN FD data", Record(0x1103, 0x0002, 0x99, 2), 0x99,
         0x00, 2, Pattern(2)},
        {"zeroed record", Record(0, 0, 0, 0), 0, 0x00, 0, {}},
    };
    for (const ReadCase &c : cases) {
        SCOPED_TRACE(c.name);
        CanMessageFD m;
        std::memset(&m, 0xEE, sizeof(m));
        BuildMessageFD(c.record, m);
        EXPECT_EQ(uint32_t{m.ID}, c.id);
        EXPECT_EQ(uint32_t{m.MSGTYPE}, c.type);
        EXPECT_EQ(uint32_t{m.DLC}, c.dlc);
        std::vector<uint8_t> expected = c.data;
        expected.resize(64, 0);
        EXPECT_EQ(std::vector<uint8_t>(m.DATA, m.DATA + 64), expected);
    }
}

TEST(DriverRecordConversion, OnlyFrameRecordsCarryFlags)
{
    EXPECT_TRUE(IsFrameRecord(Record(0x1002, 0, 0, 0)));
    EXPECT_TRUE(IsFrameRecord(Record(0x1003, 0, 0, 0)));
    EXPECT_TRUE(IsFrameRecord(Record(0x1004, 0, 0, 0)));
    EXPECT_FALSE(IsFrameRecord(Record(0x1101, 0, 0, 0)));
    EXPECT_FALSE(IsFrameRecord(Record(0x1102, 0, 0, 0)));
    EXPECT_FALSE(IsFrameRecord(Record(0x1103, 0, 0, 0)));
    EXPECT_EQ(RecordStatusValue(StatusRecord(0x80000010)), 0x80000010u);
}

TEST(DriverRecordConversion, FdDataLengthOfEveryDlc)
{
    const uint32_t expected[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  12, 16, 20,
                                 24, 32, 48, 64, 0,  16, 32, 48, 16, 32, 48, 64};
    for (uint32_t dlc = 0; dlc < 24; ++dlc)
        EXPECT_EQ(FdDataLength(static_cast<uint8_t>(dlc)), expected[dlc]) << dlc;
    EXPECT_EQ(FdDataLength(0xFF), 64u);
    EXPECT_EQ(FdDataLength(0xF8), 0u);
}

}  // namespace
