#include <gtest/gtest.h>

#include <cstring>

#include "channel/FdBitTiming.h"
#include "base/TextToNumber.h"

namespace {

const wchar_t kFullText[] =
    L"f_clock=80000000,nom_brp=10,nom_tseg1=12,nom_tseg2=3,nom_sjw=1,"
    L"data_brp=4,data_tseg1=7,data_tseg2=2,data_sjw=1";
const wchar_t kNominalText[] =
    L"F_CLOCK_MHZ=80, NOM_BRP=10, nom_tseg1=12, nom_tseg2=3, nom_sjw=1";

FdBitTiming Parse(const std::wstring &text, uint32_t &mask)
{
    mask = 0xDEADBEEF;
    return ParseFdBitrate(text, &mask);
}

TEST(ParseFdBitrate, FullText)
{
    uint32_t mask;
    FdBitTiming t = Parse(kFullText, mask);
    EXPECT_EQ(mask, 0x1FFu);
    EXPECT_EQ(t.f_clock, 80000000u);
    EXPECT_EQ(t.nom_brp, 10u);
    EXPECT_EQ(t.nom_tseg1, 12u);
    EXPECT_EQ(t.nom_tseg2, 3u);
    EXPECT_EQ(t.nom_sjw, 1u);
    EXPECT_EQ(t.data_brp, 4u);
    EXPECT_EQ(t.data_tseg1, 7u);
    EXPECT_EQ(t.data_tseg2, 2u);
    EXPECT_EQ(t.data_sjw, 1u);
    EXPECT_EQ(t.nom_sam, 0u);
    EXPECT_EQ(t.data_ssp_offset, 0u);
    EXPECT_EQ(t.NominalBitRate(), 500000u);
    EXPECT_EQ(t.DataBitRate(), 2000000u);
    EXPECT_TRUE(CompleteFdBitrate(t, mask));
    EXPECT_EQ(t.data_brp, 4u);  // a complete data phase stays as given
}

TEST(ParseFdBitrate, NominalOnlyIsCompletedFromTheNominalPhase)
{
    uint32_t mask;
    FdBitTiming t = Parse(kNominalText, mask);
    EXPECT_EQ(mask, 0x10Fu);
    EXPECT_EQ(t.f_clock, 80000000u);
    EXPECT_EQ(t.DataBitRate(), 0u);
    ASSERT_TRUE(CompleteFdBitrate(t, mask));
    EXPECT_EQ(t.data_brp, 10u);
    EXPECT_EQ(t.data_tseg1, 12u);
    EXPECT_EQ(t.data_tseg2, 3u);
    EXPECT_EQ(t.data_sjw, 1u);
    EXPECT_EQ(t.NominalBitRate(), 500000u);
    EXPECT_EQ(t.DataBitRate(), 500000u);

    // One data key alone makes the text incomplete.
    FdBitTiming partial = Parse(std::wstring(kNominalText) + L",data_brp=4", mask);
    EXPECT_EQ(mask, 0x11Fu);
    EXPECT_FALSE(CompleteFdBitrate(partial, mask));
}

// One text per row: the fields it should leave and the mask.
struct PairCase {
    const wchar_t *text;
    uint32_t mask;
    uint32_t FdBitTiming::*field;  // null: every u32 field stays 0
    uint32_t value;
};

const PairCase kPairCases[] = {
    {L"nom_brp=2", kKeyNomBrp, &FdBitTiming::nom_brp, 2},
    {L" nom_brp = 2 ", kKeyNomBrp, &FdBitTiming::nom_brp, 2},
    {L"nom_brp 2", kKeyNomBrp, &FdBitTiming::nom_brp, 2},
    {L"nom_brp==2", kKeyNomBrp, &FdBitTiming::nom_brp, 2},
    {L"nom_brp=0x10", kKeyNomBrp, &FdBitTiming::nom_brp, 16},
    {L"nom_brp=10h", kKeyNomBrp, &FdBitTiming::nom_brp, 16},
    {L"nom_brp=-1", kKeyNomBrp, &FdBitTiming::nom_brp, 0xFFFFFFFF},
    {L"NoM_TsEg1=5", kKeyNomTseg1, &FdBitTiming::nom_tseg1, 5},
    {L"nom_tseg2=6", kKeyNomTseg2, &FdBitTiming::nom_tseg2, 6},
    {L"nom_sjw=7", kKeyNomSjw, &FdBitTiming::nom_sjw, 7},
    {L"data_brp=8", kKeyDataBrp, &FdBitTiming::data_brp, 8},
    {L"data_tseg1=9", kKeyDataTseg1, &FdBitTiming::data_tseg1, 9},
    {L"data_tseg2=10", kKeyDataTseg2, &FdBitTiming::data_tseg2, 10},
    {L"data_sjw=11", kKeyDataSjw, &FdBitTiming::data_sjw, 11},
    {L"data_ssp_offset=8", kKeyDataSspOffset, &FdBitTiming::data_ssp_offset, 8},
    {L"f_clock=40000000", kKeyClock, &FdBitTiming::f_clock, 40000000},
    {L"f_clock_mhz=20", kKeyClock, &FdBitTiming::f_clock, 20000000},
    {L"f_clock_mhz=4295", kKeyClock, &FdBitTiming::f_clock, 4295u * 1000000u},  // wraps
    {L"f_clock=80000000,f_clock_mhz=20", kKeyClock, &FdBitTiming::f_clock, 20000000},
    {L"nom_brp=1,nom_brp=3", kKeyNomBrp, &FdBitTiming::nom_brp, 3},  // the later value wins
    {L",,nom_brp=4,,", kKeyNomBrp, &FdBitTiming::nom_brp, 4},
    // Pairs that change nothing.
    {L"", 0, nullptr, 0},
    {L",,,", 0, nullptr, 0},
    {L"nom_brp=", 0, nullptr, 0},
    {L"nom_brp=2=3", 0, nullptr, 0},
    {L"=2", 0, nullptr, 0},
    {L"foo=1", 0, nullptr, 0},
    {L"nom_brp\t=2", 0, nullptr, 0},   // a tab stays in the key
    {L"nom_brpx=2", 0, nullptr, 0},
    {L"nom_br=2", 0, nullptr, 0},
    {L"f_clock_mhzz=2", 0, nullptr, 0},
    {L"f_cloc\x212A=5", 0, nullptr, 0},   // the Kelvin sign folds to k only in Unicode
};

const uint32_t FdBitTiming::*const kU32Fields[] = {
    &FdBitTiming::f_clock,   &FdBitTiming::data_brp,  &FdBitTiming::data_tseg1,
    &FdBitTiming::data_tseg2, &FdBitTiming::data_sjw, &FdBitTiming::nom_brp,
    &FdBitTiming::nom_tseg1, &FdBitTiming::nom_tseg2, &FdBitTiming::nom_sjw,
    &FdBitTiming::data_ssp_offset,
};

TEST(ParseFdBitrate, Pairs)
{
    for (const PairCase &c : kPairCases) {
        uint32_t mask;
        FdBitTiming t = Parse(c.text, mask);
        EXPECT_EQ(mask, c.mask) << c.text;
        for (const auto field : kU32Fields)
            EXPECT_EQ(t.*field, field == c.field ? c.value : 0u) << c.text;
        EXPECT_EQ(t.nom_sam, 0u) << c.text;
    }
}

TEST(ParseFdBitrate, Sampling)
{
    const struct {
        const wchar_t *text;
        uint8_t sam;
    } cases[] = {
        {L"nom_sam=0", 0}, {L"nom_sam=1", 0},     {L"nom_sam=2", 1},
        {L"nom_sam=3", 1}, {L"nom_sam=0x101", 0}, {L"nom_sam=0x102", 1},  // low byte counts
    };
    for (const auto &c : cases) {
        uint32_t mask;
        FdBitTiming t = Parse(c.text, mask);
        EXPECT_EQ(mask, static_cast<uint32_t>(kKeyNomSam)) << c.text;
        EXPECT_EQ(t.nom_sam, c.sam) << c.text;
    }
}

TEST(ParseFdBitrate, WithoutAMaskPlace)
{
    FdBitTiming t = ParseFdBitrate(L"nom_brp=5");
    EXPECT_EQ(t.nom_brp, 5u);
}

TEST(ParseFdBitrate, ABadValueRaisesAndStoresNoMask)
{
    for (const wchar_t *text : {L"nom_brp=xyz", L"f_clock=80000000,nom_brp=zz", L"nom_sam=-"}) {
        uint32_t mask = 0x5A5A;
        EXPECT_THROW(ParseFdBitrate(text, &mask), ConversionError) << text;
        EXPECT_EQ(mask, 0x5A5Au) << text;
    }
    // An unknown key is skipped before its value is read.
    uint32_t mask = 1;
    EXPECT_NO_THROW(ParseFdBitrate(L"foo=xyz", &mask));
    EXPECT_EQ(mask, 0u);
}

TEST(FdBitTiming, TextFormRoundTrip)
{
    EXPECT_EQ(FdBitTiming{}.ToText(),
              L"f_clock=0,nom_brp=0,nom_tseg1=0,nom_tseg2=0,nom_sjw=0,data_brp=0,data_tseg1=0,"
              L"data_tseg2=0,data_sjw=0");

    FdBitTiming original;
    original.f_clock = 0x7FFFFFFF;
    original.data_brp = 2;
    original.data_tseg1 = 3;
    original.data_tseg2 = 4;
    original.data_sjw = 5;
    original.nom_brp = 6;
    original.nom_tseg1 = 7;
    original.nom_tseg2 = 8;
    original.nom_sjw = 9;
    original.nom_sam = 1;           // not part of the text
    original.data_ssp_offset = 10;  // nor this
    const std::wstring text = original.ToText();
    EXPECT_EQ(text,
              L"f_clock=2147483647,nom_brp=6,nom_tseg1=7,nom_tseg2=8,nom_sjw=9,data_brp=2,"
              L"data_tseg1=3,data_tseg2=4,data_sjw=5");

    uint32_t mask;
    FdBitTiming back = Parse(text, mask);
    EXPECT_EQ(mask, 0x1FFu);
    for (const auto field : kU32Fields)
        if (field != &FdBitTiming::data_ssp_offset)
            EXPECT_EQ(back.*field, original.*field);
    EXPECT_EQ(back.nom_sam, 0u);
    EXPECT_EQ(back.data_ssp_offset, 0u);
}

TEST(FdBitTiming, TextFormWritesLargeFieldsSigned)
{
    FdBitTiming t;
    t.f_clock = 0x80000000;
    t.data_sjw = 0xFFFFFFFF;
    const std::wstring text = t.ToText();
    EXPECT_NE(text.find(L"f_clock=-2147483648,"), std::wstring::npos) << text;
    EXPECT_NE(text.find(L",data_sjw=-1"), std::wstring::npos) << text;
    // Parsed again, the negative decimals wrap back to the same fields.
    FdBitTiming back = ParseFdBitrate(text);
    EXPECT_EQ(back.f_clock, 0x80000000u);
    EXPECT_EQ(back.data_sjw, 0xFFFFFFFFu);
}

TEST(CompleteFdBitrate, Masks)
{
    const struct {
        uint32_t mask;
        bool complete;
        bool copiesNominal;
    } cases[] = {
        {0x1FF, true, false}, {0x7FF, true, false}, {0x10F, true, true}, {0x70F, true, true},
        {0x50F, true, true},  {0x11F, false, false}, {0x1F0, false, false}, {0x0FF, false, false},
        {0x107, false, false}, {0x000, false, false}, {0x600, false, false},
        {0x80010F, false, false},  // a bit outside the table counts against it
    };
    for (const auto &c : cases) {
        FdBitTiming t;
        t.nom_brp = 1;
        t.nom_tseg1 = 2;
        t.nom_tseg2 = 3;
        t.nom_sjw = 4;
        t.data_brp = 9;
        t.data_tseg1 = 9;
        t.data_tseg2 = 9;
        t.data_sjw = 9;
        EXPECT_EQ(CompleteFdBitrate(t, c.mask), c.complete) << std::hex << c.mask;
        const uint32_t expected[] = {c.copiesNominal ? 1u : 9u, c.copiesNominal ? 2u : 9u,
                                     c.copiesNominal ? 3u : 9u, c.copiesNominal ? 4u : 9u};
        EXPECT_EQ(t.data_brp, expected[0]) << std::hex << c.mask;
        EXPECT_EQ(t.data_tseg1, expected[1]) << std::hex << c.mask;
        EXPECT_EQ(t.data_tseg2, expected[2]) << std::hex << c.mask;
        EXPECT_EQ(t.data_sjw, expected[3]) << std::hex << c.mask;
    }
}

TEST(FdBitTiming, BusSpeeds)
{
    const struct {
        uint32_t clock, brp, tseg1, tseg2, speed;
    } cases[] = {
        {8000000, 1, 1, 1, 2666666},            // rounded down
        {8000000, 1, 13, 2, 500000},
        {80000000, 4, 7, 2, 2000000},
        {80000000, 0, 7, 2, 0},                 // no prescaler
        {80000000, 2, 0x7FFFFFFF, 0, 0},        // (2^31) * 2 wraps to 0
        {80000000, 1, 0xFFFFFFFF, 0, 0},        // tseg1 + 1 wraps to 0
        {80000000, 3, 0x55555555, 0, 40000000}, // 0x55555556 * 3 wraps to 2
        {0, 1, 1, 1, 0},
    };
    for (const auto &c : cases) {
        FdBitTiming t;
        t.f_clock = c.clock;
        t.nom_brp = c.brp;
        t.nom_tseg1 = c.tseg1;
        t.nom_tseg2 = c.tseg2;
        t.data_brp = c.brp;
        t.data_tseg1 = c.tseg1;
        t.data_tseg2 = c.tseg2;
        EXPECT_EQ(t.NominalBitRate(), c.speed) << c.brp << " " << c.tseg1 << " " << c.tseg2;
        EXPECT_EQ(t.DataBitRate(), c.speed) << c.brp << " " << c.tseg1 << " " << c.tseg2;
        // Each speed reads its own phase only.
        t.data_brp = 0;
        EXPECT_EQ(t.NominalBitRate(), c.speed);
        EXPECT_EQ(t.DataBitRate(), 0u);
    }
}

TEST(FdBitTiming, ParamRecordLayout)
{
    FdBitTiming t;
    t.f_clock = 0x04030201;
    t.data_brp = 0x24232221;
    t.data_tseg1 = 0x28272625;
    t.data_tseg2 = 0x2C2B2A29;
    t.data_sjw = 0x302F2E2D;
    t.nom_brp = 0x14131211;
    t.nom_tseg1 = 0x18171615;
    t.nom_tseg2 = 0x1C1B1A19;
    t.nom_sjw = 0x201F1E1D;
    t.nom_sam = 0x77;
    t.data_ssp_offset = 0x34333231;
    const ZekoFdTimingRecord record = t.ToParamRecord();
    ASSERT_EQ(sizeof(record), 53u);
    uint8_t bytes[53];
    std::memcpy(bytes, &record, sizeof(bytes));
    const uint8_t expected[53] = {
        53,   0,    206,  0,                         // size, type
        2,    0,    0,    0,    0,    0,    0,    0, // kind 2, index 0
        0x01, 0x02, 0x03, 0x04,                      // f_clock at 12
        0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x1C,
        0x1D, 0x1E, 0x1F, 0x20,                      // nominal block at 16
        0x77,                                        // nom_sam at 32
        0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x2B, 0x2C,
        0x2D, 0x2E, 0x2F, 0x30,                      // data block at 33
        0x31, 0x32, 0x33, 0x34,                      // data_ssp_offset at 49
    };
    for (size_t i = 0; i < sizeof(expected); ++i)
        EXPECT_EQ(bytes[i], expected[i]) << "offset " << i;
}

TEST(FdBitTiming, FromRecord)
{
    FdBitTiming t;
    t.f_clock = 80000000;
    t.data_brp = 4;
    t.data_tseg1 = 7;
    t.data_tseg2 = 2;
    t.data_sjw = 1;
    t.nom_brp = 10;
    t.nom_tseg1 = 12;
    t.nom_tseg2 = 3;
    t.nom_sjw = 2;
    t.data_ssp_offset = 9;
    for (uint8_t sam : {0, 1, 2, 255}) {
        t.nom_sam = sam;
        FdBitTiming back = FdBitTimingFromRecord(t.ToParamRecord());
        EXPECT_EQ(back.nom_sam, sam > 1 ? 1 : 0) << int(sam);
        for (const auto field : kU32Fields)
            EXPECT_EQ(back.*field, t.*field);
    }
}

TEST(FdBitTiming, ClassicCodes)
{
    const struct {
        uint16_t code;
        uint32_t brp, sjw, tseg1, tseg2;
        uint8_t sam;
        uint32_t speed;
    } cases[] = {
        {0x001C, 1, 1, 13, 2, 0, 500000},
        {0x0014, 1, 1, 5, 2, 0, 1000000},
        {0x031C, 4, 1, 13, 2, 0, 125000},
        {0xC34E, 4, 4, 15, 5, 0, 95238},
        {0x7F7F, 64, 2, 16, 8, 0, 5000},
        {0xFFFF, 64, 4, 16, 8, 1, 5000},
        {0x0000, 1, 1, 1, 1, 0, 2666666},
        {0x0080, 1, 1, 1, 1, 1, 2666666},
    };
    for (const auto &c : cases) {
        FdBitTiming t = TimingOfBtr0Btr1(c.code);
        EXPECT_EQ(t.f_clock, 8000000u);
        EXPECT_EQ(t.nom_brp, c.brp) << std::hex << c.code;
        EXPECT_EQ(t.nom_sjw, c.sjw) << std::hex << c.code;
        EXPECT_EQ(t.nom_tseg1, c.tseg1) << std::hex << c.code;
        EXPECT_EQ(t.nom_tseg2, c.tseg2) << std::hex << c.code;
        EXPECT_EQ(t.nom_sam, c.sam) << std::hex << c.code;
        EXPECT_EQ(t.data_brp, c.brp);
        EXPECT_EQ(t.data_sjw, c.sjw);
        EXPECT_EQ(t.data_tseg1, c.tseg1);
        EXPECT_EQ(t.data_tseg2, c.tseg2);
        EXPECT_EQ(t.data_ssp_offset, 0u);
        EXPECT_EQ(t.NominalBitRate(), c.speed) << std::hex << c.code;
        EXPECT_EQ(t.DataBitRate(), c.speed) << std::hex << c.code;
    }
}

TEST(BitrateToText, Codes)
{
    const struct {
        uint16_t code;
        const wchar_t *text;
    } cases[] = {
        {0x0014, L"1 MBit/s"},     {0x0016, L"800 kBit/s"},   {0x001C, L"500 kBit/s"},
        {0x011C, L"250 kBit/s"},   {0x031C, L"125 kBit/s"},   {0x432F, L"100 kBit/s"},
        {0xC34E, L"95.23 kBit/s"}, {0x852B, L"83.33 kBit/s"}, {0x472F, L"50 kBit/s"},
        {0x1414, L"47.6 kBit/s"},  {0x8B2F, L"33.33 kBit/s"}, {0x532F, L"20 kBit/s"},
        {0x672F, L"10 kBit/s"},    {0x7F7F, L"5 kBit/s"},
        {0x001D, L"0x001D"},       {0x1234, L"0x1234"},       {0x0000, L"0x0000"},
        {0xABCD, L"0xABCD"},       {0x0F00, L"0x0F00"},       {0xFFFF, L"0xFFFF"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(BitrateToText(c.code), c.text) << std::hex << c.code;
}

}  // namespace
