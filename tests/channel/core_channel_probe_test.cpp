// Probing channels that this process has not initialised: the channel
// conditions, the probe itself and the features of a channel's hardware.
// A probe leaves nothing behind in the driver but what others still use.
#include "ChannelFixture.h"
#include "channel/ChannelProbe.h"
#include "driverclient/DriverClient.h"

namespace {

class ChannelProbeTest : public ChannelTest {
protected:
    void SetUp() override
    {
        ChannelTest::SetUp();
        // PCI stays missing in this process: its device is never opened.
        sim::SetDrivers(sim::Driver(ZEKO_ISA) | sim::Driver(ZEKO_USB));
    }

    static void TagClient(DeviceType type, uint8_t client, uint32_t index)
    {
        ZekoClientTagRecord tag{16, ZEKO_PARAM_CLIENT_TAG, ZEKO_OBJECT_CLIENT, client, index};
        ASSERT_EQ(0u, ZEKO_SetParam(type, &tag));
    }

    // Nothing of the probe is left: no net but those of others, no client.
    static void ExpectNothingLeft(const char *what, uint32_t nets, uint32_t clients)
    {
        uint32_t usedNets = 0;
        uint32_t usedClients = 0;
        for (uint32_t h = 1; h <= 64; ++h) {
            usedNets += sim::NetState(ZEKO_USB, h).used;
            usedClients += sim::ClientState(ZEKO_USB, h).used;
        }
        EXPECT_EQ(nets, usedNets) << what;
        EXPECT_EQ(clients, usedClients) << what;
    }
};

// What stands in the driver before the probe of USB channel 1.
enum class Before { Nothing, FreeHardware, FdOnlyHardware, OwnNet, ForeignNet, Tag, OwnChannel };

SimHardwareProps FdOnly()
{
    SimHardwareProps props = sim::FdHardware("CAN FD only");
    props.modeWord = 0x4;
    return props;
}

TEST_F(ChannelProbeTest, ConditionsOfAUsbChannel)
{
    struct Case {
        const char *what;
        Before setup;
        uint8_t condition;
        uint32_t netsLeft;
        uint32_t clientsLeft;
    };
    const Case cases[] = {
        {"no hardware", Before::Nothing, kChannelUnavailable, 0, 0},
        {"free hardware", Before::FreeHardware, kChannelAvailable, 0, 0},
        {"CAN FD only hardware, found in the CAN FD retry", Before::FdOnlyHardware,
         kChannelAvailable, 0, 0},
        {"own net on the hardware", Before::OwnNet, kChannelOwnNetOnHardware, 1, 1},
        {"another's net on the hardware", Before::ForeignNet, kChannelOccupied, 1, 1},
        {"a client tag names the channel", Before::Tag, kChannelOccupied, 0, 1},
        {"attached here: its markers exist", Before::OwnChannel, kChannelOccupied, 1, 1},
    };
    for (const Case &c : cases) {
        sim::Reset();
        sim::SetDrivers(sim::Driver(ZEKO_ISA) | sim::Driver(ZEKO_USB));
        if (c.setup != Before::Nothing)
            sim::SetHardware(ZEKO_USB, 1,
                             c.setup == Before::FdOnlyHardware ? FdOnly()
                                                              : sim::Hardware("USB adapter"));
        CanChannel own = Classic(ZEKO_USB, 1);
        switch (c.setup) {
        case Before::OwnNet:
            RegisterNet(ZEKO_USB, 5, "Quillmore_USB_16", 1, k500k);
            ConnectOtherClient(ZEKO_USB, "Quillmore_USB_16");
            break;
        case Before::ForeignNet:
            RegisterNet(ZEKO_USB, 5, "Someone_else", 1, k500k);
            ConnectOtherClient(ZEKO_USB, "Someone_else");
            break;
        case Before::Tag: {
            uint8_t client = 0;
            ASSERT_EQ(0u, ZEKO_RegisterClient(ZEKO_USB, "Tagged", 0, &client));
            TagClient(ZEKO_USB, client, 1);
            break;
        }
        case Before::OwnChannel:
            ASSERT_EQ(0u, OpenChannel(own));
            break;
        default:
            break;
        }
        const uint32_t registrations = Requests(ZEKO_USB, ZEKO_FN_REGISTER_CLIENT);
        EXPECT_EQ(c.condition, GetChannelCondition(0x51)) << c.what;
        EXPECT_EQ(c.condition, GetChannelCondition(0x501)) << c.what;
        if (c.setup == Before::Tag) {
            EXPECT_EQ(registrations, Requests(ZEKO_USB, ZEKO_FN_REGISTER_CLIENT))
                << "a tagged channel is not probed";
        }
        ExpectNothingLeft(c.what, c.netsLeft, c.clientsLeft);
    }
}

TEST_F(ChannelProbeTest, ConditionOfAChannelWithoutItsDriver)
{
    EXPECT_EQ(kChannelUnavailable, GetChannelCondition(0x41));
}

TEST_F(ChannelProbeTest, OldIsaDriverGivesAvailableWithoutAProbe)
{
    sim::SetDriverMajor(ZEKO_ISA, 3);
    EXPECT_EQ(kChannelAvailable, GetChannelCondition(0x21));
    EXPECT_EQ(0u, Requests(ZEKO_ISA, ZEKO_FN_REGISTER_CLIENT));
    EXPECT_EQ(0u, Requests(ZEKO_ISA, ZEKO_FN_REGISTER_HARDWARE));
}

TEST_F(ChannelProbeTest, ProbeChannelReportsTheHardwareItFound)
{
    sim::SetHardware(ZEKO_USB, 2, sim::Hardware("USB adapter"));
    uint8_t hardware = 0;
    ResultCode status = 0xDEADBEEF;
    EXPECT_TRUE(ProbeChannel(ZEKO_USB, 1, &hardware, status));
    EXPECT_EQ(0u, status);
    EXPECT_EQ(2, hardware);

    // An own net on the hardware ends the probe without the CAN FD retry.
    RegisterNet(ZEKO_USB, 5, "Quillmore_USB_16", 2, k500k);
    const uint8_t other = ConnectOtherClient(ZEKO_USB, "Quillmore_USB_16");
    const uint32_t fdClientSets = Requests(ZEKO_USB, ZEKO_FN_SET_CLIENT_PARAM);
    hardware = 0;
    EXPECT_FALSE(ProbeChannel(ZEKO_USB, 1, &hardware, status));
    EXPECT_EQ(ZEKO_ERROR_NETINUSE, status);
    EXPECT_EQ(2, hardware);
    EXPECT_EQ(fdClientSets, Requests(ZEKO_USB, ZEKO_FN_SET_CLIENT_PARAM)) << "no CAN FD client";
    EXPECT_EQ(1u, sim::ClientState(ZEKO_USB, other).used);
}

TEST_F(ChannelProbeTest, FeaturesOfAFreeChannelsHardware)
{
    constexpr uint32_t kUntouched = 0xAAAA;
    struct Case {
        const char *what;
        ChannelHandle handle;
        Before setup;
        SimHardwareProps props;
        ResultCode result;
        uint32_t features;
    };
    SimHardwareProps everything = sim::FdHardware("Everything");
    everything.interframeMax = 10;
    everything.digitalIo = 1;
    const Case cases[] = {
        {"CAN FD, interframe delay, digital I/O", 0x51, Before::FreeHardware, everything, 0, 0x7},
        {"classic only", 0x51, Before::FreeHardware, sim::Hardware("Classic"), 0, 0},
        {"CAN FD only, found in the CAN FD retry", 0x51, Before::FreeHardware, FdOnly(), 0, 0x1},
        {"own net on the hardware", 0x51, Before::OwnNet, everything, 0, 0x7},
        {"no hardware", 0x51, Before::Nothing, everything, ZEKO_ERROR_ILLHW, kUntouched},
        {"in use by a tag", 0x51, Before::Tag, everything, ZEKO_ERROR_NOT_INITIALIZED, kUntouched},
        {"no such channel", 0x511, Before::Nothing, everything, ZEKO_ERROR_ILLCLIENT, kUntouched},
        {"ISA", 0x21, Before::Nothing, everything, ZEKO_ERROR_NOT_ALLOWED, 0},
    };
    for (const Case &c : cases) {
        sim::Reset();
        sim::SetDrivers(sim::Driver(ZEKO_ISA) | sim::Driver(ZEKO_USB));
        if (c.setup != Before::Nothing)
            sim::SetHardware(ZEKO_USB, 1, c.props);
        if (c.setup == Before::OwnNet) {
            RegisterNet(ZEKO_USB, 5, "Quillmore_USB_16", 1, k500k);
            ConnectOtherClient(ZEKO_USB, "Quillmore_USB_16");
        } else if (c.setup == Before::Tag) {
            uint8_t client = 0;
            ASSERT_EQ(0u, ZEKO_RegisterClient(ZEKO_USB, "Tagged", 0, &client));
            TagClient(ZEKO_USB, client, 1);
        }
        uint32_t features = kUntouched;
        EXPECT_EQ(c.result, ProbeChannelFeatures(c.handle, features)) << c.what;
        EXPECT_EQ(c.features, features) << c.what;
    }
}

}  // namespace
