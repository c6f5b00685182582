// CAN_Initialize, CAN_InitializeFD and CAN_Uninitialize as applications
// call them, against the simulated driver: the driver objects of each
// device type, the usage record and the client tag, the presets, driver
// parameter 96, the CAN FD bit-rate rules and identification.
#include <windows.h>

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "Tarnivella.h"
#include "support/ApiChannels.h"
#include "support/RawDriver.h"
#include "tests/golden/FdTestData.h"

using apitest::ClientNamed;
using apitest::Marked;
using apitest::NetNamed;
using apitest::Number;
using apitest::SetNumber;

namespace {

constexpr TARNI_WORD k500k = ZEKO_BAUD_500K;
constexpr TARNI_WORD k250k = ZEKO_BAUD_250K;

class InitTest : public SimTest {
protected:
    void TearDown() override { CAN_Uninitialize(ZEKO_NONEBUS); }

    static void SetParam96(uint32_t type, uint32_t value)
    {
        sim::ChangeDriverConfig(type, [&](SimDriverConfig &config) { config.param96 = value; });
    }
    static uint32_t Param96(uint32_t type) { return sim::DriverConfig(type).param96; }
};

enum class Hardware { PlugAndPlay, Card };

struct TypeCase {
    const char *what;
    TARNI_HANDLE handle;
    uint32_t type;
    uint8_t index;
    Hardware hardware;
    TARNI_BYTE hwType;
    TARNI_DWORD port;
    TARNI_WORD interrupt;
    const char *net;
};

const TypeCase kTypeCases[] = {
    {"USB 1", ZEKO_USBBUS1, ZEKO_USB, 1, Hardware::PlugAndPlay, 0, 0, 0, "Quillmore_USB_16"},
    {"USB 2, long form", 0x502, ZEKO_USB, 2, Hardware::PlugAndPlay, 0, 0, 0, "Quillmore_USB_15"},
    {"USB 2, cut to its low byte", 0x752, ZEKO_USB, 2, Hardware::PlugAndPlay, 0, 0, 0,
     "Quillmore_USB_15"},
    {"PCI 2", ZEKO_PCIBUS2, ZEKO_PCI, 2, Hardware::PlugAndPlay, 0, 0, 0, "Quillmore_PCI_15"},
    {"PC card 1", ZEKO_PCCBUS1, ZEKO_PCCARD, 1, Hardware::PlugAndPlay, 0, 0, 0,
     "Quillmore_PCC_16"},
    {"LAN 1", ZEKO_LANBUS1, ZEKO_LAN, 1, Hardware::PlugAndPlay, 0, 0, 0, "Quillmore_LAN_16"},
    {"ISA card", ZEKO_ISABUS1, ZEKO_ISA, 1, Hardware::Card, 4, 0x300, 10, "Quillmore_ISA_16"},
    {"dongle", ZEKO_DNGBUS1, ZEKO_DNG, 1, Hardware::Card, 2, 0x378, 7, "Quillmore_DNG_16"},
};

// Each device type gets its net, its client with the channel's tag and the
// mark in the usage record; uninitialising takes all of it away again.
TEST_F(InitTest, EachDeviceTypeAttachesAndDetaches)
{
    for (const TypeCase &c : kTypeCases) {
        SCOPED_TRACE(c.what);
        sim::Reset();
        sim::SetDrivers(sim::Driver(c.type));
        if (c.hardware == Hardware::Card) {
            // Drivers before version 4 know only the cards that the
            // library registers by port and interrupt.
            sim::SetDriverMajor(c.type, 3);
            SimHardwareProps card = sim::Hardware("Card");
            card.ioPort = c.port;
            card.interrupt = c.interrupt;
            sim::SetCard(c.type, 0, c.hwType, card);
        } else {
            sim::SetHardware(c.type, 1, sim::Hardware("first"));
            sim::SetHardware(c.type, 2, sim::Hardware("second"));
        }

        ASSERT_EQ(CAN_Initialize(c.handle, k500k, c.hwType, c.port, c.interrupt), 0u);
        const uint8_t net = NetNamed(c.type, c.net);
        ASSERT_NE(net, 0);
        EXPECT_EQ(sim::NetState(c.type, net).hw, c.hardware == Hardware::Card ? 1u : c.index);
        EXPECT_EQ(sim::NetState(c.type, net).btr0btr1, k500k);
        const uint8_t client = ClientNamed(c.type, std::string(c.net) + "_Cl_");
        ASSERT_NE(client, 0);
        EXPECT_EQ(sim::ClientState(c.type, client).nets, 1ull << net);
        EXPECT_EQ(sim::ClientState(c.type, client).tag, c.index);
        EXPECT_TRUE(Marked(c.type, c.index));
        EXPECT_EQ(Param96(c.type), 0u);
        EXPECT_EQ(CAN_GetStatus(c.handle), 0u);

        EXPECT_EQ(CAN_Uninitialize(c.handle), 0u);
        EXPECT_EQ(NetNamed(c.type, c.net), 0);
        EXPECT_EQ(ClientNamed(c.type, std::string(c.net) + "_Cl_"), 0);
        EXPECT_FALSE(Marked(c.type, c.index));
        EXPECT_EQ(CAN_Uninitialize(c.handle), ZEKO_ERROR_NOT_INITIALIZED);
        EXPECT_EQ(CAN_GetStatus(c.handle), ZEKO_ERROR_NOT_INITIALIZED);
    }
}

TEST_F(InitTest, RefusalsBeforeAnyAttachment)
{
    sim::SetDrivers(sim::Driver(ZEKO_USB) | sim::Driver(ZEKO_PCI));
    sim::SetHardware(ZEKO_USB, 1, sim::Hardware("USB"));
    struct Case {
        const char *what;
        TARNI_HANDLE handle;
        TARNI_STATUS classic;
        TARNI_STATUS fd;  // the condition probe comes first
        TARNI_STATUS uninit;
    };
    const Case cases[] = {
        {"handle 0", ZEKO_NONEBUS, ZEKO_ERROR_ILLCLIENT, ZEKO_ERROR_ILLCLIENT, 0},
        {"index 0", 0x500, ZEKO_ERROR_ILLCLIENT, ZEKO_ERROR_ILLCLIENT, ZEKO_ERROR_ILLCLIENT},
        // 0x511 is cut to 0x11 first: device type 1, which has no channels.
        {"index 17", 0x511, ZEKO_ERROR_ILLCLIENT, ZEKO_ERROR_ILLCLIENT, ZEKO_ERROR_ILLCLIENT},
        {"virtual device type", 0x71, ZEKO_ERROR_ILLCLIENT, ZEKO_ERROR_ILLCLIENT,
         ZEKO_ERROR_ILLCLIENT},
        {"above the type's channels", 0x63, ZEKO_ERROR_ILLCLIENT, ZEKO_ERROR_ILLCLIENT,
         ZEKO_ERROR_ILLCLIENT},
        {"no such hardware", ZEKO_PCIBUS1, ZEKO_ERROR_ILLHW, ZEKO_ERROR_ILLHW,
         ZEKO_ERROR_NOT_INITIALIZED},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(CAN_Initialize(c.handle, k500k, 0, 0, 0), c.classic) << c.what;
        EXPECT_EQ(CAN_InitializeFD(c.handle, kFd500k2M), c.fd) << c.what;
        EXPECT_EQ(CAN_Uninitialize(c.handle), c.uninit) << c.what;
    }
    // Nothing of a refused channel stays behind.
    EXPECT_EQ(apitest::AllRecords().mask.words[ZEKO_PCI], 0);
    EXPECT_EQ(sim::NetState(ZEKO_PCI, 1).used, 0u);
    EXPECT_EQ(sim::ClientState(ZEKO_PCI, 1).used, 0u);
}

// A channel that this process holds is in use: a second initialisation
// answers 0x4000000 and leaves it working. Index 5 has no in-use markers:
// only the usage record keeps it apart.
TEST_F(InitTest, ChannelOfThisProcessIsInUse)
{
    sim::SetDrivers(sim::Driver(ZEKO_USB));
    for (uint32_t hw = 1; hw <= 5; ++hw)
        sim::SetHardware(ZEKO_USB, hw, sim::Hardware("USB"));
    ASSERT_EQ(CAN_Initialize(0x55, k500k, 0, 0, 0), 0u);
    const uint8_t client = ClientNamed(ZEKO_USB, "Quillmore_USB_12_Cl_");
    ASSERT_NE(client, 0);

    EXPECT_EQ(CAN_Initialize(0x55, k250k, 0, 0, 0), ZEKO_ERROR_NOT_INITIALIZED);
    EXPECT_EQ(CAN_InitializeFD(0x505, kFd500k2M), ZEKO_ERROR_NOT_INITIALIZED);
    EXPECT_EQ(ClientNamed(ZEKO_USB, "Quillmore_USB_12_Cl_"), client);
    EXPECT_EQ(sim::NetState(ZEKO_USB, NetNamed(ZEKO_USB, "Quillmore_USB_12")).btr0btr1, k500k);
    EXPECT_EQ(CAN_GetStatus(0x55), 0u);
    EXPECT_EQ(CAN_Uninitialize(0x505), 0u);
}

// Uninitialising every channel: each is closed, unmarked and untagged; an
// empty list answers 0 and writes no record.
TEST_F(InitTest, UninitializeAllChannels)
{
    sim::SetDrivers(sim::Driver(ZEKO_USB) | sim::Driver(ZEKO_PCI));
    sim::SetHardware(ZEKO_USB, 1, sim::Hardware("USB 1"));
    sim::SetHardware(ZEKO_USB, 2, sim::Hardware("USB 2"));
    sim::SetHardware(ZEKO_PCI, 1, sim::Hardware("PCI 1"));
    ASSERT_EQ(CAN_Initialize(ZEKO_USBBUS1, k500k, 0, 0, 0), 0u);
    ASSERT_EQ(CAN_Initialize(ZEKO_USBBUS2, k500k, 0, 0, 0), 0u);
    ASSERT_EQ(CAN_Initialize(ZEKO_PCIBUS1, k500k, 0, 0, 0), 0u);
    const uint8_t pciClient = ClientNamed(ZEKO_PCI, "Quillmore_PCI_16_Cl_");

    EXPECT_EQ(CAN_Uninitialize(ZEKO_NONEBUS), 0u);
    for (uint32_t t : {ZEKO_USB, ZEKO_PCI}) {
        for (uint32_t n = 1; n <= SIM_HANDLE_MAX; ++n) {
            EXPECT_EQ(sim::NetState(t, n).used, 0u) << t << " net " << n;
            EXPECT_EQ(sim::ClientState(t, n).used, 0u) << t << " client " << n;
        }
    }
    EXPECT_NE(pciClient, 0);
    const ChannelUsageRecord after = apitest::AllRecords();
    EXPECT_EQ(after.mask.words[ZEKO_USB], 0);
    EXPECT_EQ(after.mask.words[ZEKO_PCI], 0);
    for (TARNI_HANDLE h : {ZEKO_USBBUS1, ZEKO_USBBUS2, ZEKO_PCIBUS1})
        EXPECT_EQ(CAN_GetStatus(h), ZEKO_ERROR_NOT_INITIALIZED);

    // Nothing left: 0, and the records stay as they are.
    int own = registry::ExistingBlocks().front();
    ChannelUsageRecord before;
    ASSERT_TRUE(registry::ReadRecord(own, before));
    EXPECT_EQ(CAN_Uninitialize(ZEKO_NONEBUS), 0u);
    ChannelUsageRecord unchanged;
    ASSERT_TRUE(registry::ReadRecord(own, unchanged));
    EXPECT_EQ(std::memcmp(&before, &unchanged, sizeof(before)), 0);
}

// The three presets go to the attachment and are consumed by a successful
// initialisation only.
TEST_F(InitTest, PresetsAreConsumedOnSuccessAndKeptOnFailure)
{
    sim::SetDrivers(sim::Driver(ZEKO_USB));
    ASSERT_EQ(SetNumber(ZEKO_USBBUS1, ZEKO_LISTEN_ONLY, 1), 0u);
    ASSERT_EQ(SetNumber(ZEKO_USBBUS1, ZEKO_RECEIVE_STATUS, 0), 0u);

    // No hardware yet: the attachment fails and the presets stay.
    EXPECT_EQ(CAN_Initialize(ZEKO_USBBUS1, k500k, 0, 0, 0), ZEKO_ERROR_ILLHW);
    EXPECT_EQ(Number(ZEKO_USBBUS1, ZEKO_LISTEN_ONLY), 1u);
    EXPECT_EQ(Number(ZEKO_USBBUS1, ZEKO_RECEIVE_STATUS), 0u);

    sim::SetHardware(ZEKO_USB, 1, sim::Hardware("USB 1"));
    ASSERT_EQ(CAN_Initialize(ZEKO_USBBUS1, k500k, 0, 0, 0), 0u);
    EXPECT_EQ(sim::HardwareState(ZEKO_USB, 1).props.listenOnly, 1u);
    EXPECT_EQ(Number(ZEKO_USBBUS1, ZEKO_LISTEN_ONLY), 1u);
    EXPECT_EQ(Number(ZEKO_USBBUS1, ZEKO_RECEIVE_STATUS), 0u);
    sim::ClearStats();
    CanMessage message;
    std::memset(&message, 0xA5, sizeof(message));
    EXPECT_EQ(CAN_Read(ZEKO_USBBUS1, &message, nullptr), ZEKO_ERROR_QRCVEMPTY);
    EXPECT_EQ(sim::RequestCount(ZEKO_USB, ZEKO_FN_READ), 0u);
    EXPECT_EQ(message.ID, 0xA5A5A5A5u);

    // Back to their values at attach for the next initialisation.
    ASSERT_EQ(CAN_Uninitialize(ZEKO_USBBUS1), 0u);
    EXPECT_EQ(Number(ZEKO_USBBUS1, ZEKO_LISTEN_ONLY), 0u);
    EXPECT_EQ(Number(ZEKO_USBBUS1, ZEKO_RECEIVE_STATUS), 1u);
    EXPECT_EQ(Number(ZEKO_USBBUS1, ZEKO_BITRATE_ADAPTING), 0u);
    ASSERT_EQ(CAN_Initialize(ZEKO_USBBUS1, k500k, 0, 0, 0), 0u);
    EXPECT_EQ(sim::HardwareState(ZEKO_USB, 1).props.listenOnly, 0u);
}

// Joining a net of another bit rate is done with irregularities: the
// channel is initialised and its preset consumed, but no banner is written.
TEST_F(InitTest, BitRateAdaptingPresetJoinsANetOfAnotherRate)
{
    sim::SetDrivers(sim::Driver(ZEKO_USB));
    sim::SetHardware(ZEKO_USB, 1, sim::Hardware("USB 1"));
    RawDriver usb(ZEKO_USB);
    ASSERT_EQ(usb.RegisterNet(5, "Quillmore_USB_16", 1, k250k), 0u);
    ASSERT_NE(usb.Join("other", "Quillmore_USB_16"), 0);

    // Without the preset the net is to be replaced, which its client forbids.
    EXPECT_EQ(CAN_Initialize(ZEKO_USBBUS1, k500k, 0, 0, 0), ZEKO_ERROR_NETINUSE);
    ASSERT_EQ(SetNumber(ZEKO_USBBUS1, ZEKO_BITRATE_ADAPTING, 1), 0u);
    EXPECT_EQ(CAN_Initialize(ZEKO_USBBUS1, k500k, 0, 0, 0), ZEKO_ERROR_IRREGULARITIES);
    EXPECT_EQ(sim::NetState(ZEKO_USB, 5).clients, 2u);
    EXPECT_TRUE(Marked(ZEKO_USB, 1));
    EXPECT_EQ(Number(ZEKO_USBBUS1, ZEKO_BITRATE_ADAPTING), 0u);
    EXPECT_EQ(CAN_Uninitialize(ZEKO_USBBUS1), 0u);
    EXPECT_EQ(Number(ZEKO_USBBUS1, ZEKO_BITRATE_ADAPTING), 0u);
    // The other application's net and client stay.
    EXPECT_EQ(sim::NetState(ZEKO_USB, 5).clients, 1u);
}

// Driver parameter 96: a value above 0 is set to 0 and the type flagged in
// the own record; 0 or below is left alone and flags nothing.
TEST_F(InitTest, DriverParameter96IsTurnedOffOnce)
{
    struct Case {
        uint32_t before;
        uint32_t after;
        bool flagged;
    };
    const Case cases[] = {{1, 0, true}, {7, 0, true}, {0, 0, false}, {0xFFFFFFFFu, 0xFFFFFFFFu, false}};
    for (const Case &c : cases) {
        sim::Reset();
        sim::SetDrivers(sim::Driver(ZEKO_PCI));
        sim::SetHardware(ZEKO_PCI, 1, sim::Hardware("PCI 1"));
        SetParam96(ZEKO_PCI, c.before);
        int own = registry::ExistingBlocks().front();
        ChannelUsageRecord record;
        ASSERT_TRUE(registry::ReadRecord(own, record));
        record.typeFlags = 0;
        ASSERT_TRUE(registry::WriteRecord(own, record));

        ASSERT_EQ(CAN_Initialize(ZEKO_PCIBUS1, k500k, 0, 0, 0), 0u) << c.before;
        EXPECT_EQ(Param96(ZEKO_PCI), c.after) << c.before;
        ASSERT_TRUE(registry::ReadRecord(own, record));
        EXPECT_EQ((record.typeFlags & 0x08) != 0, c.flagged) << c.before;
        EXPECT_EQ(CAN_Uninitialize(ZEKO_PCIBUS1), 0u);
        // Uninitialising leaves the parameter for detach to restore.
        EXPECT_EQ(Param96(ZEKO_PCI), c.after) << c.before;
    }
}

TEST_F(InitTest, CanFdBitRateStrings)
{
    struct Case {
        const char *what;
        const char *text;  // null: no text
        TARNI_STATUS result;
        uint32_t dataBrp, dataTseg1, dataTseg2, dataSjw;  // of the net, on success
    };
    const Case cases[] = {
        {"complete", kFd500k2M, 0, 2, 15, 4, 4},
        {"clock and nominal keys only: the data phase copies them",
         "f_clock=80000000,nom_brp=2,nom_tseg1=63,nom_tseg2=16,nom_sjw=16", 0, 2, 63, 16, 16},
        {"sample point keys do not count",
         "f_clock_mhz=80,nom_brp=2,nom_tseg1=63,nom_tseg2=16,nom_sjw=16,nom_sam=1,data_ssp_offset=3",
         0, 2, 63, 16, 16},
        {"one data key", "f_clock_mhz=80,nom_brp=2,nom_tseg1=63,nom_tseg2=16,nom_sjw=16,data_brp=2",
         ZEKO_ERROR_ILLPARAMVAL, 0, 0, 0, 0},
        {"no clock", "nom_brp=2,nom_tseg1=63,nom_tseg2=16,nom_sjw=16", ZEKO_ERROR_ILLPARAMVAL, 0, 0, 0, 0},
        {"empty", "", ZEKO_ERROR_ILLPARAMVAL, 0, 0, 0, 0},
        {"null", nullptr, ZEKO_ERROR_ILLPARAMVAL, 0, 0, 0, 0},
        {"a value that is no number", "f_clock_mhz=80,nom_brp=two", ZEKO_ERROR_UNKNOWN, 0, 0, 0, 0},
    };
    sim::SetDrivers(sim::Driver(ZEKO_USB));
    sim::SetHardware(ZEKO_USB, 1, sim::FdHardware("USB FD"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(CAN_InitializeFD(ZEKO_USBBUS1, c.text), c.result);
        const uint8_t net = NetNamed(ZEKO_USB, "Quillmore_USB_16");
        if (c.result != 0) {
            EXPECT_EQ(net, 0);
            EXPECT_FALSE(Marked(ZEKO_USB, 1));
            continue;
        }
        ASSERT_NE(net, 0);
        const ZekoFdTimingRecord timing = sim::NetState(ZEKO_USB, net).timing;
        EXPECT_EQ(timing.fClock, 80000000u);
        EXPECT_EQ(timing.nomTseg1, 63u);
        EXPECT_EQ(timing.dataBrp, c.dataBrp);
        EXPECT_EQ(timing.dataTseg1, c.dataTseg1);
        EXPECT_EQ(timing.dataTseg2, c.dataTseg2);
        EXPECT_EQ(timing.dataSjw, c.dataSjw);
        const uint8_t client = ClientNamed(ZEKO_USB, "Quillmore_USB_16_Cl_");
        EXPECT_EQ(sim::ClientState(ZEKO_USB, client).fdMode, 1u);
        EXPECT_EQ(CAN_Uninitialize(ZEKO_USBBUS1), 0u);
    }
}

// CAN FD channels of the plug-and-play types; a LAN device runs one timing
// of its own, which the bit-rate string has to meet.
TEST_F(InitTest, CanFdChannelsOfEachType)
{
    struct Case {
        TARNI_HANDLE handle;
        uint32_t type;
        const char *net;
    };
    const Case cases[] = {
        {ZEKO_USBBUS1, ZEKO_USB, "Quillmore_USB_16"},
        {ZEKO_PCIBUS1, ZEKO_PCI, "Quillmore_PCI_16"},
        {ZEKO_LANBUS1, ZEKO_LAN, "Quillmore_LAN_16"},
    };
    for (const Case &c : cases) {
        sim::Reset();
        sim::SetDrivers(sim::Driver(c.type));
        SimHardwareProps props = sim::FdHardware("CAN FD");
        if (c.type == ZEKO_LAN) {
            props.modeWord = 0x4;
            ZekoFdTimingRecord &t = props.fdTiming;
            t.fClock = 80000000;
            t.nomBrp = 2;
            t.nomTseg1 = 63;
            t.nomTseg2 = 16;
            t.nomSjw = 16;
            t.dataBrp = 2;
            t.dataTseg1 = 15;
            t.dataTseg2 = 4;
            t.dataSjw = 4;
        }
        sim::SetHardware(c.type, 1, props);
        ASSERT_EQ(CAN_InitializeFD(c.handle, kFd500k2M), 0u) << c.net;
        const uint8_t net = NetNamed(c.type, c.net);
        ASSERT_NE(net, 0) << c.net;
        EXPECT_EQ(sim::NetState(c.type, net).fd, 1u) << c.net;
        const uint8_t client = ClientNamed(c.type, std::string(c.net) + "_Cl_");
        EXPECT_EQ(sim::ClientState(c.type, client).fdMode, 1u) << c.net;
        EXPECT_EQ(sim::ClientState(c.type, client).tag, 1u) << c.net;
        // A classic call on it is not allowed.
        CanMessage message{};
        EXPECT_EQ(CAN_Write(c.handle, &message), ZEKO_ERROR_NOT_ALLOWED) << c.net;
        EXPECT_EQ(CAN_Uninitialize(c.handle), 0u) << c.net;
        EXPECT_EQ(NetNamed(c.type, c.net), 0) << c.net;
    }
}

TEST_F(InitTest, CanFdNeedsAnAvailableCanFdChannel)
{
    sim::SetDrivers(sim::Driver(ZEKO_USB) | sim::Driver(ZEKO_ISA));
    sim::SetHardware(ZEKO_USB, 1, sim::Hardware("USB classic"));
    sim::SetHardware(ZEKO_ISA, 1, sim::FdHardware("ISA"));
    EXPECT_EQ(CAN_InitializeFD(ZEKO_USBBUS1, kFd500k2M), ZEKO_ERROR_NOT_ALLOWED);
    EXPECT_EQ(CAN_InitializeFD(ZEKO_USBBUS2, kFd500k2M), ZEKO_ERROR_ILLHW);
    // ISA channels have no features to probe.
    EXPECT_EQ(CAN_InitializeFD(ZEKO_ISABUS1, kFd500k2M), ZEKO_ERROR_NOT_ALLOWED);
    EXPECT_EQ(CAN_Initialize(ZEKO_USBBUS1, k500k, 0, 0, 0), 0u);
}

// With the bit-rate-adapting preset the text may be missing: the channel
// joins the CAN FD net of its name that it finds.
TEST_F(InitTest, CanFdWithBitRateAdaptingNeedsNoText)
{
    sim::SetDrivers(sim::Driver(ZEKO_USB));
    sim::SetHardware(ZEKO_USB, 1, sim::FdHardware("USB FD"));
    ASSERT_EQ(CAN_InitializeFD(ZEKO_USBBUS1, kFd500k2M), 0u);
    RawDriver usb(ZEKO_USB);
    // Another application on the net keeps it when this process lets go.
    ASSERT_NE(usb.Join("other", "Quillmore_USB_16"), 0);
    ASSERT_EQ(CAN_Uninitialize(ZEKO_USBBUS1), 0u);
    ASSERT_NE(NetNamed(ZEKO_USB, "Quillmore_USB_16"), 0);

    EXPECT_EQ(CAN_InitializeFD(ZEKO_USBBUS1, nullptr), ZEKO_ERROR_ILLPARAMVAL);
    ASSERT_EQ(SetNumber(ZEKO_USBBUS1, ZEKO_BITRATE_ADAPTING, 1), 0u);
    // The empty timing differs from the net's.
    EXPECT_EQ(CAN_InitializeFD(ZEKO_USBBUS1, nullptr), ZEKO_ERROR_IRREGULARITIES);
    EXPECT_EQ(sim::NetState(ZEKO_USB, NetNamed(ZEKO_USB, "Quillmore_USB_16")).clients, 2u);
    EXPECT_EQ(Number(ZEKO_USBBUS1, ZEKO_BITRATE_ADAPTING), 0u);
}

// Uninitialising switches this process's identification of the channel off,
// for one channel and for all of them.
TEST_F(InitTest, UninitializeEndsIdentification)
{
    sim::SetDrivers(sim::Driver(ZEKO_USB));
    SimHardwareProps blinking = sim::Hardware("USB blinking");
    blinking.productCode = 0x202;  // blinks by itself once told to
    const uint32_t hw = 1;
    sim::SetHardware(ZEKO_USB, hw, blinking);
    for (TARNI_HANDLE uninit : {ZEKO_USBBUS1, ZEKO_NONEBUS}) {
        ASSERT_EQ(CAN_Initialize(ZEKO_USBBUS1, k500k, 0, 0, 0), 0u);
        ASSERT_EQ(SetNumber(ZEKO_USBBUS1, ZEKO_CHANNEL_IDENTIFYING, 1), 0u);
        EXPECT_EQ(Number(ZEKO_USBBUS1, ZEKO_CHANNEL_IDENTIFYING), 1u);
        EXPECT_EQ(sim::HardwareState(ZEKO_USB, hw).identify, 3u) << uninit;
        const uint32_t writes = sim::HardwareState(ZEKO_USB, hw).identifyWrites;
        EXPECT_EQ(CAN_Uninitialize(uninit), 0u) << uninit;
        EXPECT_EQ(sim::HardwareState(ZEKO_USB, hw).identifyWrites, writes + 1) << uninit;
        EXPECT_EQ(sim::HardwareState(ZEKO_USB, hw).identify, 0xFFFFFFFFu) << uninit;
        EXPECT_EQ(Number(ZEKO_USBBUS1, ZEKO_CHANNEL_IDENTIFYING), 0u) << uninit;
    }
}

}  // namespace
