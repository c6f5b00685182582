#include <gtest/gtest.h>

#include "base/ChannelHandle.h"

namespace {

struct HandleCase {
    uint16_t in;
    uint16_t normalised;
    bool written;
    uint32_t check;
};

const HandleCase kHandleCases[] = {
    {0x51, 0x501, true, 0},        // short form
    {0x151, 0x501, true, 0},       // high byte cut, then long form
    {0x501, 0x501, false, 0},      // long form stays
    {0x21, 0x201, true, 0},
    {0x801, 0x801, false, 0},
    {0x409, 0x409, false, 0},
    {0x510, 0x510, false, 0},      // USB channel 16
    {0x810, 0x810, false, 0},      // LAN channel 16
    {0x811, 0x101, true, 0x1C00},  // low byte 0x11 > 16: cut, then type 1
    {0x109, 0x109, false, 0x1C00}, // device type 1 has no channels
    {0x29, 0x209, true, 0x1C00},   // ISA has 8 channels
    {0x31, 0x301, true, 0},        // the dongle
    {0x32, 0x302, true, 0x1C00},
    {0x62, 0x602, true, 0},        // PC card channel 2
    {0x63, 0x63, true, 0x1C00},    // 99: cut to its own low byte; short form, type 6 index 3
    {0x71, 0x71, true, 0x1C00},    // stays short: type 7, no channels
    {0x81, 0x81, true, 0},         // stays short: LAN channel 1
    {0x500, 0x500, false, 0x1C00}, // index 0
    {0, 0, false, 0x2000000},      // no channel
};

TEST(ChannelHandle, NormaliseAndCheck)
{
    for (const HandleCase &c : kHandleCases) {
        uint16_t h = c.in;
        EXPECT_EQ(NormalizeChannelHandle(h), c.written) << std::hex << c.in;
        EXPECT_EQ(h, c.normalised) << std::hex << c.in;
        EXPECT_EQ(CheckChannelHandle(h), c.check) << std::hex << c.in;
    }
}

TEST(ChannelHandle, ChannelsPerType)
{
    const uint32_t expected[] = {0, 0, 8, 1, 16, 16, 2, 0, 16, 0, 0};
    for (uint32_t t = 0; t < 11; ++t)
        EXPECT_EQ(ChannelsPerType(t), expected[t]) << t;
    EXPECT_EQ(ChannelsPerType(0xFFFFFFFFu), 0u);
}

TEST(ChannelHandle, TraceHandleForms)
{
    EXPECT_EQ(TraceHandle(5, 1), 0x51);
    EXPECT_EQ(TraceHandle(5, 8), 0x58);
    EXPECT_EQ(TraceHandle(5, 9), 0x509);
    EXPECT_EQ(TraceHandle(8, 1), 0x801);
    EXPECT_EQ(TraceHandle(4, 16), 0x410);
}

}  // namespace
