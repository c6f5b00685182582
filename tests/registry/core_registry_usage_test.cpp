// The union of the channels in use: other processes' records, this
// process's own, and the client tags in the drivers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "registry/InstanceSlot.h"
#include "RegistryBlocks.h"
#include "RegistryHelpers.h"
#include "SimClient.h"
#include "SimModelControl.h"
#include "Wait.h"
#include "driverclient/DriverClient.h"

namespace {

class InstanceUsage : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        ASSERT_TRUE(registry::ExistingBlocks().empty()) << "a block of an earlier run is alive";
    }
};

TEST_F(InstanceUsage, AnotherProcesssRecordCounts)
{
    InstanceHolder other;
    ASSERT_TRUE(other.StartAndWait(L"word=5:0x0006 word=8:0x8000 typeflag=2 identify=0x501"));

    ChannelUsageRecord merged = CollectInstanceUsage();
    EXPECT_EQ(merged.mask.words[ZEKO_USB], 0x0006);
    EXPECT_EQ(merged.mask.words[ZEKO_LAN], 0x8000);
    EXPECT_EQ(merged.typeFlags, 0x02);
    EXPECT_EQ(merged.identifiedChannel, 0x501);
    EXPECT_EQ(TestChannelAvailability(merged.mask, ZEKO_USB, 2), kChannelInUse);
    EXPECT_EQ(TestChannelAvailability(merged.mask, ZEKO_USB, 1), kChannelFree);
}

TEST_F(InstanceUsage, TheHighestInstanceNumberWinsTheIdentifiedChannel)
{
    struct Case {
        const wchar_t *first;   // instance 1
        const wchar_t *second;  // instance 2
        uint16_t expected;
    };
    const Case cases[] = {
        {L"identify=0x501", L"identify=0x502", 0x502},
        {L"identify=0x502", L"identify=0x501", 0x501},
        {L"identify=0x503", L"word=5:0x1", 0x503},
    };
    for (const Case &c : cases) {
        InstanceHolder first, second;
        ASSERT_TRUE(first.StartAndWait(c.first));
        ASSERT_TRUE(second.StartAndWait(c.second));
        EXPECT_EQ(CollectInstanceUsage().identifiedChannel, c.expected) << c.first << " " << c.second;
        EXPECT_EQ(second.Finish(), 2u);
        EXPECT_EQ(first.Finish(), 1u);
    }
}

TEST_F(InstanceUsage, SetTypeFlagSetsBitTypeMinusOne)
{
    InstanceHolder other;
    ASSERT_TRUE(other.StartAndWait(L"typeflag=1 typeflag=6 typeflag=8"));
    ChannelUsageRecord record;
    ASSERT_TRUE(registry::ReadRecord(1, record));
    EXPECT_EQ(record.typeFlags, 0xA1);
}

// A survey reads only the blocks that exist: seen from another process, no
// block of a free number appears while surveys run (one made for a survey's
// moment looked taken to a process claiming that number, which then went
// on to the next or was ended as the sixtieth). What a survey counts stays:
// the live instances' records, nothing of a block that may not be opened.
TEST_F(InstanceUsage, ASurveyMakesNoBlockOfAFreeNumber)
{
    // One driver: each survey reads the tags of its 64 clients twice.
    sim::SetDrivers(sim::Driver(ZEKO_USB));
    constexpr uint32_t kSurveys = 5;
    constexpr uint32_t kTagReadsPerSurvey = 128;
    UniqueHandle denied = registry::CreateDeniedBlock(registry::BlockName(3));
    ASSERT_TRUE(denied.valid());
    TestEvent survey;
    InstanceHolder surveyor, other;
    ASSERT_TRUE(surveyor.StartAndWait(L"survey=" + survey.name()));
    ASSERT_TRUE(other.StartAndWait(L"word=5:0x0006 identify=0x502"));
    const std::vector<int> live{1, 2};
    ASSERT_EQ(registry::ExistingBlocks(), live);

    sim::ClearStats();
    survey.Set();
    int sightings = 0;
    std::vector<int> seen;
    ASSERT_TRUE(WaitUntil(
        [&] {
            const std::vector<int> blocks = registry::ExistingBlocks();
            if (blocks != live) {
                ++sightings;
                seen = blocks;
            }
            return sim::RequestCount(ZEKO_USB, ZEKO_FN_GET_PARAM) >= kSurveys * kTagReadsPerSurvey;
        },
        30000, 0));
    EXPECT_EQ(sightings, 0) << "blocks seen: " << ::testing::PrintToString(seen);

    const ChannelUsageRecord merged = CollectInstanceUsage();
    EXPECT_EQ(merged.mask.words[ZEKO_USB], 0x0006);
    EXPECT_EQ(merged.identifiedChannel, 0x502);
    EXPECT_EQ(registry::ExistingBlocks(), live);
    EXPECT_EQ(other.Finish(), 2u);
    EXPECT_EQ(surveyor.Finish(), 1u);
}

// A driver client of this process that carries a client tag.
uint8_t TaggedClient(DeviceType type, uint32_t tag)
{
    uint8_t client = 0;
    EXPECT_EQ(ZEKO_RegisterClient(type, "Tarni_TagTest", 0, &client), 0u);
    ZekoClientTagRecord record = ClientTagRecord(client, tag);
    EXPECT_EQ(ZEKO_SetParam(type, &record), 0u);
    return client;
}

TEST_F(InstanceUsage, ATagCountsByItsLowByteAndIsWrittenBackSo)
{
    uint8_t client = TaggedClient(ZEKO_USB, 0x105);
    sim::ClearStats();

    ChannelUsageRecord merged;
    MergeDriverSlots(merged);
    EXPECT_EQ(merged.mask.words[ZEKO_USB], 0x0010);
    EXPECT_EQ(sim::ClientState(ZEKO_USB, client).tag, 5u);
    EXPECT_EQ(sim::RequestCount(ZEKO_USB, ZEKO_FN_SET_PARAM), 1u);

    // Each of the six drivers with channels is asked for clients 1..64.
    for (DeviceType t : {ZEKO_ISA, ZEKO_DNG, ZEKO_PCI, ZEKO_USB, ZEKO_PCCARD, ZEKO_LAN})
        EXPECT_EQ(sim::RequestCount(t, ZEKO_FN_GET_PARAM), 64u) << t;
    for (DeviceType t : {ZEKO_VOKRCAN, ZEKO_VIRTUAL, 9u})
        EXPECT_EQ(sim::RequestCount(t, ZEKO_FN_GET_PARAM), 0u) << t;
}

TEST_F(InstanceUsage, TagsThatDoNotCountAreNotWrittenBack)
{
    struct Case {
        const char *what;
        DeviceType type;
        uint32_t tag;
        uint16_t markedBefore;
    };
    const Case cases[] = {
        {"channel already in the union", ZEKO_PCI, 3, 0x0004},
        {"index above the channel count", ZEKO_PCCARD, 3, 0},
        {"no tag", ZEKO_LAN, 0, 0},
    };
    for (const Case &c : cases) {
        sim::Reset();
        uint8_t client = TaggedClient(c.type, c.tag);
        sim::ClearStats();
        ChannelUsageRecord merged;
        merged.mask.words[c.type] = c.markedBefore;
        MergeDriverSlots(merged);
        EXPECT_EQ(merged.mask.words[c.type], c.markedBefore) << c.what;
        EXPECT_EQ(sim::RequestCount(c.type, ZEKO_FN_SET_PARAM), 0u) << c.what;
        EXPECT_EQ(sim::ClientState(c.type, client).tag, c.tag) << c.what;
    }
}

TEST_F(InstanceUsage, ATagThatNoRecordNamesMakesTheChannelInUse)
{
    InstanceHolder other;
    ASSERT_TRUE(other.StartAndWait(L"word=4:0x0001"));
    TaggedClient(ZEKO_PCI, 2);
    ChannelUsageRecord merged = CollectInstanceUsage();
    EXPECT_EQ(TestChannelAvailability(merged.mask, ZEKO_PCI, 1), kChannelInUse);
    EXPECT_EQ(TestChannelAvailability(merged.mask, ZEKO_PCI, 2), kChannelInUse);
    EXPECT_EQ(TestChannelAvailability(merged.mask, ZEKO_PCI, 3), kChannelFree);
}

// This process as an instance of its own, for as long as the test runs.
class OwnInstance : public InstanceUsage {
protected:
    void SetUp() override
    {
        InstanceUsage::SetUp();
        ClaimInstanceNumber(own_);
    }
    void TearDown() override { CloseInstanceSlot(own_); }

    InstanceSlot own_;
};

TEST_F(OwnInstance, TheOwnRecordAndTheTagsMakeTheUnion)
{
    ASSERT_EQ(own_.instanceNumber, 1);
    ChannelUsageRecord own;
    ASSERT_TRUE(CopyOwnRecordOut(&own_, own));
    own.mask.words[ZEKO_USB] = 0x0001;
    own.identifiedChannel = 0x501;
    ASSERT_TRUE(CopyOwnRecordBack(&own_, own));
    ASSERT_TRUE(SetTypeFlag(&own_, ZEKO_LAN));
    TaggedClient(ZEKO_USB, 2);
    sim::ClearStats();

    ChannelUsageRecord merged = CollectInstanceUsage();
    EXPECT_EQ(merged.mask.words[ZEKO_USB], 0x0003);
    EXPECT_EQ(merged.typeFlags, 0x80);
    EXPECT_EQ(merged.identifiedChannel, 0x501);
    // The tags are merged before and after the records: every client is
    // asked twice, and the tag counts (and is written back) only the first
    // time, while its channel is still free in the union.
    for (DeviceType t : {ZEKO_ISA, ZEKO_DNG, ZEKO_PCI, ZEKO_USB, ZEKO_PCCARD, ZEKO_LAN})
        EXPECT_EQ(sim::RequestCount(t, ZEKO_FN_GET_PARAM), 128u) << t;
    EXPECT_EQ(sim::RequestCount(ZEKO_USB, ZEKO_FN_SET_PARAM), 1u);

    ASSERT_TRUE(ClearTypeFlag(&own_, ZEKO_LAN));
    EXPECT_EQ(CollectInstanceUsage().typeFlags, 0x00);
}

}  // namespace
