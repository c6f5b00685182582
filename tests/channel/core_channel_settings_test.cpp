// Settings and filters of an own channel: what reaches the simulated
// driver, what the channel keeps, and what a refusal leaves unchanged.
#include <cstring>
#include <functional>

#include "ChannelFixture.h"

namespace {

constexpr const char *kOldFirmwarePart = "QRTZ-004410/004411";

class ChannelSettingsTest : public ChannelTest {
protected:
    void SetUp() override
    {
        ChannelTest::SetUp();
        sim::SetHardware(ZEKO_USB, 1, Adapter(10));
    }

    static SimHardwareProps Adapter(uint32_t interframeMax)
    {
        SimHardwareProps props = sim::Hardware("USB adapter");
        props.interframeMax = interframeMax;
        props.digitalIo = 1;
        std::strcpy(props.partNumber, kOldFirmwarePart);
        return props;
    }
};

TEST_F(ChannelSettingsTest, SettingsReachTheDriver)
{
    CanChannel channel = Classic(ZEKO_USB, 1);
    ASSERT_EQ(0u, OpenChannel(channel));
    const uint8_t c = channel.clientHandle();
    struct Case {
        const char *what;
        std::function<bool(ResultCode *)> set;
        std::function<uint32_t()> driver;
        uint32_t value;
    };
    const Case cases[] = {
        {"device id", [&](ResultCode *s) { return channel.SetDeviceId(0x4711, s); },
         [] { return sim::HardwareState(ZEKO_USB, 1).props.deviceId; }, 0x4711},
        {"5-volt power", [&](ResultCode *s) { return channel.SetFiveVoltsPower(true, s); },
         [] { return sim::HardwareState(ZEKO_USB, 1).props.fiveVolts; }, 1},
        {"receive event", [&](ResultCode *s) { return channel.SetReceiveEvent(0x1234, s); },
         [c] { return sim::ClientState(ZEKO_USB, c).receiveEvent; }, 0x1234},
        {"listen-only on the hardware", [&](ResultCode *s) { return channel.SetListenOnly(true, s); },
         [] { return sim::HardwareState(ZEKO_USB, 1).props.listenOnly; }, 1},
        {"status records", [&](ResultCode *s) { return channel.SetAllowStatusFrames(false, s); },
         [c] { return sim::ClientState(ZEKO_USB, c).statusFrames; }, 0},
        {"remote frames", [&](ResultCode *s) { return channel.SetAllowRtrFrames(false, s); },
         [c] { return sim::ClientState(ZEKO_USB, c).remoteFrames; }, 0},
        {"error frames", [&](ResultCode *s) { return channel.SetAllowErrorFrames(true, s); },
         [c] { return sim::ClientState(ZEKO_USB, c).errorFrames; }, 1},
        {"interframe delay", [&](ResultCode *s) { return channel.SetInterframeDelay(7, s); },
         [c] { return sim::ClientState(ZEKO_USB, c).interframeDelay; }, 7},
        {"digital configuration", [&](ResultCode *s) { return channel.SetDigitalIoConfiguration(0x0F, s); },
         [] { return sim::HardwareState(ZEKO_USB, 1).digitalConfig; }, 0x0F},
        {"digital value", [&](ResultCode *s) { return channel.SetDigitalIoValue(0x05, s); },
         [] { return sim::HardwareState(ZEKO_USB, 1).digitalOutputs; }, 0x05},
        {"digital bits set", [&](ResultCode *s) { return channel.SetDigitalIoBits(0x02, s); },
         [] { return sim::HardwareState(ZEKO_USB, 1).digitalOutputs; }, 0x07},
        {"digital bits cleared", [&](ResultCode *s) { return channel.ClearDigitalIoBits(0x01, s); },
         [] { return sim::HardwareState(ZEKO_USB, 1).digitalOutputs; }, 0x06},
    };
    for (const Case &k : cases) {
        ResultCode status = 0xDEADBEEF;
        EXPECT_TRUE(k.set(&status)) << k.what;
        EXPECT_EQ(0u, status) << k.what;
        EXPECT_EQ(0u, channel.lastStatus()) << k.what;
        EXPECT_EQ(k.value, k.driver()) << k.what;
    }
    EXPECT_FALSE(channel.allowStatusRecords());
    EXPECT_FALSE(channel.allowRemoteFrames());
    EXPECT_TRUE(channel.allowErrorFrames());
}

TEST_F(ChannelSettingsTest, DigitalIoTravelsInItsTwentyByteRecord)
{
    CanChannel channel = Classic(ZEKO_USB, 1);
    ASSERT_EQ(0u, OpenChannel(channel));
    struct Case { std::function<bool()> set; uint16_t type; };
    const Case cases[] = {
        {[&] { return channel.SetDigitalIoConfiguration(0xA1B2C3D4); }, 213},
        {[&] { return channel.SetDigitalIoValue(0xA1B2C3D4); }, 214},
        {[&] { return channel.SetDigitalIoBits(0xA1B2C3D4); }, 215},
        {[&] { return channel.ClearDigitalIoBits(0xA1B2C3D4); }, 216},
    };
    for (const Case &c : cases) {
        c.set();
        SimCapturedRequest sent = sim::LastRequest(ZEKO_USB, ZEKO_FN_SET_PARAM);
        ASSERT_EQ(20u, sent.inLength) << c.type;
        const uint8_t expected[20] = {20, 0, static_cast<uint8_t>(c.type), 0, 2, 0, 0, 0, 1, 0,
                                      0,  0, 0, 0, 0, 0, 0xD4, 0xC3, 0xB2, 0xA1};
        EXPECT_EQ(0, std::memcmp(expected, sent.data, sizeof(expected))) << c.type;
    }
}

TEST_F(ChannelSettingsTest, ARefusedSettingLeavesTheChannelsFlags)
{
    CanChannel channel = Classic(ZEKO_USB, 1);
    ASSERT_EQ(0u, OpenChannel(channel));
    struct Case { const char *what; std::function<bool(ResultCode *)> set; std::function<bool()> flag; bool kept; };
    const Case cases[] = {
        {"status records", [&](ResultCode *s) { return channel.SetAllowStatusFrames(false, s); },
         [&] { return channel.allowStatusRecords(); }, true},
        {"remote frames", [&](ResultCode *s) { return channel.SetAllowRtrFrames(false, s); },
         [&] { return channel.allowRemoteFrames(); }, true},
        {"error frames", [&](ResultCode *s) { return channel.SetAllowErrorFrames(true, s); },
         [&] { return channel.allowErrorFrames(); }, false},
    };
    for (const Case &c : cases) {
        sim::ScriptStatus(ZEKO_USB, ZEKO_FN_SET_CLIENT_PARAM, ZEKO_ERROR_ILLPARAMVAL);
        ResultCode status = 0;
        EXPECT_FALSE(c.set(&status)) << c.what;
        EXPECT_EQ(ZEKO_ERROR_ILLPARAMVAL, status) << c.what;
        EXPECT_EQ(c.kept, c.flag()) << c.what;
    }
}

TEST_F(ChannelSettingsTest, SettingsOfAChannelThatIsNotConnected)
{
    CanChannel channel = Classic(ZEKO_USB, 1);
    const std::function<bool(ResultCode *)> settings[] = {
        [&](ResultCode *s) { return channel.SetDeviceId(1, s); },
        [&](ResultCode *s) { return channel.SetFiveVoltsPower(true, s); },
        [&](ResultCode *s) { return channel.SetReceiveEvent(1, s); },
        [&](ResultCode *s) { return channel.SetAllowStatusFrames(true, s); },
        [&](ResultCode *s) { return channel.SetAllowRtrFrames(true, s); },
        [&](ResultCode *s) { return channel.SetAllowErrorFrames(true, s); },
        [&](ResultCode *s) { return channel.SetInterframeDelay(1, s); },
        [&](ResultCode *s) { return channel.SetAcceptanceFilter(0x7FF, false, s); },
        [&](ResultCode *s) { return channel.SetDigitalIoConfiguration(1, s); },
        [&](ResultCode *s) { return channel.SetDigitalIoValue(1, s); },
        [&](ResultCode *s) { return channel.SetDigitalIoBits(1, s); },
        [&](ResultCode *s) { return channel.ClearDigitalIoBits(1, s); },
        [&](ResultCode *s) { return channel.SetEchoFrames(true, s); },
        [&](ResultCode *s) { return channel.FilterMessages(0, 0x7FF, 0, s); },
        [&](ResultCode *s) { return channel.OpenFilter(s); },
        [&](ResultCode *s) { return channel.CloseFilter(s); },
    };
    const uint32_t before = AllRequests(ZEKO_USB);
    int n = 0;
    for (const auto &set : settings) {
        ResultCode status = 0;
        EXPECT_FALSE(set(&status)) << "setting " << n;
        EXPECT_EQ(ZEKO_ERROR_NOT_INITIALIZED, status) << "setting " << n;
        ++n;
    }
    EXPECT_EQ(before, AllRequests(ZEKO_USB));

    // Listen-only addresses the net of a channel that is opening.
    const uint32_t netSets = Requests(ZEKO_USB, ZEKO_FN_SET_NET_PARAM);
    channel.SetListenOnly(true);
    EXPECT_EQ(netSets + 1, Requests(ZEKO_USB, ZEKO_FN_SET_NET_PARAM));
}

TEST_F(ChannelSettingsTest, InterframeDelayUpToTheHardwaresLargest)
{
    struct Case { uint32_t largest; uint32_t value; ResultCode status; };
    const Case cases[] = {
        {10, 0, 0},
        {10, 10, 0},
        {10, 11, ZEKO_ERROR_ILLPARAMVAL},
        {10, 0xFFFFFFFF, ZEKO_ERROR_ILLPARAMVAL},
        {0, 0, ZEKO_ERROR_ILLPARAMTYPE},
        {0, 5, ZEKO_ERROR_ILLPARAMTYPE},
    };
    for (const Case &c : cases) {
        sim::SetHardware(ZEKO_USB, 1, Adapter(c.largest));
        CanChannel channel = Classic(ZEKO_USB, 1);
        ASSERT_EQ(0u, OpenChannel(channel));
        const uint32_t clientSets = Requests(ZEKO_USB, ZEKO_FN_SET_CLIENT_PARAM);
        ResultCode status = 0xDEADBEEF;
        EXPECT_EQ(c.status == 0, channel.SetInterframeDelay(c.value, &status));
        EXPECT_EQ(c.status, status) << c.largest << " " << c.value;
        EXPECT_EQ(clientSets + (c.status == 0 ? 1 : 0), Requests(ZEKO_USB, ZEKO_FN_SET_CLIENT_PARAM));
    }
}

TEST_F(ChannelSettingsTest, AcceptanceFilterDecidesTheFilterState)
{
    CanChannel channel = Classic(ZEKO_USB, 1);
    ASSERT_EQ(0u, OpenChannel(channel));
    struct Case { const char *what; uint32_t code, mask; bool extended; uint8_t state; };
    const Case cases[] = {
        {"every identifier", 0, 0x1FFFFFFF, true, 1},
        {"no identifier", 0xFFFFFFFF, 0, true, 0},
        {"every 11-bit identifier counts as neither", 0, 0x7FF, false, 2},
        {"every identifier, 11-bit pair", 0, 0x1FFFFFFF, false, 1},
        {"some identifiers", 0x100, 0x0FF, false, 2},
    };
    for (const Case &c : cases) {
        ResultCode status = 0xDEADBEEF;
        EXPECT_TRUE(channel.SetAcceptanceFilter(static_cast<uint64_t>(c.code) << 32 | c.mask,
                                                c.extended, &status))
            << c.what;
        EXPECT_EQ(0u, status) << c.what;
        EXPECT_EQ(c.state, channel.GetFilterState()) << c.what;
        const SimClientState client = sim::ClientState(ZEKO_USB, channel.clientHandle());
        EXPECT_EQ(c.code, c.extended ? client.accCode29 : client.accCode11) << c.what;
        EXPECT_EQ(c.mask, c.extended ? client.accMask29 : client.accMask11) << c.what;
    }
    sim::ScriptStatus(ZEKO_USB, ZEKO_FN_SET_CLIENT_FILTER, ZEKO_ERROR_ILLPARAMVAL);
    EXPECT_FALSE(channel.SetAcceptanceFilter(0x1FFFFFFF, true));
    EXPECT_EQ(2, channel.GetFilterState()) << "a refused filter keeps the state";
}

TEST_F(ChannelSettingsTest, EchoFramesNeedNewFirmwareOnThatPart)
{
    struct Case {
        const char *what;
        uint32_t major;
        bool partReadable;
        ResultCode status;
        uint32_t echo;
    };
    const Case cases[] = {
        {"firmware 3.x", 3, true, ZEKO_ERROR_ILLPARAMTYPE, 0},
        {"firmware 4.0", 4, true, 0, 1},
        {"part number unreadable", 4, false, ZEKO_ERROR_ILLPARAMVAL, 0},
    };
    for (const Case &c : cases) {
        SimHardwareProps props = Adapter(10);
        props.firmware[0] = c.major;
        props.firmware[1] = 0;
        sim::SetHardware(ZEKO_USB, 1, props);
        CanChannel channel = Classic(ZEKO_USB, 1);
        ASSERT_EQ(0u, OpenChannel(channel));
        if (!c.partReadable) {
            ParamReply reply{};
            reply.status = ZEKO_ERROR_ILLPARAMVAL;
            sim::ScriptReply(ZEKO_USB, ZEKO_FN_GET_HW_PARAM, 0, &reply, sizeof(reply),
                             sizeof(reply));
        }
        const uint32_t netSets = Requests(ZEKO_USB, ZEKO_FN_SET_NET_PARAM);
        ResultCode status = 0xDEADBEEF;
        EXPECT_EQ(c.status == 0, channel.SetEchoFrames(true, &status)) << c.what;
        EXPECT_EQ(c.status, status) << c.what;
        EXPECT_EQ(c.echo, sim::NetState(ZEKO_USB, channel.netHandle()).echo) << c.what;
        EXPECT_EQ(c.echo, sim::ClientState(ZEKO_USB, channel.clientHandle()).echo) << c.what;
        EXPECT_EQ(c.echo != 0, channel.echoFramesAllowed()) << c.what;
        if (c.status != 0) {
            EXPECT_EQ(netSets, Requests(ZEKO_USB, ZEKO_FN_SET_NET_PARAM)) << c.what << ": sent";
        }
    }
}

TEST_F(ChannelSettingsTest, FilterOperationsAndTheFilterState)
{
    CanChannel channel = Classic(ZEKO_USB, 1);
    ASSERT_EQ(0u, OpenChannel(channel));
    const uint8_t c = channel.clientHandle();
    ASSERT_EQ(1, channel.GetFilterState());

    ResultCode status = 0xDEADBEEF;
    EXPECT_TRUE(channel.CloseFilter(&status));
    EXPECT_EQ(0u, status);
    EXPECT_EQ(0, channel.GetFilterState());
    EXPECT_EQ(0u, sim::ClientState(ZEKO_USB, c).rangeCount);
    EXPECT_EQ(0u, sim::ClientState(ZEKO_USB, c).param56);

    EXPECT_TRUE(channel.FilterMessages(0x100, 0x1FF, 0, &status));
    EXPECT_EQ(2, channel.GetFilterState());
    EXPECT_TRUE(channel.FilterMessages(0x300, 0x3FF, 0, &status));
    SimClientState client = sim::ClientState(ZEKO_USB, c);
    ASSERT_EQ(2u, client.rangeCount);
    EXPECT_EQ(0x100u, client.ranges[0].from);
    EXPECT_EQ(0x1FFu, client.ranges[0].to);
    EXPECT_EQ(0, client.ranges[0].extended);
    EXPECT_EQ(0x300u, client.ranges[1].from);
    EXPECT_EQ(1u, client.param56) << "11-bit ranges";
    EXPECT_EQ(2, channel.GetFilterState());

    EXPECT_TRUE(channel.FilterMessages(0, 0x7FF, 0, &status));
    EXPECT_EQ(1, channel.GetFilterState()) << "the whole 11-bit range";

    ASSERT_TRUE(channel.CloseFilter(nullptr));
    const uint32_t clientSets = Requests(ZEKO_USB, ZEKO_FN_SET_CLIENT_PARAM);
    EXPECT_TRUE(channel.FilterMessages(0x1000, 0x1FFFF, 1, &status));
    EXPECT_EQ(clientSets, Requests(ZEKO_USB, ZEKO_FN_SET_CLIENT_PARAM)) << "29-bit ranges";
    EXPECT_EQ(1, sim::ClientState(ZEKO_USB, c).ranges[0].extended);
    EXPECT_EQ(2, channel.GetFilterState());
    EXPECT_TRUE(channel.FilterMessages(0, 0x1FFFFFFF, 1, &status));
    EXPECT_EQ(1, channel.GetFilterState()) << "the whole 29-bit range";

    ASSERT_TRUE(channel.CloseFilter(nullptr));
    EXPECT_TRUE(channel.OpenFilter(&status));
    EXPECT_EQ(1, channel.GetFilterState());
    EXPECT_EQ(1, sim::ClientState(ZEKO_USB, c).ranges[0].all);
}

TEST_F(ChannelSettingsTest, RefusedFilterRequests)
{
    CanChannel channel = Classic(ZEKO_USB, 1);
    ASSERT_EQ(0u, OpenChannel(channel));

    sim::ScriptStatus(ZEKO_USB, ZEKO_FN_REMOVE_ALL_MSGS, ZEKO_ERROR_ILLNET);
    ResultCode status = 0;
    EXPECT_FALSE(channel.CloseFilter(&status));
    EXPECT_EQ(ZEKO_ERROR_ILLNET, status);
    EXPECT_EQ(1, channel.GetFilterState()) << "still open";

    ASSERT_TRUE(channel.CloseFilter(nullptr));
    sim::ScriptStatus(ZEKO_USB, ZEKO_FN_REGISTER_MSG, ZEKO_ERROR_ILLPARAMVAL);
    EXPECT_FALSE(channel.FilterMessages(0x100, 0x1FF, 0, &status));
    EXPECT_EQ(ZEKO_ERROR_ILLPARAMVAL, status);
    EXPECT_EQ(0, channel.GetFilterState()) << "still closed";

    sim::ScriptStatus(ZEKO_USB, ZEKO_FN_REGISTER_MSG, ZEKO_ERROR_ILLPARAMVAL);
    EXPECT_FALSE(channel.OpenFilter(&status));
    EXPECT_EQ(0, channel.GetFilterState()) << "still closed";
}

}  // namespace
