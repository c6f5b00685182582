#include <gtest/gtest.h>

#include "channel/BitRateComparison.h"
#include "tests/golden/FdTestData.h"

namespace {

struct CodeCase {
    DeviceType type;
    uint16_t a;
    uint16_t b;
    bool same;
};

const CodeCase kCodeCases[] = {
    {ZEKO_USB, 0x001C, 0x001C, true},
    {ZEKO_USB, 0x001C, 0x002B, false},  // same rate, other settings
    {ZEKO_PCI, 0x0014, 0x0016, false},
    {ZEKO_LAN, 0x001C, 0x002B, true},   // both 500 kbit/s at 8 MHz
    {ZEKO_LAN, 0x001C, 0x401C, true},   // the jump width does not change the rate
    {ZEKO_LAN, 0x001C, 0x011C, false},  // 500 against 250 kbit/s
    {ZEKO_LAN, 0x0014, 0x0014, true},
};

TEST(BitRateComparison, Btr0Btr1Codes)
{
    for (const CodeCase &c : kCodeCases)
        EXPECT_EQ(SameBtr0Btr1Rate(c.type, c.a, c.b), c.same)
            << "type " << c.type << std::hex << " 0x" << c.a << " 0x" << c.b;
}

// The same rates with other settings: 5 × (25 + 6 + 1) = 160 quanta, 2 × 20.
FdBitTiming Fd500k2MOtherSettings()
{
    FdBitTiming t;
    t.f_clock = 80000000;
    t.nom_brp = 5;
    t.nom_tseg1 = 25;
    t.nom_tseg2 = 6;
    t.nom_sjw = 2;
    t.data_brp = 2;
    t.data_tseg1 = 15;
    t.data_tseg2 = 4;
    t.data_sjw = 2;
    return t;
}

TEST(BitRateComparison, FdTimingsOfOtherTypesCompareEverySetting)
{
    FdBitTiming a = Fd500k2M();
    FdBitTiming b = a;
    b.nom_sam = 1;
    b.data_ssp_offset = 8;
    EXPECT_TRUE(SameFdTiming(ZEKO_USB, a, b)) << "sample settings do not count";
    b = a;
    b.data_sjw = 2;
    EXPECT_FALSE(SameFdTiming(ZEKO_USB, a, b));
    b = a;
    b.f_clock = 40000000;
    EXPECT_FALSE(SameFdTiming(ZEKO_PCI, a, b));
    EXPECT_FALSE(SameFdTiming(ZEKO_USB, a, Fd500k2MOtherSettings()));
}

TEST(BitRateComparison, LanFdTimingsCompareRates)
{
    EXPECT_TRUE(SameFdTiming(ZEKO_LAN, Fd500k2M(), Fd500k2MOtherSettings()));
    FdBitTiming fasterData = Fd500k2MOtherSettings();
    fasterData.data_brp = 1;
    EXPECT_FALSE(SameFdTiming(ZEKO_LAN, Fd500k2M(), fasterData));

    // A timing without segments matches nothing, not even itself.
    FdBitTiming empty;
    empty.f_clock = 80000000;
    EXPECT_FALSE(SameFdTiming(ZEKO_LAN, empty, empty));
    EXPECT_FALSE(SameFdTiming(ZEKO_LAN, Fd500k2M(), empty));
}

TEST(BitRateComparison, LanDeviceRate)
{
    EXPECT_TRUE(SameLanDeviceRate(TimingOfBtr0Btr1(0x001C), TimingOfBtr0Btr1(0x002B)));
    EXPECT_FALSE(SameLanDeviceRate(TimingOfBtr0Btr1(0x001C), TimingOfBtr0Btr1(0x011C)));
    EXPECT_TRUE(SameLanDeviceRate(Fd500k2M(), Fd500k2MOtherSettings()));
    // A device whose timing could not be read has no clock.
    EXPECT_FALSE(SameLanDeviceRate(Fd500k2M(), FdBitTiming{}));
    EXPECT_FALSE(SameLanDeviceRate(FdBitTiming{}, FdBitTiming{}));
}

}  // namespace
