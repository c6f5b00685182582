// The survey of attached channels and CAN_LookUpChannel against a machine
// of PCI, USB and LAN hardware: the records of the survey, and the criteria
// as a table (keys, blanks, repeated keys, unknown keys, numbers in their
// forms, the address rule, the first match in the survey's order).
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Tarnivella.h"
#include "support/ApiChannels.h"
#include "support/BadMemory.h"
#include "support/RawDriver.h"

namespace {

SimHardwareProps Device(const char *name, uint32_t id, uint32_t controller, const char *ip = "")
{
    SimHardwareProps props = sim::Hardware(name);
    props.deviceId = id;
    props.controllerNumber = controller;
    std::strncpy(props.ipAddress, ip, sizeof(props.ipAddress) - 1);
    return props;
}

// PCI channel 1 on hardware 1; USB channels 1 and 2 on hardware 3 and 5 (a
// channel's index is its rank in the probe order); LAN channels 1 and 2.
class LookupTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        sim::SetDrivers(sim::Driver(ZEKO_PCI) | sim::Driver(ZEKO_USB) | sim::Driver(ZEKO_LAN));
        sim::SetHardware(ZEKO_PCI, 1, Device("PCI card", 0x10, 0));
        SimHardwareProps fd = Device("USB adapter", 0x10, 0);
        fd.fdCapable = 1;
        fd.interframeMax = 100;
        sim::SetHardware(ZEKO_USB, 3, fd);
        sim::SetHardware(ZEKO_USB, 5, Device("USB adapter with a name of more than 32 chars", 7, 1));
        sim::SetHardware(ZEKO_LAN, 1, Device("LAN device", 0x20, 0, "192.168.1.10"));
        sim::SetHardware(ZEKO_LAN, 2, Device("LAN device", 0x21, 0, "10.0.0.1"));
    }
    void TearDown() override { CAN_Uninitialize(ZEKO_NONEBUS); }
};

struct LookupCase {
    const char *criteria;
    TARNI_STATUS result;
    TARNI_HANDLE found;
};

const LookupCase kLookupCases[] = {
    {"devicetype=zeko_usb", 0, ZEKO_USBBUS1},
    {"DeviceType=ZEKO_USB", 0, ZEKO_USBBUS1},
    {"devicetype = zeko_usb , controllernumber = 1", 0, ZEKO_USBBUS2},
    {"devicetype=5", 0, ZEKO_USBBUS1},
    {"devicetype=zeko_usb,devicetype=zeko_pci", 0, ZEKO_PCIBUS1},  // the later value wins
    {"devicetype=", ZEKO_ERROR_ILLPARAMVAL, 0},                     // one token
    {"device type=zeko_usb", ZEKO_ERROR_ILLPARAMVAL, 0},            // three tokens
    {"devicetype=9", ZEKO_ERROR_ILLPARAMVAL, 0},
    {"devicetype=zeko_foo", ZEKO_ERROR_ILLPARAMVAL, 0},
    {"devicetype=vokrcan", 0, 0},  // no channel of these types is ever listed
    {"devicetype=zeko_virtual", 0, 0},
    {"deviceid=0x10", 0, ZEKO_PCIBUS1},  // the first in the survey's order
    {"deviceid=10h", 0, ZEKO_PCIBUS1},
    {"deviceid=16", 0, ZEKO_PCIBUS1},
    {"deviceid=0x10,devicetype=zeko_usb", 0, ZEKO_USBBUS1},  // device type filters first
    {"devicetype=zeko_usb,deviceid=7", 0, ZEKO_USBBUS2},
    {"deviceid=abc", ZEKO_ERROR_ILLPARAMVAL, 0},
    {"deviceid=0x99", 0, 0},
    {"controllernumber=256", 0, ZEKO_PCIBUS1},  // its low 8 bits
    {"controllernumber=257", 0, ZEKO_USBBUS2},
    {"hardwarehandle=257", 0, ZEKO_PCIBUS1},
    {"hardwarehandle=5", 0, ZEKO_USBBUS2},
    {"hardwarehandle=3,devicetype=zeko_usb", 0, ZEKO_USBBUS1},
    {"hardwarehandle=2", 0, ZEKO_LANBUS2},
    {"ipaddress=192.168.1.10", 0, ZEKO_LANBUS1},
    {"ipaddress=10.0.0.1", 0, ZEKO_LANBUS2},
    {"IPADDRESS=10.0.0.1", 0, ZEKO_LANBUS2},
    {"ipaddress=192.168.001.010", 0, 0},  // the texts are compared whole
    {"ipaddress=192.168.1", 0, 0},
    {"ipaddress=255.255.255.255", 0, 0},
    {"ipaddress=192.168.x.10", ZEKO_ERROR_ILLPARAMVAL, 0},
    {"devicetype=zeko_lan,ipaddress=1.2.3.4", 0, 0},
    {"colour=blue,devicetype=zeko_lan", 0, ZEKO_LANBUS1},  // unknown keys change nothing
    {"colour=blue", ZEKO_ERROR_ILLPARAMVAL, 0},
    {",,,", ZEKO_ERROR_ILLPARAMVAL, 0},
    {"", ZEKO_ERROR_ILLPARAMVAL, 0},
};

TEST_F(LookupTest, CriteriaFindTheFirstMatchingChannel)
{
    for (const LookupCase &c : kLookupCases) {
        TARNI_HANDLE found = 0xEEEE;
        EXPECT_EQ(CAN_LookUpChannel(c.criteria, &found), c.result) << c.criteria;
        EXPECT_EQ(found, c.found) << c.criteria;
    }
}

TEST_F(LookupTest, BuffersAndTexts)
{
    TARNI_HANDLE found = 0xEEEE;
    EXPECT_EQ(CAN_LookUpChannel(nullptr, &found), ZEKO_ERROR_ILLPARAMVAL);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(CAN_LookUpChannel("devicetype=zeko_usb", nullptr), ZEKO_ERROR_ILLPARAMVAL);
    // Faults end in the export's guard; the buffer stays as it was.
    BadMemory bad;
    found = 0xEEEE;
    EXPECT_EQ(CAN_LookUpChannel(bad.NoAccess<char>(), &found), ZEKO_ERROR_UNKNOWN);
    EXPECT_EQ(found, 0xEEEE);
    EXPECT_EQ(CAN_LookUpChannel("devicetype=zeko_usb", bad.ReadOnly<TARNI_HANDLE>()),
              ZEKO_ERROR_UNKNOWN);
    // A machine without any channel.
    sim::Reset();
    sim::SetDrivers(sim::Driver(ZEKO_USB));
    found = 0xEEEE;
    EXPECT_EQ(CAN_LookUpChannel("devicetype=zeko_usb", &found), ZEKO_ERROR_ILLPARAMVAL);
    EXPECT_EQ(found, 0);
}

// The survey, as ZEKO_ATTACHED_CHANNELS hands it out: device types
// ascending, each in its probe order, with what the drivers say of each
// hardware. Channels in use are listed; only an own net whose channel is not
// available leaves its hardware out.
TEST_F(LookupTest, TheSurveyOfAttachedChannels)
{
    ASSERT_EQ(CAN_Initialize(ZEKO_USBBUS2, ZEKO_BAUD_500K, 0, 0, 0), 0u);
    RawDriver lan(ZEKO_LAN);
    ASSERT_EQ(lan.RegisterNet(7, "Someone_else", 2, ZEKO_BAUD_500K), 0u);

    TARNI_DWORD count = 0;
    ASSERT_EQ(apitest::GetNumber(ZEKO_NONEBUS, ZEKO_ATTACHED_CHANNELS_COUNT, count), 0u);
    ASSERT_EQ(count, 5u);
    std::vector<ChannelInformation> records(count);
    ASSERT_EQ(CAN_GetValue(ZEKO_NONEBUS, ZEKO_ATTACHED_CHANNELS, records.data(),
                           static_cast<TARNI_DWORD>(count * sizeof(ChannelInformation))),
              0u);
    struct Expected {
        TARNI_HANDLE handle;
        TARNI_BYTE type;
        TARNI_BYTE controller;
        TARNI_DWORD features;
        const char *name;
        TARNI_DWORD id;
        TARNI_DWORD condition;
    };
    const Expected expected[] = {
        {ZEKO_PCIBUS1, ZEKO_PCI, 0, 0, "PCI card", 0x10, ZEKO_CHANNEL_AVAILABLE},
        {ZEKO_USBBUS1, ZEKO_USB, 0, ZEKO_FEATURE_FD_CAPABLE | ZEKO_FEATURE_DELAY_CAPABLE,
         "USB adapter", 0x10, ZEKO_CHANNEL_AVAILABLE},
        // In use by this process: its net bears this system's name.
        {ZEKO_USBBUS2, ZEKO_USB, 1, 0, "USB adapter with a name of more ", 7,
         ZEKO_CHANNEL_OCCUPIED},
        {ZEKO_LANBUS1, ZEKO_LAN, 0, 0, "LAN device", 0x20, ZEKO_CHANNEL_AVAILABLE},
        {ZEKO_LANBUS2, ZEKO_LAN, 0, 0, "LAN device", 0x21, ZEKO_CHANNEL_OCCUPIED},
    };
    for (size_t i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        const ChannelInformation &r = records[i];
        const Expected &e = expected[i];
        EXPECT_EQ(r.channel_handle, e.handle);
        EXPECT_EQ(r.device_type, e.type);
        EXPECT_EQ(r.controller_number, e.controller);
        EXPECT_EQ(r.device_features, e.features);
        EXPECT_STREQ(r.device_name, e.name);
        EXPECT_EQ(r.device_id, e.id);
        EXPECT_EQ(r.channel_condition, e.condition);
    }
    // A channel in use is still found.
    TARNI_HANDLE found = 0;
    EXPECT_EQ(CAN_LookUpChannel("deviceid=7", &found), 0u);
    EXPECT_EQ(found, ZEKO_USBBUS2);
}

}  // namespace
