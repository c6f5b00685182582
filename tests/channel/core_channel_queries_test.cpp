// Queries of an own channel and of a hardware, read back from what the
// simulated driver was configured with or was told by the settings.
#include <cstring>
#include <functional>

#include "ChannelFixture.h"
#include "channel/HardwareQueries.h"

namespace {

constexpr const char *kOldFirmwarePart = "QRTZ-004410/004411";

class ChannelQueriesTest : public ChannelTest {
protected:
    void SetUp() override
    {
        ChannelTest::SetUp();
        sim::SetDrivers(sim::Driver(ZEKO_USB) | sim::Driver(ZEKO_LAN));
        sim::SetHardware(ZEKO_USB, 1, Adapter());
    }

    static SimHardwareProps Adapter()
    {
        SimHardwareProps props = sim::FdHardware("USB adapter \xE4");  // a-umlaut in code page 1252
        props.controllerNumber = 0x102;
        props.deviceId = 0x55;
        props.fiveVolts = 1;
        std::strcpy(props.partNumber, "PN-1234");
        props.firmware[0] = 4;
        props.firmware[1] = 1;
        props.firmware[2] = 7;
        props.interframeMax = 10;
        props.digitalIo = 1;
        props.digitalInputs = 0x30;
        props.analogValue = 1234;
        return props;
    }

    static SimHardwareProps LanDevice()
    {
        SimHardwareProps props = sim::FdHardware("LAN device");
        props.modeWord = 0x4;
        std::strcpy(props.ipAddress, "192.168.1.20");
        props.btr0btr1 = 0x002B;
        props.fdTiming = Fd500k2M().ToParamRecord();
        return props;
    }

    static void SetFirmware(const char *partNumber, uint32_t major, uint32_t minor)
    {
        SimHardwareProps props = Adapter();
        std::strcpy(props.partNumber, partNumber);
        props.firmware[0] = major;
        props.firmware[1] = minor;
        props.firmware[2] = 9;
        sim::SetHardware(ZEKO_USB, 1, props);
    }

    static void ScriptFailedParamRead(uint32_t function, ResultCode status)
    {
        ParamReply reply{};
        reply.status = status;
        sim::ScriptReply(ZEKO_USB, function, 0, &reply, sizeof(reply), sizeof(reply));
    }
};

const wchar_t kFdText[] = L"f_clock=80000000,nom_brp=10,nom_tseg1=12,nom_tseg2=3,nom_sjw=1,"
                          L"data_brp=4,data_tseg1=7,data_tseg2=2,data_sjw=1";

TEST_F(ChannelQueriesTest, HardwareQueries)
{
    sim::SetHardware(ZEKO_LAN, 1, LanDevice());
    struct Case {
        const char *what;
        std::function<uint32_t(ResultCode *)> number;
        uint32_t value;
        ResultCode status;
    };
    const Case numbers[] = {
        {"controller number", [](ResultCode *s) { return QueryControllerNumber(ZEKO_USB, 1, s); }, 0x102, 0},
        {"device id", [](ResultCode *s) { return QueryDeviceId(ZEKO_USB, 1, s); }, 0x55, 0},
        {"5-volt power", [](ResultCode *s) { return QueryFiveVoltsPower(ZEKO_USB, 1, s); }, 1, 0},
        {"LAN device bit rate", [](ResultCode *s) { return QueryHardwareBitrate(ZEKO_LAN, 1, s); }, 0x002B, 0},
        {"no such hardware", [](ResultCode *s) { return QueryDeviceId(ZEKO_USB, 9, s); }, 0, ZEKO_ERROR_ILLHW},
    };
    for (const Case &c : numbers) {
        ResultCode status = 0xDEADBEEF;
        EXPECT_EQ(c.value, c.number(&status)) << c.what;
        EXPECT_EQ(c.status, status) << c.what;
    }

    struct TextCase {
        const char *what;
        std::function<std::wstring(ResultCode *)> text;
        const wchar_t *value;
        ResultCode status;
    };
    const TextCase texts[] = {
        {"name, through the ANSI code page", [](ResultCode *s) { return QueryHardwareName(ZEKO_USB, 1, s); }, L"USB adapter \u00E4", 0},
        {"part number", [](ResultCode *s) { return QueryPartNumber(ZEKO_USB, 1, s); }, L"PN-1234", 0},
        {"firmware", [](ResultCode *s) { return QueryFirmwareVersionText(ZEKO_USB, 1, s); }, L"4.1.7", 0},
        {"IP address", [](ResultCode *s) { return QueryIpAddress(ZEKO_LAN, 1, s); }, L"192.168.1.20", 0},
        {"no IP address on USB", [](ResultCode *s) { return QueryIpAddress(ZEKO_USB, 1, s); }, L"", ZEKO_ERROR_ILLPARAMTYPE},
        {"CAN FD timing", [](ResultCode *s) { return QueryHardwareFdBitrateText(ZEKO_LAN, 1, s); }, kFdText, 0},
        {"no such hardware", [](ResultCode *s) { return QueryHardwareName(ZEKO_USB, 9, s); }, L"", ZEKO_ERROR_ILLHW},
        {"no firmware of no hardware", [](ResultCode *s) { return QueryFirmwareVersionText(ZEKO_USB, 9, s); }, L"", ZEKO_ERROR_ILLHW},
    };
    for (const TextCase &c : texts) {
        ResultCode status = 0xDEADBEEF;
        EXPECT_EQ(c.value, c.text(&status)) << c.what;
        EXPECT_EQ(c.status, status) << c.what;
    }
}

TEST_F(ChannelQueriesTest, QueriesOfAConnectedClassicChannel)
{
    CanChannel channel = Classic(ZEKO_USB, 1);
    ASSERT_EQ(0u, OpenChannel(channel));
    ASSERT_TRUE(channel.SetDigitalIoConfiguration(0x0F));
    ASSERT_TRUE(channel.SetDigitalIoValue(0x05));
    ASSERT_TRUE(channel.SetReceiveEvent(0x12345678));
    ASSERT_TRUE(channel.SetInterframeDelay(7));
    ASSERT_TRUE(channel.SetAcceptanceFilter(0x000007FF00000003ull, false));

    struct Case { const char *what; std::function<uint64_t(ResultCode *)> query; uint64_t value; };
    const Case cases[] = {
        {"net hardware", [&](ResultCode *s) { return channel.GetNetHardware(s); }, 1},
        {"bit rate", [&](ResultCode *s) { return channel.GetBitrate(s); }, k500k},
        {"nominal bus speed", [&](ResultCode *s) { return channel.GetBusSpeed(true, s); }, 500000},
        {"data bus speed", [&](ResultCode *s) { return channel.GetBusSpeed(false, s); }, 500000},
        {"listen-only", [&](ResultCode *s) { return channel.GetListenOnly(s); }, 0},
        {"interframe delay", [&](ResultCode *s) { return channel.GetInterframeDelay(s); }, 7},
        {"11-bit filter", [&](ResultCode *s) { return channel.GetAcceptanceFilter(false, s); }, 0x000007FF00000003ull},
        {"29-bit filter", [&](ResultCode *s) { return channel.GetAcceptanceFilter(true, s); }, 0x1FFFFFFFull},
        {"digital configuration", [&](ResultCode *s) { return channel.GetDigitalIoConfiguration(s); }, 0x0F},
        // Outputs from the latch, inputs from the pins.
        {"digital value", [&](ResultCode *s) { return channel.GetDigitalIoValue(s); }, 0x35},
        {"analog value", [&](ResultCode *s) { return channel.GetAnalogIoValue(s); }, 1234},
        {"receive event", [&](ResultCode *s) { return channel.GetReceiveEvent(s); }, 0x12345678},
    };
    for (const Case &c : cases) {
        ResultCode status = 0xDEADBEEF;
        channel.SetLastStatus(0xDEADBEEF);
        EXPECT_EQ(c.value, c.query(&status)) << c.what;
        EXPECT_EQ(0u, status) << c.what;
        EXPECT_EQ(0u, channel.lastStatus()) << c.what;
    }

    // The driver delivers every kind to a new client; the channel refuses
    // error frames, so those do not reach the application.
    const SimClientState client = sim::ClientState(ZEKO_USB, channel.clientHandle());
    struct FlagCase { const char *what; std::function<uint32_t()> query; uint32_t driver; uint32_t value; };
    const FlagCase flags[] = {
        {"error frames", [&] { return channel.GetAllowErrorFrames(); }, client.errorFrames, 0},
        {"status records", [&] { return channel.GetAllowStatusFrames(); }, client.statusFrames, 1},
        {"remote frames", [&] { return channel.GetAllowRtrFrames(); }, client.remoteFrames, 1},
    };
    for (const FlagCase &c : flags) {
        EXPECT_EQ(1u, c.driver) << c.what;
        EXPECT_EQ(c.value, c.query()) << c.what;
    }
    ASSERT_TRUE(channel.SetAllowErrorFrames(true));
    EXPECT_EQ(1u, channel.GetAllowErrorFrames());
    ASSERT_TRUE(channel.SetAllowErrorFrames(false));
    EXPECT_EQ(0u, channel.GetAllowErrorFrames());
    ASSERT_TRUE(channel.SetListenOnly(true));
    EXPECT_EQ(1u, channel.GetListenOnly());
}

TEST_F(ChannelQueriesTest, BusSpeedsFollowTheBitRate)
{
    struct Case { uint16_t btr0btr1; uint32_t speed; };
    const Case cases[] = {{0x001C, 500000}, {0x0014, 1000000}, {0x011C, 250000}};
    for (const Case &c : cases) {
        CanChannel channel = Classic(ZEKO_USB, 1, c.btr0btr1);
        ASSERT_EQ(0u, OpenChannel(channel));
        EXPECT_EQ(c.speed, channel.GetBusSpeed(true)) << std::hex << c.btr0btr1;
        EXPECT_EQ(c.speed, channel.GetBusSpeed(false)) << std::hex << c.btr0btr1;
    }
}

TEST_F(ChannelQueriesTest, BitRateQueriesOfTheOtherModeAreNotAllowed)
{
    CanChannel fd(ZEKO_USB, 1, Fd500k2M());
    ASSERT_EQ(0u, OpenChannel(fd));
    ResultCode status = 0;
    EXPECT_EQ(0, fd.GetBitrate(&status));
    EXPECT_EQ(ZEKO_ERROR_NOT_ALLOWED, status);
    EXPECT_EQ(kFdText, fd.GetFdBitrateText(&status));
    EXPECT_EQ(0u, status);
    EXPECT_EQ(500000u, fd.GetBusSpeed(true));
    EXPECT_EQ(2000000u, fd.GetBusSpeed(false));
    fd.Close();

    CanChannel classic = Classic(ZEKO_USB, 1);
    ASSERT_EQ(0u, OpenChannel(classic));
    EXPECT_EQ(L"", classic.GetFdBitrateText(&status));
    EXPECT_EQ(ZEKO_ERROR_NOT_ALLOWED, status);
}

TEST_F(ChannelQueriesTest, QueriesOfAChannelThatIsNotConnectedAskNothing)
{
    CanChannel channel = Classic(ZEKO_USB, 1);
    const uint64_t all32 = 0xFFFFFFFFu;
    const uint64_t all64 = ~0ull;
    struct Case { const char *what; std::function<uint64_t(ResultCode *)> query; uint64_t failure; };
    const Case cases[] = {
        {"net hardware", [&](ResultCode *s) { return channel.GetNetHardware(s); }, 0},
        {"bit rate", [&](ResultCode *s) { return channel.GetBitrate(s); }, 0},
        {"CAN FD text", [&](ResultCode *s) { return channel.GetFdBitrateText(s).size(); }, 0},
        {"bus speed", [&](ResultCode *s) { return channel.GetBusSpeed(true, s); }, 0},
        {"listen-only", [&](ResultCode *s) { return channel.GetListenOnly(s); }, 0},
        {"error frames", [&](ResultCode *s) { return channel.GetAllowErrorFrames(s); }, 0},
        {"status records", [&](ResultCode *s) { return channel.GetAllowStatusFrames(s); }, 0},
        {"remote frames", [&](ResultCode *s) { return channel.GetAllowRtrFrames(s); }, 0},
        {"interframe delay", [&](ResultCode *s) { return channel.GetInterframeDelay(s); }, all32},
        {"acceptance filter", [&](ResultCode *s) { return channel.GetAcceptanceFilter(false, s); }, all64},
        {"digital configuration", [&](ResultCode *s) { return channel.GetDigitalIoConfiguration(s); }, all32},
        {"digital value", [&](ResultCode *s) { return channel.GetDigitalIoValue(s); }, all32},
        {"analog value", [&](ResultCode *s) { return channel.GetAnalogIoValue(s); }, all32},
        {"receive event", [&](ResultCode *s) { return channel.GetReceiveEvent(s); }, all64},
        {"echo frames", [&](ResultCode *s) { return channel.GetEchoFrames(s); }, 0},
    };
    const uint32_t before = AllRequests(ZEKO_USB);
    for (const Case &c : cases) {
        ResultCode status = 0;
        channel.SetLastStatus(0);
        EXPECT_EQ(c.failure, c.query(&status)) << c.what;
        EXPECT_EQ(ZEKO_ERROR_NOT_INITIALIZED, status) << c.what;
        EXPECT_EQ(ZEKO_ERROR_NOT_INITIALIZED, channel.lastStatus()) << c.what;
    }
    EXPECT_EQ(before, AllRequests(ZEKO_USB));
    EXPECT_EQ(0, channel.GetFilterState());
}

TEST_F(ChannelQueriesTest, EchoFramesOfOldAndNewFirmware)
{
    struct Case {
        const char *what;
        const char *part;
        uint32_t major, minor;
        bool old;
        ResultCode status;
    };
    const Case cases[] = {
        {"that part, firmware 3.9", kOldFirmwarePart, 3, 9, true, ZEKO_ERROR_ILLPARAMTYPE},
        {"that part, firmware 4.0", kOldFirmwarePart, 4, 0, false, 0},
        {"another part, firmware 3.9", "PN-1234", 3, 9, false, 0},
    };
    for (const Case &c : cases) {
        SetFirmware(c.part, c.major, c.minor);
        CanChannel channel = Classic(ZEKO_USB, 1);
        ASSERT_EQ(0u, OpenChannel(channel)) << c.what;
        ResultCode status = 0xDEADBEEF;
        EXPECT_EQ(c.old, channel.IsOldFirmwareDevice(&status)) << c.what;
        EXPECT_EQ(0u, status) << c.what;

        // Net echo off: no client request is needed.
        const uint32_t clientReads = Requests(ZEKO_USB, ZEKO_FN_GET_CLIENT_PARAM);
        EXPECT_EQ(0u, channel.GetEchoFrames(&status)) << c.what;
        EXPECT_EQ(c.status, status) << c.what;
        EXPECT_EQ(clientReads, Requests(ZEKO_USB, ZEKO_FN_GET_CLIENT_PARAM)) << c.what;
        if (!c.old) {
            ASSERT_TRUE(channel.SetEchoFrames(true)) << c.what;
            EXPECT_EQ(1u, channel.GetEchoFrames(&status)) << c.what;
            EXPECT_EQ(0u, status) << c.what;
        }
    }
}

TEST_F(ChannelQueriesTest, EchoFramesOfADeviceWhosePartNumberCannotBeRead)
{
    CanChannel channel = Classic(ZEKO_USB, 1);
    ASSERT_EQ(0u, OpenChannel(channel));
    ScriptFailedParamRead(ZEKO_FN_GET_HW_PARAM, ZEKO_ERROR_ILLPARAMVAL);
    const uint32_t netReads = Requests(ZEKO_USB, ZEKO_FN_GET_NET_PARAM);
    ResultCode status = 0;
    EXPECT_EQ(0u, channel.GetEchoFrames(&status));
    EXPECT_EQ(ZEKO_ERROR_ILLPARAMVAL, status);
    EXPECT_EQ(netReads, Requests(ZEKO_USB, ZEKO_FN_GET_NET_PARAM));
}

TEST_F(ChannelQueriesTest, AFailedReadGivesTheFailureValue)
{
    CanChannel channel = Classic(ZEKO_USB, 1);
    ASSERT_EQ(0u, OpenChannel(channel));
    struct Case { const char *what; uint32_t function; std::function<uint64_t(ResultCode *)> query; uint64_t failure; };
    const Case cases[] = {
        {"interframe limit", ZEKO_FN_GET_HW_PARAM, [&](ResultCode *s) { return channel.GetInterframeDelay(s); }, 0xFFFFFFFFu},
        {"acceptance code", ZEKO_FN_GET_CLIENT_PARAM, [&](ResultCode *s) { return channel.GetAcceptanceFilter(true, s); }, ~0ull},
        {"digital record", ZEKO_FN_GET_PARAM, [&](ResultCode *s) { return channel.GetDigitalIoValue(s); }, 0xFFFFFFFFu},
        {"bit rate", ZEKO_FN_GET_HW_PARAM, [&](ResultCode *s) { return channel.GetBitrate(s); }, 0},
    };
    for (const Case &c : cases) {
        if (c.function == ZEKO_FN_GET_PARAM) {
            ZekoParamErrorRecord refused{};
            refused.size = sizeof(refused);
            refused.type = ZEKO_PARAM_ERROR_TYPE;
            refused.status = ZEKO_ERROR_ILLPARAMVAL;
            sim::ScriptReply(ZEKO_USB, c.function, 0, &refused, sizeof(refused), sizeof(refused));
        } else {
            ScriptFailedParamRead(c.function, ZEKO_ERROR_ILLPARAMVAL);
        }
        ResultCode status = 0;
        EXPECT_EQ(c.failure, c.query(&status)) << c.what;
        EXPECT_EQ(ZEKO_ERROR_ILLPARAMVAL, status) << c.what;
        EXPECT_EQ(ZEKO_ERROR_ILLPARAMVAL, channel.lastStatus()) << c.what;
    }
}

}  // namespace
