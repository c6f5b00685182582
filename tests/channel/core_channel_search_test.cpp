// The hardware and net search: the probe order, the index counting of
// plug-and-play hardware, the mode word, LAN bit rates, non-plug-and-play
// ISA and dongle hardware, and the removal of this library's leftovers.
#include <cstring>

#include "ChannelFixture.h"
#include "channel/CanChannelSearch.h"
#include "driverclient/DriverClient.h"

namespace {

class ChannelSearchTest : public ChannelTest {
protected:
    void SetUp() override
    {
        ChannelTest::SetUp();
        sim::SetDrivers(sim::Driver(ZEKO_ISA) | sim::Driver(ZEKO_DNG) | sim::Driver(ZEKO_USB) |
                        sim::Driver(ZEKO_LAN));
    }

    static void SetProbeOrder(DeviceType type, uint32_t value)
    {
        sim::ChangeDriverConfig(type, [&](SimDriverConfig &config) { config.probeOrder = value; });
    }

    static SimHardwareProps AtPort(uint32_t port, uint32_t interrupt)
    {
        SimHardwareProps props = sim::Hardware("Card");
        props.ioPort = port;
        props.interrupt = interrupt;
        return props;
    }

    static ResultCode TryOpen(CanChannel &channel, bool bitrateAdapting = false)
    {
        ResultCode status = 0xDEADBEEF;
        channel.Open(&status, false, true, bitrateAdapting);
        return status;
    }
};

TEST_F(ChannelSearchTest, HardwareProbeOrder)
{
    struct Case { const char *what; DeviceType type; uint32_t record146; uint8_t first[18]; };
    const Case cases[] = {
        {"record 146 set", ZEKO_USB, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}},
        {"record 146 zero", ZEKO_USB, 0, {16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 17, 18}},
        {"record 146 refused", ZEKO_USB, SIM_PROBE_ORDER_UNKNOWN,
         {16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 17, 18}},
        {"types below PCI count up", ZEKO_ISA, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}},
    };
    for (const Case &c : cases) {
        SetProbeOrder(c.type, c.record146);
        HardwareOrder order = HardwareProbeOrder(c.type);
        for (int i = 0; i < 18; ++i)
            EXPECT_EQ(c.first[i], order[i]) << c.what << ", position " << i;
        EXPECT_EQ(64, order[63]) << c.what;
    }
}

TEST_F(ChannelSearchTest, ChannelIndexCountsTheHardwareInProbeOrder)
{
    sim::SetHardware(ZEKO_USB, 3, sim::Hardware("USB adapter"));
    sim::SetHardware(ZEKO_USB, 7, sim::Hardware("USB adapter"));
    struct Case { uint32_t record146; uint8_t index; uint8_t hardware; ResultCode status; };
    const Case cases[] = {
        {1, 1, 3, 0}, {1, 2, 7, 0}, {1, 3, 0, ZEKO_ERROR_ILLHW},
        {0, 1, 7, 0}, {0, 2, 3, 0},
    };
    for (const Case &c : cases) {
        SetProbeOrder(ZEKO_USB, c.record146);
        CanChannel channel = Classic(ZEKO_USB, c.index);
        EXPECT_EQ(c.status, TryOpen(channel)) << "index " << int(c.index);
        EXPECT_EQ(c.hardware, channel.hardwareHandle()) << "index " << int(c.index);
        if (c.status == 0) {
            EXPECT_EQ(c.hardware, sim::NetState(ZEKO_USB, channel.netHandle()).hw);
        }
    }
}

TEST_F(ChannelSearchTest, ModeWordDecidesWhichChannelsAHardwareTakes)
{
    struct Case { const char *what; DeviceType type; bool fd; uint32_t mode; ResultCode status; };
    const Case cases[] = {
        {"classic on classic", ZEKO_USB, false, 0x1, 0},
        {"classic on a second classic mode", ZEKO_USB, false, 0x2, 0},
        {"classic on CAN FD only", ZEKO_USB, false, 0x4, ZEKO_ERROR_ILLMODE},
        {"CAN FD on classic", ZEKO_USB, true, 0x1, ZEKO_ERROR_ILLMODE},
        {"CAN FD on both", ZEKO_USB, true, 0x5, 0},
        {"CAN FD on the second FD mode", ZEKO_USB, true, 0x9, 0},
        {"LAN classic on classic", ZEKO_LAN, false, 0x1, 0},
        {"LAN classic needs the CAN FD modes off", ZEKO_LAN, false, 0x5, ZEKO_ERROR_ILLMODE},
        {"LAN CAN FD", ZEKO_LAN, true, 0x4, 0},
    };
    for (const Case &c : cases) {
        sim::Reset();
        sim::SetDrivers(sim::Driver(c.type));
        SimHardwareProps props = c.fd ? sim::FdHardware("Adapter") : sim::Hardware("Adapter");
        props.modeWord = c.mode;
        if (c.fd)
            props.fdTiming = Fd500k2M().ToParamRecord();
        sim::SetHardware(c.type, 1, props);
        CanChannel classic = Classic(c.type, 1);
        CanChannel fd(c.type, 1, Fd500k2M());
        CanChannel &channel = c.fd ? fd : classic;
        EXPECT_EQ(c.status, TryOpen(channel)) << c.what;
    }
}

TEST_F(ChannelSearchTest, HardwareWithoutAModeWordTakesAnyChannel)
{
    SimHardwareProps props = sim::FdHardware("CAN FD only");
    props.modeWord = 0x4;
    sim::SetHardware(ZEKO_USB, 1, props);
    // The probe order's record answers first, then the mode word is refused.
    ZekoValueRecord order{};
    order.size = 16;
    order.type = 146;
    order.kind = ZEKO_OBJECT_DRIVER;
    order.field[0] = 1;
    sim::ScriptReply(ZEKO_USB, ZEKO_FN_GET_PARAM, 0, &order, 16, 16);
    ZekoParamErrorRecord refused{};
    refused.size = sizeof(refused);
    refused.type = ZEKO_PARAM_ERROR_TYPE;
    refused.status = ZEKO_ERROR_ILLPARAMTYPE;
    sim::ScriptReply(ZEKO_USB, ZEKO_FN_GET_PARAM, 0, &refused, sizeof(refused), sizeof(refused));

    CanChannel channel = Classic(ZEKO_USB, 1);
    EXPECT_EQ(0u, TryOpen(channel));
    EXPECT_EQ(1, channel.hardwareHandle());
}

TEST_F(ChannelSearchTest, LanChannelMustSuitItsDevicesBitRate)
{
    struct Case { const char *what; uint16_t device; bool adapting; ResultCode status; };
    const Case cases[] = {
        {"same code", 0x001C, false, 0},
        {"other code of the same rate", 0x002B, false, 0},
        {"other rate, strict", k250k, false, ZEKO_ERROR_NOT_ALLOWED},
        {"other rate, adapting", k250k, true, ZEKO_ERROR_IRREGULARITIES},
    };
    for (const Case &c : cases) {
        sim::Reset();
        sim::SetDrivers(sim::Driver(ZEKO_LAN));
        SimHardwareProps props = sim::Hardware("LAN device");
        props.btr0btr1 = c.device;
        sim::SetHardware(ZEKO_LAN, 1, props);
        CanChannel channel = Classic(ZEKO_LAN, 1, k500k);
        EXPECT_EQ(c.status, TryOpen(channel, c.adapting)) << c.what;
    }
}

TEST_F(ChannelSearchTest, OldIsaDriverRegistersTheCardAtItsPortAndInterrupt)
{
    sim::SetDriverMajor(ZEKO_ISA, 3);
    struct Case {
        const char *what;
        uint8_t hwType;
        bool card;
        ResultCode status;
        uint32_t registrations;
    };
    const Case cases[] = {
        {"hardware type not of ISA", 2, true, ZEKO_ERROR_ILLPARAMVAL, 0},
        {"card answers", 4, true, 0, 1},
        {"no card: the register test ends the search", 4, false, ZEKO_ERROR_REGTEST, 1},
    };
    for (const Case &c : cases) {
        sim::Reset();
        sim::SetDrivers(sim::Driver(ZEKO_ISA));
        sim::SetDriverMajor(ZEKO_ISA, 3);
        if (c.card)
            sim::SetCard(ZEKO_ISA, 0, c.hwType, AtPort(0x300, 10));
        CanChannel channel(ZEKO_ISA, 1, k500k, c.hwType, 0x300, 10);
        EXPECT_EQ(c.status, TryOpen(channel)) << c.what;
        EXPECT_EQ(c.registrations, Requests(ZEKO_ISA, ZEKO_FN_REGISTER_HARDWARE)) << c.what;
        if (c.status == 0) {
            EXPECT_EQ(1, channel.hardwareHandle()) << c.what;
            EXPECT_EQ(c.hwType, sim::HardwareState(ZEKO_ISA, 1).registeredType) << c.what;
        }
    }
}

TEST_F(ChannelSearchTest, OldIsaDriverFindsHardwareRegisteredAtThePortAndInterrupt)
{
    sim::SetDriverMajor(ZEKO_ISA, 3);
    sim::SetHardware(ZEKO_ISA, 2, AtPort(0x200, 5));
    sim::SetHardware(ZEKO_ISA, 5, AtPort(0x300, 10));
    CanChannel channel(ZEKO_ISA, 1, k500k, 4, 0x300, 10);
    EXPECT_EQ(0u, TryOpen(channel));
    EXPECT_EQ(5, channel.hardwareHandle());
    EXPECT_EQ(0u, Requests(ZEKO_ISA, ZEKO_FN_REGISTER_HARDWARE));
}

TEST_F(ChannelSearchTest, IsaDriverOfVersion4SearchesLikePlugAndPlay)
{
    sim::SetHardware(ZEKO_ISA, 1, sim::Hardware("ISA card"));
    CanChannel channel(ZEKO_ISA, 1, k500k, 0, 0, 0);
    EXPECT_EQ(0u, TryOpen(channel));
    EXPECT_EQ(1, channel.hardwareHandle());
    EXPECT_EQ(0u, Requests(ZEKO_ISA, ZEKO_FN_REGISTER_HARDWARE));
}

TEST_F(ChannelSearchTest, DongleJoinsTheSharedDongleNetOfItsRate)
{
    sim::SetDriverMajor(ZEKO_DNG, 3);
    struct Case {
        const char *what;
        uint32_t netPort;
        uint16_t netRate;
        bool joined;
        ResultCode status;
    };
    const Case cases[] = {
        {"same port and rate", 0x378, k500k, true, 0},
        {"other port", 0x278, k500k, false, ZEKO_ERROR_ILLHW},
        // Its hardware carries the dongle net, so no net of its own fits there.
        {"other rate", 0x378, k250k, false, ZEKO_ERROR_HWINUSE},
    };
    for (const Case &c : cases) {
        sim::Reset();
        sim::SetDrivers(sim::Driver(ZEKO_DNG));
        sim::SetDriverMajor(ZEKO_DNG, 3);
        sim::SetHardware(ZEKO_DNG, 1, AtPort(c.netPort, 7));
        RegisterNet(ZEKO_DNG, 2, "Quillmore_Dongle", 1, c.netRate);
        ConnectOtherClient(ZEKO_DNG, "Quillmore_Dongle");
        CanChannel channel(ZEKO_DNG, 1, k500k, 2, 0x378, 7);
        EXPECT_EQ(c.status, TryOpen(channel)) << c.what;
        EXPECT_EQ(c.joined ? 2u : 1u, sim::NetState(ZEKO_DNG, 2).clients) << c.what;
        if (c.joined) {
            EXPECT_EQ(2, channel.netHandle()) << c.what;
            EXPECT_EQ(L"Quillmore_Dongle", channel.netName()) << c.what;
        }
    }
}

TEST_F(ChannelSearchTest, LeftoversOfTheChannelsNamesAreRemoved)
{
    sim::SetHardware(ZEKO_USB, 1, sim::Hardware("USB adapter"));
    RegisterNet(ZEKO_USB, 4, "Quillmore_USB_16", 1, k500k);
    const uint8_t other = ConnectOtherClient(ZEKO_USB, "Quillmore_USB_16");
    uint8_t own2 = 0;
    uint8_t net = 0;
    ASSERT_EQ(0u, ZEKO_RegisterClient(ZEKO_USB, "Quillmore_USB_16_Cl_", 0, &own2));
    ASSERT_EQ(0u, ZEKO_ConnectToNet(ZEKO_USB, own2, "Quillmore_USB_16", &net));
    uint8_t loose = 0;
    ASSERT_EQ(0u, ZEKO_RegisterClient(ZEKO_USB, "Quillmore_USB_15_Cl_", 0, &loose));

    // The other application's client keeps the net.
    EXPECT_EQ(ZEKO_ERROR_NETINUSE, RemoveOwnNetAndClients(ZEKO_USB, 1, 4));
    EXPECT_EQ(0u, sim::ClientState(ZEKO_USB, own2).used);
    EXPECT_EQ(1u, sim::ClientState(ZEKO_USB, other).used);
    EXPECT_EQ(1u, sim::NetState(ZEKO_USB, 4).used);

    ASSERT_EQ(0u, ZEKO_RemoveClient(ZEKO_USB, other));
    EXPECT_EQ(0u, RemoveOwnNetAndClients(ZEKO_USB, 1, 4));
    EXPECT_EQ(0u, sim::NetState(ZEKO_USB, 4).used);

    RemoveOwnClients(ZEKO_USB, 3, DriverObjectNames::Clients(ZEKO_USB));
    EXPECT_EQ(1u, sim::ClientState(ZEKO_USB, loose).used) << "another channel's client";
    RemoveOwnClients(ZEKO_USB, 2, DriverObjectNames::Clients(ZEKO_USB));
    EXPECT_EQ(0u, sim::ClientState(ZEKO_USB, loose).used);
}

}  // namespace
