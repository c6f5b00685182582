// A channel's attachment to the simulated USB driver: opening registers a
// client and finds or registers the net, closing removes what the channel
// holds; own nets are joined by their Quillmore names.
#include <cstring>
#include <string>

#include "ChannelFixture.h"
#include "driverclient/DriverClient.h"

namespace {

class ChannelAttachTest : public ChannelTest {
protected:
    void SetUp() override
    {
        ChannelTest::SetUp();
        for (uint8_t hw = 1; hw <= 3; ++hw)
            sim::SetHardware(ZEKO_USB, hw, sim::FdHardware("USB adapter"));
    }
};

TEST_F(ChannelAttachTest, TheTraceWriterGetsTheChannelsHandleAndName)
{
    struct Case {
        DeviceType type;
        uint8_t index;
        bool fd;
        ChannelHandle handle;
        const wchar_t *name;
    };
    const Case cases[] = {
        {ZEKO_USB, 1, false, 0x51, L"ZEKO_USBBUS1"},
        {ZEKO_USB, 9, false, 0x509, L"ZEKO_USBBUS9"},  // the long form beyond 8
        {ZEKO_ISA, 8, false, 0x28, L"ZEKO_ISABUS8"},
        {ZEKO_LAN, 1, false, 0x801, L"ZEKO_LANBUS1"},  // LAN always long
        {ZEKO_PCI, 16, true, 0x410, L"ZEKO_PCIBUS16"},
    };
    for (const Case &c : cases) {
        CanChannel classic = Classic(c.type, c.index);
        CanChannel fd(c.type, c.index, Fd500k2M());
        CanChannel &channel = c.fd ? fd : classic;
        EXPECT_EQ(c.handle, channel.trace().channelHandle()) << c.name;
        EXPECT_EQ(c.name, channel.trace().channelName());
        EXPECT_EQ(c.fd ? 1 : 0, channel.trace().canFd) << c.name;
        EXPECT_EQ(ZEKO_ERROR_NOT_INITIALIZED, channel.lastStatus()) << c.name;
    }
}

TEST_F(ChannelAttachTest, EveryClassicChannelAsksTheIsaAndDongleDriverVersions)
{
    sim::SetDrivers(sim::Driver(ZEKO_ISA) | sim::Driver(ZEKO_DNG) | sim::Driver(ZEKO_USB));
    const uint32_t isa = Requests(ZEKO_ISA, ZEKO_FN_GET_DRIVER_PARAM);
    const uint32_t dongle = Requests(ZEKO_DNG, ZEKO_FN_GET_DRIVER_PARAM);
    CanChannel classic = Classic(ZEKO_USB, 1);
    EXPECT_EQ(isa + 1, Requests(ZEKO_ISA, ZEKO_FN_GET_DRIVER_PARAM));
    EXPECT_EQ(dongle + 1, Requests(ZEKO_DNG, ZEKO_FN_GET_DRIVER_PARAM));
    CanChannel fd(ZEKO_USB, 1, Fd500k2M());
    EXPECT_EQ(isa + 1, Requests(ZEKO_ISA, ZEKO_FN_GET_DRIVER_PARAM));
}

TEST_F(ChannelAttachTest, SetDefaultsKeepsTheSettingsOfARunningTrace)
{
    wchar_t temp[MAX_PATH] = {};
    ASSERT_NE(0u, GetTempPathW(MAX_PATH, temp));
    CanChannel channel = Classic(ZEKO_USB, 1);
    ASSERT_TRUE(channel.trace().SetLocation(temp));
    channel.trace().sizeLimit = 4096;
    channel.trace().SetConfiguration(ZEKO_TRACEFLAG_OVERWRITE);
    ASSERT_TRUE(channel.trace().SetStatus(true));
    channel.SetDefaults();
    EXPECT_EQ(4096u, channel.trace().sizeLimit);
    EXPECT_EQ(0x51, channel.trace().channelHandle());

    const std::wstring file = channel.trace().file().path();
    ASSERT_TRUE(channel.trace().SetStatus(false));
    DeleteFileW(file.c_str());
    channel.SetDefaults();
    EXPECT_EQ(10485760u, channel.trace().sizeLimit);
    EXPECT_EQ(0, channel.trace().channelHandle());
    EXPECT_EQ(L"ZEKO_NONEBUS", channel.trace().channelName());
}

TEST_F(ChannelAttachTest, OpenRegistersClientAndNetAndCloseRemovesThem)
{
    CanChannel channel = Classic(ZEKO_USB, 1);
    ASSERT_EQ(0u, OpenChannel(channel));
    EXPECT_TRUE(channel.connected());
    EXPECT_EQ(1, channel.hardwareHandle());
    EXPECT_EQ(1, channel.netHandle());
    EXPECT_TRUE(channel.receiveEnabled());
    EXPECT_EQ(1, channel.GetFilterState());

    SimNetState net = sim::NetState(ZEKO_USB, 1);
    EXPECT_STREQ("Quillmore_USB_16", net.name);
    EXPECT_EQ(1u, net.hw);
    EXPECT_EQ(k500k, net.btr0btr1);
    EXPECT_EQ(1u, net.clients);
    SimClientState client = sim::ClientState(ZEKO_USB, channel.clientHandle());
    EXPECT_STREQ("Quillmore_USB_16_Cl_", client.name);
    EXPECT_EQ(1ull << 1, client.nets);
    ASSERT_EQ(1u, client.rangeCount);
    EXPECT_EQ(1, client.ranges[0].all);
    EXPECT_EQ(0u, client.fdMode);

    const uint8_t clientHandle = channel.clientHandle();
    channel.Close();
    EXPECT_EQ(0u, channel.lastStatus());
    EXPECT_FALSE(channel.connected());
    EXPECT_EQ(0, channel.clientHandle());
    EXPECT_EQ(0, channel.netHandle());
    EXPECT_EQ(0, channel.hardwareHandle());
    EXPECT_EQ(0u, sim::NetState(ZEKO_USB, 1).used);
    EXPECT_EQ(0u, sim::ClientState(ZEKO_USB, clientHandle).used);
}

TEST_F(ChannelAttachTest, ReceiveStaysOffWhenThePresetSaysSo)
{
    CanChannel channel = Classic(ZEKO_USB, 1);
    ASSERT_TRUE(channel.Open(nullptr, false, false, false));
    EXPECT_FALSE(channel.receiveEnabled());
}

TEST_F(ChannelAttachTest, OpenOfAConnectedChannelClosesItFirst)
{
    CanChannel channel = Classic(ZEKO_USB, 1);
    ASSERT_EQ(0u, OpenChannel(channel));
    const uint32_t removedClients = Requests(ZEKO_USB, ZEKO_FN_REMOVE_CLIENT);
    const uint32_t removedNets = Requests(ZEKO_USB, ZEKO_FN_REMOVE_NET);
    ASSERT_EQ(0u, OpenChannel(channel));
    EXPECT_EQ(removedClients + 1, Requests(ZEKO_USB, ZEKO_FN_REMOVE_CLIENT));
    EXPECT_EQ(removedNets + 1, Requests(ZEKO_USB, ZEKO_FN_REMOVE_NET));
    EXPECT_EQ(1u, sim::NetState(ZEKO_USB, 1).clients);
}

TEST_F(ChannelAttachTest, MissingDriverFailsWithoutRemovingAnything)
{
    // The PC card driver is never opened in this process, so it stays missing.
    CanChannel channel = Classic(ZEKO_PCCARD, 1);
    ResultCode status = 0;
    EXPECT_FALSE(channel.Open(&status, false, true, false));
    EXPECT_EQ(ZEKO_ERROR_NODRIVER, status);
    EXPECT_EQ(ZEKO_ERROR_NODRIVER, channel.lastStatus());
    EXPECT_EQ(0u, AllRequests(ZEKO_PCCARD));
}

TEST_F(ChannelAttachTest, SecondChannelJoinsAnOwnNetOfTheSameRate)
{
    CanChannel first = Classic(ZEKO_USB, 3);
    ASSERT_EQ(0u, OpenChannel(first));
    ASSERT_STREQ("Quillmore_USB_14", sim::NetState(ZEKO_USB, first.netHandle()).name);

    CanChannel second = Classic(ZEKO_USB, 3);
    ASSERT_EQ(0u, OpenChannel(second));
    EXPECT_EQ(first.netHandle(), second.netHandle());
    EXPECT_EQ(3, second.hardwareHandle());
    EXPECT_EQ(2u, sim::NetState(ZEKO_USB, first.netHandle()).clients);

    // The driver keeps the net that the first channel still uses.
    second.Close();
    EXPECT_EQ(0u, second.lastStatus());
    EXPECT_EQ(1u, sim::NetState(ZEKO_USB, first.netHandle()).used);
    EXPECT_EQ(1u, sim::NetState(ZEKO_USB, first.netHandle()).clients);
}

TEST_F(ChannelAttachTest, BitrateAdaptingJoinsAnOwnNetOfAnotherRate)
{
    CanChannel first = Classic(ZEKO_USB, 3, k250k);
    ASSERT_EQ(0u, OpenChannel(first));

    CanChannel adapting = Classic(ZEKO_USB, 3, k500k);
    EXPECT_EQ(ZEKO_ERROR_IRREGULARITIES, OpenChannel(adapting, true));
    EXPECT_TRUE(adapting.connected());
    EXPECT_EQ(first.netHandle(), adapting.netHandle());
    EXPECT_EQ(k250k, sim::NetState(ZEKO_USB, first.netHandle()).btr0btr1);
}

TEST_F(ChannelAttachTest, StrictChannelReplacesAnUnusedOwnNetOfAnotherRate)
{
    RegisterNet(ZEKO_USB, 5, "Quillmore_USB_16", 1, k250k);
    CanChannel channel = Classic(ZEKO_USB, 1, k500k);
    EXPECT_EQ(ZEKO_ERROR_IRREGULARITIES, OpenChannel(channel));
    EXPECT_EQ(0u, sim::NetState(ZEKO_USB, 5).used);
    EXPECT_EQ(1, channel.netHandle());
    SimNetState net = sim::NetState(ZEKO_USB, 1);
    EXPECT_STREQ("Quillmore_USB_16", net.name);
    EXPECT_EQ(k500k, net.btr0btr1);
}

TEST_F(ChannelAttachTest, StrictChannelFailsOnAnOwnNetOfAnotherRateInUse)
{
    RegisterNet(ZEKO_USB, 5, "Quillmore_USB_16", 1, k250k);
    const uint8_t other = ConnectOtherClient(ZEKO_USB, "Quillmore_USB_16");
    CanChannel channel = Classic(ZEKO_USB, 1, k500k);
    ResultCode status = 0;
    EXPECT_FALSE(channel.Open(&status, false, true, false));
    EXPECT_EQ(ZEKO_ERROR_NETINUSE, status);
    EXPECT_FALSE(channel.connected());
    // Only the channel's own client went; the other application's net stays.
    SimNetState net = sim::NetState(ZEKO_USB, 5);
    EXPECT_EQ(1u, net.used);
    EXPECT_EQ(1u, net.clients);
    EXPECT_EQ(1u, sim::ClientState(ZEKO_USB, other).used);
    EXPECT_EQ(0u, sim::ClientState(ZEKO_USB, other + 1).used);
}

TEST_F(ChannelAttachTest, CanFdChannelRegistersItsNetFromHandle33WithItsTiming)
{
    RegisterNet(ZEKO_USB, 33, "Taken", 2, k500k);
    CanChannel channel(ZEKO_USB, 1, Fd500k2M());
    ASSERT_EQ(0u, OpenChannel(channel));
    EXPECT_EQ(34, channel.netHandle());
    SimNetState net = sim::NetState(ZEKO_USB, 34);
    EXPECT_STREQ("Quillmore_USB_16", net.name);
    EXPECT_EQ(1u, net.fd);
    EXPECT_EQ(80000000u, net.timing.fClock);
    EXPECT_EQ(10u, net.timing.nomBrp);
    EXPECT_EQ(12u, net.timing.nomTseg1);
    EXPECT_EQ(3u, net.timing.nomTseg2);
    EXPECT_EQ(4u, net.timing.dataBrp);
    EXPECT_EQ(7u, net.timing.dataTseg1);
    EXPECT_EQ(2u, net.timing.dataTseg2);
    EXPECT_EQ(1u, sim::ClientState(ZEKO_USB, channel.clientHandle()).fdMode);
}

TEST_F(ChannelAttachTest, CanFdChannelRefusesAClassicOwnNet)
{
    RegisterNet(ZEKO_USB, 5, "Quillmore_USB_16", 1, k500k);
    CanChannel channel(ZEKO_USB, 1, Fd500k2M());
    ResultCode status = 0;
    EXPECT_FALSE(channel.Open(&status, false, true, false));
    EXPECT_EQ(ZEKO_ERROR_ILLMODE, status);
}

TEST_F(ChannelAttachTest, CanFdNetThatRefusesTheTimingIsNotLeftBehind)
{
    // The hardware claims CAN FD operation but refuses CAN FD timings.
    SimHardwareProps props = sim::Hardware("USB adapter");
    props.modeWord = 0x5;
    sim::SetHardware(ZEKO_USB, 1, props);
    CanChannel channel(ZEKO_USB, 1, Fd500k2M());
    ResultCode status = 0;
    EXPECT_FALSE(channel.Open(&status, false, true, false));
    EXPECT_EQ(ZEKO_ERROR_ILLMODE, status);
    for (uint8_t net = 1; net <= 64; ++net)
        EXPECT_EQ(0u, sim::NetState(ZEKO_USB, net).used) << "net " << int(net);
}

TEST_F(ChannelAttachTest, NoFreeNetHandleFailsAndLeavesOthersNetsAlone)
{
    // Nets 33 to 64 belong to other applications' hardware.
    for (uint8_t net = 33; net <= 64; ++net) {
        sim::SetHardware(ZEKO_USB, net, sim::FdHardware("Other"));
        RegisterNet(ZEKO_USB, net, ("Other_" + std::to_string(net)).c_str(), net, k500k);
    }
    CanChannel channel(ZEKO_USB, 1, Fd500k2M());
    ResultCode status = 0;
    EXPECT_FALSE(channel.Open(&status, false, true, false));
    EXPECT_EQ(ZEKO_ERROR_RESOURCE, status);
    for (uint8_t net = 33; net <= 64; ++net)
        EXPECT_EQ(1u, sim::NetState(ZEKO_USB, net).used) << "net " << int(net);
}

TEST_F(ChannelAttachTest, ListenOnlyChannelSetsTheNetAndLeavesTheBusAlone)
{
    sim::InjectBusStatus(ZEKO_USB, 1, ZEKO_ERROR_BUSOFF);
    const uint32_t statusReads = Requests(ZEKO_USB, ZEKO_FN_STATUS);
    CanChannel channel = Classic(ZEKO_USB, 1);
    ResultCode status = 0;
    ASSERT_TRUE(channel.Open(&status, true, true, false));
    EXPECT_EQ(0u, status);
    EXPECT_EQ(1u, sim::NetState(ZEKO_USB, 1).listenOnly);
    EXPECT_EQ(1u, sim::HardwareState(ZEKO_USB, 1).props.listenOnly);
    EXPECT_EQ(statusReads, Requests(ZEKO_USB, ZEKO_FN_STATUS));
    EXPECT_EQ(0u, sim::HardwareState(ZEKO_USB, 1).resets);
    EXPECT_EQ(0u, Requests(ZEKO_USB, ZEKO_FN_SET_HW_PARAM));
}

TEST_F(ChannelAttachTest, ListenOnlyFallsBackToTheHardwareWhenTheNetRefuses)
{
    const StatusReply refused{ZEKO_ERROR_ILLPARAMTYPE};
    sim::ScriptReply(ZEKO_USB, ZEKO_FN_SET_NET_PARAM, 0, &refused, sizeof(refused),
                     sizeof(refused));
    CanChannel channel = Classic(ZEKO_USB, 1);
    ResultCode status = 0;
    ASSERT_TRUE(channel.Open(&status, true, true, false));
    EXPECT_EQ(0u, status);
    SimCapturedRequest set = sim::LastRequest(ZEKO_USB, ZEKO_FN_SET_HW_PARAM);
    ASSERT_EQ(1u, set.count);
    ParamSetRequest request;
    std::memcpy(&request, set.data, sizeof(request));
    EXPECT_EQ(1, request.handle);
    EXPECT_EQ(49, request.param);
    EXPECT_EQ(1u, request.value);
    EXPECT_EQ(1u, sim::HardwareState(ZEKO_USB, 1).props.listenOnly);
}

TEST_F(ChannelAttachTest, ListenOnlyChannelFailsWhenNeitherNetNorHardwareTakesTheMode)
{
    const StatusReply refused{ZEKO_ERROR_ILLPARAMTYPE};
    sim::ScriptReply(ZEKO_USB, ZEKO_FN_SET_NET_PARAM, 0, &refused, sizeof(refused),
                     sizeof(refused));
    sim::ScriptReply(ZEKO_USB, ZEKO_FN_SET_HW_PARAM, 0, &refused, sizeof(refused),
                     sizeof(refused));
    CanChannel channel = Classic(ZEKO_USB, 1);
    ResultCode status = 0;
    EXPECT_FALSE(channel.Open(&status, true, true, false));
    EXPECT_EQ(ZEKO_ERROR_ILLPARAMTYPE, status);
    EXPECT_EQ(0u, sim::NetState(ZEKO_USB, 1).used);
}

TEST_F(ChannelAttachTest, OpenResetsAHardwareWithBusErrors)
{
    struct Case { uint32_t busStatus; uint32_t resets; };
    const Case cases[] = {{0, 0},
                          {ZEKO_ERROR_BUSLIGHT, 1},
                          {ZEKO_ERROR_BUSHEAVY, 1},
                          {ZEKO_ERROR_BUSOFF, 1},
                          {ZEKO_ERROR_BUSPASSIVE, 1}};
    for (const Case &c : cases) {
        sim::Reset();
        sim::SetDrivers(sim::Driver(ZEKO_USB));
        sim::SetHardware(ZEKO_USB, 1, sim::Hardware("USB adapter"));
        if (c.busStatus)
            sim::InjectBusStatus(ZEKO_USB, 1, c.busStatus);
        CanChannel channel = Classic(ZEKO_USB, 1);
        ASSERT_EQ(0u, OpenChannel(channel)) << std::hex << c.busStatus;
        EXPECT_EQ(c.resets, sim::HardwareState(ZEKO_USB, 1).resets) << std::hex << c.busStatus;
    }
}

TEST_F(ChannelAttachTest, CloseWaitsWhileTheClientHasTransmissionsPending)
{
    struct Case { uint32_t pending; uint32_t reads; };
    // At most ten pauses of 50 ms: eleven reads.
    const Case cases[] = {{0, 1}, {3, 4}, {10, 11}, {100, 11}};
    for (const Case &c : cases) {
        CanChannel channel = Classic(ZEKO_USB, 1);
        ASSERT_EQ(0u, OpenChannel(channel));
        channel.SetWaitOnClose(true);
        sim::SetPendingTx(ZEKO_USB, channel.clientHandle(), c.pending);
        const uint8_t client = channel.clientHandle();
        const uint32_t before = Requests(ZEKO_USB, ZEKO_FN_GET_HW_PARAM);
        channel.Close();
        EXPECT_EQ(before + c.reads, Requests(ZEKO_USB, ZEKO_FN_GET_HW_PARAM)) << c.pending;
        // The client's handle stands where the query takes a hardware's.
        ParamQuery query;
        std::memcpy(&query, sim::LastRequest(ZEKO_USB, ZEKO_FN_GET_HW_PARAM).data, sizeof(query));
        EXPECT_EQ(client, query.handle);
        EXPECT_EQ(11, query.param);
        EXPECT_EQ(0u, channel.lastStatus());
    }
}

TEST_F(ChannelAttachTest, CloseWithoutTheWaitFlagAsksNothing)
{
    CanChannel channel = Classic(ZEKO_USB, 1);
    ASSERT_EQ(0u, OpenChannel(channel));
    sim::SetPendingTx(ZEKO_USB, channel.clientHandle(), 5);
    const uint32_t before = Requests(ZEKO_USB, ZEKO_FN_GET_HW_PARAM);
    channel.Close();
    EXPECT_EQ(before, Requests(ZEKO_USB, ZEKO_FN_GET_HW_PARAM));
}

TEST_F(ChannelAttachTest, GetStatusReportsBusErrorsWithoutStoringThem)
{
    CanChannel channel = Classic(ZEKO_USB, 1);
    ASSERT_EQ(0u, OpenChannel(channel));
    channel.SetLastStatus(0x1234);

    sim::InjectBusStatus(ZEKO_USB, 1, ZEKO_ERROR_BUSOFF);
    ResultCode word = 0;
    EXPECT_TRUE(channel.GetStatus(&word));
    EXPECT_EQ(ZEKO_ERROR_BUSOFF, word);
    EXPECT_EQ(0x1234u, channel.lastStatus());

    sim::InjectBusStatus(ZEKO_USB, 1, 0);
    EXPECT_FALSE(channel.GetStatus(&word));
    EXPECT_EQ(0u, word);
    EXPECT_EQ(0u, channel.lastStatus());

    EXPECT_FALSE(channel.GetStatus(nullptr));
    EXPECT_EQ(ZEKO_ERROR_ILLPARAMVAL, channel.lastStatus());
}

TEST_F(ChannelAttachTest, GetStatusAsksTheHardwareStatusWhenToldOrInCanFdMode)
{
    struct Case { bool fd; bool useHardwareStatus; uint32_t function; };
    const Case cases[] = {{false, false, ZEKO_FN_STATUS},
                          {false, true, ZEKO_FN_GET_HARDWARE_STATUS},
                          {true, false, ZEKO_FN_GET_HARDWARE_STATUS}};
    for (const Case &c : cases) {
        CanChannel classic = Classic(ZEKO_USB, 1);
        CanChannel fd(ZEKO_USB, 1, Fd500k2M());
        CanChannel &channel = c.fd ? fd : classic;
        ASSERT_EQ(0u, OpenChannel(channel));
        channel.SetUseHardwareStatus(c.useHardwareStatus);
        const uint32_t before = Requests(ZEKO_USB, c.function);
        ResultCode word = 0;
        channel.GetStatus(&word);
        EXPECT_EQ(before + 1, Requests(ZEKO_USB, c.function)) << c.fd << c.useHardwareStatus;
    }
}

TEST_F(ChannelAttachTest, ResetAndStatusOfAChannelThatIsNotConnected)
{
    CanChannel channel = Classic(ZEKO_USB, 1);
    ResultCode status = 0;
    EXPECT_FALSE(channel.Reset(&status));
    EXPECT_EQ(ZEKO_ERROR_NOT_INITIALIZED, status);
    status = 0;
    EXPECT_FALSE(channel.GetStatus(&status));
    EXPECT_EQ(ZEKO_ERROR_NOT_INITIALIZED, status);
}

TEST_F(ChannelAttachTest, ResetEmptiesTheClientsQueue)
{
    CanChannel channel = Classic(ZEKO_USB, 1);
    ASSERT_EQ(0u, OpenChannel(channel));
    sim::InjectFrame(ZEKO_USB, 1, ZEKO_RECORD_DATA, 0, 0x100, 1, {0x55});
    ASSERT_EQ(1u, sim::ClientState(ZEKO_USB, channel.clientHandle()).queued);
    ResultCode status = 1;
    EXPECT_TRUE(channel.Reset(&status));
    EXPECT_EQ(0u, status);
    EXPECT_EQ(0u, sim::ClientState(ZEKO_USB, channel.clientHandle()).queued);
}

}  // namespace
