#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "driverclient/StatusBitsToText.h"

namespace {

struct BitsCase {
    ResultCode r;
    const char *text;
    ResultCode result;
};

const BitsCase kBitsCases[] = {
    {0, "OK ", 0},
    {0x8, "BUSWARNING BUSHEAVY ", 0},               // one bit, two names
    {0x200, "NODRIVER ", 0},
    {0x1C00, "ILLCLIENT ", 0},                      // one field, not three bits
    {0x1400, "ILLHW ", 0},
    {0x1800, "ILLNET ", 0},
    {0x0C00, "HWINUSE NETINUSE ", 0},               // without 0x1000: two names
    {0x1000, "", 0x8000},                           // no name at all
    {0x80000, "ILLMODE", 0},                        // the last name has no blank
    {0x1000 | 0x20, "QRCVEMPTY ", 0},
    {0x40000 | 0x10, "BUSOFF BUSPASSIVE ", 0},      // table order, not bit order
    {0x4 | 0x1 | 0x2, "BUSLIGHT XMTFULL OVERRUN ", 0},
    {0x40 | 0x80 | 0x100, "QOVERRUN QXMTFULL REGTEST ", 0},
    {0x2000 | 0x4000 | 0x8000, "RESOURCE ILLPARAMTYPE ILLPARAMVAL ", 0},
    {0x10000 | 0x20000 | 0x80000, "UNKNOWN ILLFUNCTION ILLMODE", 0},
    {0x400 | 0x8000, "HWINUSE ILLPARAMVAL ", 0},
    {0x100000, "", 0x8000},                         // bit without a name
};

TEST(StatusBitsToText, NamesTheBitsInTableOrder)
{
    for (const BitsCase &c : kBitsCases) {
        char buffer[128];
        std::memset(buffer, 'z', sizeof(buffer));
        EXPECT_EQ(StatusBitsToText(c.r, buffer, sizeof(buffer)), c.result) << std::hex << c.r;
        EXPECT_STREQ(buffer, c.text) << std::hex << c.r;
    }
}

TEST(StatusBitsToText, CutsToTheBufferAndSaysSo)
{
    char buffer[12];
    EXPECT_EQ(StatusBitsToText(0x10 | 0x40000, buffer, sizeof(buffer)), 0x8000u);
    EXPECT_STREQ(buffer, "BUSOFF BUSP");  // 11 characters and the zero

    char exact[10];  // "NODRIVER " and the zero fit exactly
    EXPECT_EQ(StatusBitsToText(0x200, exact, sizeof(exact)), 0u);
    EXPECT_STREQ(exact, "NODRIVER ");

    char one[1];
    EXPECT_EQ(StatusBitsToText(0x200, one, 1), 0x8000u);
    EXPECT_STREQ(one, "");
}

TEST(StatusBitsToText, RefusesMissingBuffer)
{
    char buffer[4] = "abc";
    EXPECT_EQ(StatusBitsToText(0x200, nullptr, 10), 0x8000u);
    EXPECT_EQ(StatusBitsToText(0x200, buffer, 0), 0x8000u);
    EXPECT_STREQ(buffer, "abc");  // size 0: not touched
}

}  // namespace
