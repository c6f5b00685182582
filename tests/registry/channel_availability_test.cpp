#include <gtest/gtest.h>

#include "registry/ChannelAvailability.h"

namespace {

UsageMask MaskWith(DeviceType type, uint16_t word)
{
    UsageMask mask;
    mask.words[type] = word;
    return mask;
}

struct AvailabilityCase {
    const char *what;
    UsageMask mask;
    DeviceType type;
    uint8_t index;
    uint8_t expected;
};

const AvailabilityCase kAvailabilityCases[] = {
    {"free USB channel", {}, ZEKO_USB, 3, kChannelFree},
    {"USB channel 3 marked", MaskWith(ZEKO_USB, 0x0004), ZEKO_USB, 3, kChannelInUse},
    {"another type's bit does not count", MaskWith(ZEKO_PCI, 0x0004), ZEKO_USB, 3, kChannelFree},
    {"index 0 tests bit 0", MaskWith(ZEKO_USB, 0x0001), ZEKO_USB, 0, kChannelInUse},
    {"index 1 is bit 0", MaskWith(ZEKO_USB, 0x0001), ZEKO_USB, 1, kChannelInUse},
    {"USB channel 16 is bit 15", MaskWith(ZEKO_USB, 0x8000), ZEKO_USB, 16, kChannelInUse},
    {"index 17 of USB", MaskWith(ZEKO_USB, 0xFFFF), ZEKO_USB, 17, kChannelInvalid},
    {"ISA has eight channels", {}, ZEKO_ISA, 9, kChannelInvalid},
    {"ISA channel 8", MaskWith(ZEKO_ISA, 0x0080), ZEKO_ISA, 8, kChannelInUse},
    {"the dongle has one", {}, ZEKO_DNG, 2, kChannelInvalid},
    {"PC card channel 2", MaskWith(ZEKO_PCCARD, 0x0002), ZEKO_PCCARD, 2, kChannelInUse},
    {"PC card channel 3", {}, ZEKO_PCCARD, 3, kChannelInvalid},
    {"LAN channel 16", {}, ZEKO_LAN, 16, kChannelFree},
    {"device type 1 has no channels", {}, ZEKO_VOKRCAN, 1, kChannelInvalid},
    {"device type 7 has no channels", {}, ZEKO_VIRTUAL, 1, kChannelInvalid},
    {"device type 9 beyond the mask", {}, 9, 0, kChannelFree},
};

TEST(ChannelAvailability, ByMaskTypeAndIndex)
{
    for (const AvailabilityCase &c : kAvailabilityCases)
        EXPECT_EQ(TestChannelAvailability(c.mask, c.type, c.index), c.expected) << c.what;
}

ChannelUsageRecord Record(DeviceType type, uint16_t word, uint8_t flags, uint16_t identified)
{
    ChannelUsageRecord record;
    record.mask.words[type] = word;
    record.typeFlags = flags;
    record.identifiedChannel = identified;
    return record;
}

TEST(ChannelAvailability, InstanceRecordsAddUp)
{
    ChannelUsageRecord merged;
    AddInstanceRecord(merged, Record(ZEKO_USB, 0x0003, 0x10, 0x501));
    AddInstanceRecord(merged, Record(ZEKO_USB, 0x0100, 0x02, 0));
    AddInstanceRecord(merged, Record(ZEKO_PCI, 0x8000, 0x80, 0x502));
    AddInstanceRecord(merged, Record(ZEKO_LAN, 0x0001, 0x00, 0));

    EXPECT_EQ(merged.mask.words[ZEKO_USB], 0x0103);
    EXPECT_EQ(merged.mask.words[ZEKO_PCI], 0x8000);
    EXPECT_EQ(merged.mask.words[ZEKO_LAN], 0x0001);
    EXPECT_EQ(merged.typeFlags, 0x92);
    // The later record that identifies a channel wins; one that identifies
    // nothing does not clear the choice.
    EXPECT_EQ(merged.identifiedChannel, 0x502);
}

struct TagCase {
    const char *what;
    UsageMask before;
    DeviceType type;
    uint32_t tag;
    bool counted;
    uint8_t writtenBack;
    uint16_t wordAfter;
};

const TagCase kTagCases[] = {
    {"tag names USB channel 5", {}, ZEKO_USB, 5, true, 5, 0x0010},
    {"only the low byte counts", {}, ZEKO_USB, 0x105, true, 5, 0x0010},
    {"no tag", {}, ZEKO_USB, 0, false, 0, 0},
    {"channel already in use", MaskWith(ZEKO_USB, 0x0010), ZEKO_USB, 5, false, 0, 0x0010},
    {"index above the channel count", {}, ZEKO_PCCARD, 3, false, 0, 0},
    {"LAN channel 16", {}, ZEKO_LAN, 16, true, 16, 0x8000},
};

TEST(ChannelAvailability, ClientTags)
{
    for (const TagCase &c : kTagCases) {
        ChannelUsageRecord merged;
        merged.mask = c.before;
        uint8_t index = 0;
        EXPECT_EQ(CountClientTag(merged, c.type, c.tag, index), c.counted) << c.what;
        if (c.counted)
            EXPECT_EQ(index, c.writtenBack) << c.what;
        EXPECT_EQ(merged.mask.words[c.type], c.wordAfter) << c.what;
    }
}

}  // namespace
