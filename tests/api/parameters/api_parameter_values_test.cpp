// What CAN_GetValue reads: the values of a channel of this process from
// what the simulated driver holds, the probe of a free channel's hardware,
// the temporary channel of the bit-rate parameters, the presets, and what
// a channel that another process holds answers.
#include <windows.h>

#include <cstring>

#include "ChildProcess.h"
#include "ParameterCalls.h"
#include "RawDriver.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes Le(uint64_t value, size_t size)
{
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<unsigned char>(value >> (8 * i));
    return bytes;
}

Bytes TextBytes(const std::string &text, size_t size)
{
    Bytes bytes(text.begin(), text.end());
    bytes.resize(size, 0);
    return bytes;
}

// A device with a value for every hardware parameter that is read.
SimHardwareProps RichDevice(const char *name)
{
    SimHardwareProps props = sim::FdHardware(name);
    std::strcpy(props.partNumber, "QRTZ-001234");
    props.deviceId = 0x1234;
    props.fiveVolts = 7;
    props.controllerNumber = 0x1FF;
    props.interframeMax = 200;
    props.digitalIo = 1;
    props.digitalInputs = 0x0F;
    props.analogValue = 0xFFFFFFFF;
    props.firmware[0] = 4;
    props.firmware[1] = 2;
    props.firmware[2] = 17;
    props.btr0btr1 = 0x001C;
    return props;
}

class OwnChannelValues : public ParameterTest {
protected:
    void SetUp() override
    {
        ParameterTest::SetUp();
        sim::SetHardware(ZEKO_USB, 1, RichDevice("USB adapter"));
        ASSERT_EQ(CAN_Initialize(ZEKO_USBBUS1, 0x001C, 0, 0, 0), 0u);
    }
};

struct ReadCase {
    TARNI_PARAMETER parameter;
    TARNI_DWORD length;
    Bytes expected;
};

TEST_F(OwnChannelValues, ReadFromTheDriverAndTheChannel)
{
    const ReadCase cases[] = {
        {ZEKO_DEVICE_ID, 2, Le(0x1234, 2)},
        {ZEKO_5VOLTS_POWER, 4, Le(1, 4)},  // 7 reads as on
        {ZEKO_MESSAGE_FILTER, 1, Le(1, 1)},  // fully open after the initialisation
        {ZEKO_BUSOFF_AUTORESET, 4, Le(0, 4)},
        {ZEKO_LISTEN_ONLY, 4, Le(0, 4)},
        {ZEKO_CHANNEL_CONDITION, 1, Le(ZEKO_CHANNEL_OCCUPIED, 1)},  // this process holds it
        {ZEKO_HARDWARE_NAME, 12, TextBytes("USB adapter", 12)},
        {ZEKO_RECEIVE_STATUS, 1, Le(1, 1)},
        {ZEKO_CONTROLLER_NUMBER, 1, Le(0xFF, 1)},  // the low byte
        {ZEKO_TRACE_STATUS, 1, Le(0, 1)},
        {ZEKO_TRACE_SIZE, 1, Le(10, 1)},
        {ZEKO_TRACE_CONFIGURE, 1, Le(0, 1)},
        {ZEKO_CHANNEL_IDENTIFYING, 1, Le(0, 1)},
        {ZEKO_CHANNEL_FEATURES, 4, Le(0x7, 4)},  // CAN FD, interframe delay, digital I/O
        {ZEKO_BITRATE_ADAPTING, 1, Le(0, 1)},
        {ZEKO_BITRATE_INFO, 2, Le(0x001C, 2)},
        {ZEKO_BUSSPEED_NOMINAL, 4, Le(500000, 4)},
        {ZEKO_BUSSPEED_DATA, 4, Le(500000, 4)},
        {ZEKO_INTERFRAME_DELAY, 1, Le(0, 1)},
        {ZEKO_IO_DIGITAL_CONFIGURATION, 1, Le(0, 1)},
        {ZEKO_IO_DIGITAL_VALUE, 1, Le(0x0F, 1)},  // all pins inputs
        // An i32 of -1 counts eight bytes wide but fills only four.
        {ZEKO_PARAM_IO_ANALOG_VALUE, 8, {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}},
        {ZEKO_FIRMWARE_VERSION, 7, TextBytes("4.2.17", 7)},
        {ZEKO_ALLOW_ECHO_FRAMES, 1, Le(0, 1)},
        {ZEKO_ALLOW_ECHO_FRAMES_NOCHECK, 1, Le(0, 1)},
        {ZEKO_DEVICE_PART_NUMBER, 11, TextBytes("QRTZ-001234", 11)},
        {ZEKO_USE_HARDWARE_STATUS, 1, Le(0, 1)},
    };
    for (const ReadCase &c : cases) {
        TARNI_STATUS result = 0xFFFFFFFF;
        for (TARNI_HANDLE handle : {TARNI_HANDLE(ZEKO_USBBUS1), TARNI_HANDLE(0x501)}) {
            EXPECT_EQ(params::GetBytes(handle, c.parameter, c.length, &result), c.expected)
                << int(c.parameter);
            EXPECT_EQ(result, 0u) << int(c.parameter);
        }
    }
}

TEST_F(OwnChannelValues, TheBitRateParametersFitTheChannelsMode)
{
    EXPECT_EQ(params::Get(ZEKO_USBBUS1, ZEKO_BITRATE_INFO_FD).result, ZEKO_ERROR_NOT_ALLOWED);

    sim::SetHardware(ZEKO_USB, 2, RichDevice("USB adapter"));
    ASSERT_EQ(CAN_InitializeFD(ZEKO_USBBUS2, "f_clock=80000000,nom_brp=10,nom_tseg1=12,"
                                             "nom_tseg2=3,nom_sjw=1,data_brp=4,data_tseg1=7,"
                                             "data_tseg2=2,data_sjw=1"),
              0u);
    EXPECT_EQ(params::Get(ZEKO_USBBUS2, ZEKO_BITRATE_INFO).result, ZEKO_ERROR_NOT_ALLOWED);
    params::Text fd = params::GetText(ZEKO_USBBUS2, ZEKO_BITRATE_INFO_FD);
    EXPECT_EQ(fd.result, 0u);
    EXPECT_EQ(fd.text, "f_clock=80000000,nom_brp=10,nom_tseg1=12,nom_tseg2=3,nom_sjw=1,"
                       "data_brp=4,data_tseg1=7,data_tseg2=2,data_sjw=1");
    EXPECT_EQ(params::Get(ZEKO_USBBUS2, ZEKO_BUSSPEED_NOMINAL).value, 500000u);
    EXPECT_EQ(params::Get(ZEKO_USBBUS2, ZEKO_BUSSPEED_DATA).value, 2000000u);
}

TEST_F(OwnChannelValues, AFailedQueryLeavesTheBufferAsItWas)
{
    // A part number read as the old firmware device's: no echo frames.
    SimHardwareProps props = RichDevice("USB adapter");
    std::strcpy(props.partNumber, "QRTZ-004410/004411");
    props.firmware[0] = 3;
    props.firmware[1] = 9;
    props.firmware[2] = 9;
    sim::SetHardware(ZEKO_USB, 1, props);
    for (TARNI_PARAMETER p : {ZEKO_ALLOW_ECHO_FRAMES, ZEKO_ALLOW_ECHO_FRAMES_NOCHECK}) {
        TARNI_STATUS result = 0;
        EXPECT_EQ(params::GetBytes(ZEKO_USBBUS1, p, 4, &result), Bytes(4, 0xA5));
        EXPECT_EQ(result, ZEKO_ERROR_ILLPARAMTYPE);
    }
    props.firmware[0] = 4;
    props.firmware[1] = 0;
    props.firmware[2] = 0;
    sim::SetHardware(ZEKO_USB, 1, props);
    EXPECT_EQ(params::Get(ZEKO_USBBUS1, ZEKO_ALLOW_ECHO_FRAMES).result, 0u);

    // The hardware has gone from under the channel.
    sim::RemoveHardware(ZEKO_USB, 1);
    for (TARNI_PARAMETER p : {ZEKO_DEVICE_ID, ZEKO_HARDWARE_NAME, ZEKO_LISTEN_ONLY,
                              ZEKO_FIRMWARE_VERSION, ZEKO_IO_DIGITAL_VALUE}) {
        TARNI_STATUS result = 0;
        EXPECT_EQ(params::GetBytes(ZEKO_USBBUS1, p, 8, &result), Bytes(8, 0xA5)) << int(p);
        EXPECT_NE(result, 0u) << int(p);
    }
}

// The driver's 8-bit texts are read through the system's code page, not the
// thread's: a thread whose locale has another code page reads them the same.
TEST_F(OwnChannelValues, DriverTextsIgnoreTheThreadsCodePage)
{
    SimHardwareProps props = RichDevice("Kan\xE9l");  // 0xE9 is U+00E9 in code page 1252
    std::strcpy(props.partNumber, "QRTZ-\xE9");
    sim::SetHardware(ZEKO_USB, 1, props);
    ASSERT_EQ(GetACP(), 1252u);
    const LCID before = GetThreadLocale();
    ASSERT_TRUE(SetThreadLocale(MAKELCID(MAKELANGID(LANG_RUSSIAN, SUBLANG_DEFAULT), SORT_DEFAULT)));
    const Bytes name = params::GetBytes(ZEKO_USBBUS1, ZEKO_HARDWARE_NAME, 6);
    const Bytes part = params::GetBytes(ZEKO_USBBUS1, ZEKO_DEVICE_PART_NUMBER, 7);
    SetThreadLocale(before);
    EXPECT_EQ(name, TextBytes("Kan\xE9l", 6));
    EXPECT_EQ(part, TextBytes("QRTZ-\xE9", 7));
}

// Channels that this process has not initialised.
class FreeChannelValues : public ParameterTest {
protected:
    uint32_t Drivers() const override { return sim::Driver(ZEKO_USB) | sim::Driver(ZEKO_PCI); }
    void SetUp() override
    {
        ParameterTest::SetUp();
        SimHardwareProps props = RichDevice("USB probe");
        props.btr0btr1 = 0x0014;
        sim::SetHardware(ZEKO_USB, 1, props);
    }
};

TEST_F(FreeChannelValues, ProbeReadsTheHardwareItFinds)
{
    const ReadCase cases[] = {
        {ZEKO_DEVICE_ID, 2, Le(0x1234, 2)},
        {ZEKO_5VOLTS_POWER, 1, Le(1, 1)},
        {ZEKO_HARDWARE_NAME, 10, TextBytes("USB probe", 10)},
        {ZEKO_CONTROLLER_NUMBER, 1, Le(0xFF, 1)},
        {ZEKO_DEVICE_PART_NUMBER, 12, TextBytes("QRTZ-001234", 12)},
        {ZEKO_CHANNEL_FEATURES, 1, Le(0x7, 1)},
        {ZEKO_CHANNEL_CONDITION, 1, Le(ZEKO_CHANNEL_AVAILABLE, 1)},
    };
    for (const ReadCase &c : cases) {
        TARNI_STATUS result = 0xFFFFFFFF;
        EXPECT_EQ(params::GetBytes(ZEKO_USBBUS1, c.parameter, c.length, &result), c.expected)
            << int(c.parameter);
        EXPECT_EQ(result, 0u) << int(c.parameter);
    }
    // Nothing of the probes stays in the driver.
    EXPECT_EQ(sim::NetState(ZEKO_USB, 1).used, 0u);
    EXPECT_EQ(sim::HardwareState(ZEKO_USB, 1).net, 0u);
}

TEST_F(FreeChannelValues, AChannelWithoutHardwareAnswersWhatTheProbeFound)
{
    // USB channel 2 has no device: the probe's status is the answer.
    for (TARNI_PARAMETER p : {ZEKO_DEVICE_ID, ZEKO_HARDWARE_NAME, ZEKO_DEVICE_PART_NUMBER,
                              ZEKO_CHANNEL_FEATURES}) {
        TARNI_STATUS result = 0;
        EXPECT_EQ(params::GetBytes(ZEKO_USBBUS2, p, 8, &result), Bytes(8, 0xA5)) << int(p);
        EXPECT_EQ(result, ZEKO_ERROR_ILLHW) << int(p);
    }
    EXPECT_EQ(params::Get(ZEKO_USBBUS2, ZEKO_CHANNEL_CONDITION).value, ZEKO_CHANNEL_UNAVAILABLE);
    // A driver that is not there: the part number is probed for every type.
    EXPECT_EQ(params::Get(ZEKO_LANBUS1, ZEKO_DEVICE_PART_NUMBER).result, ZEKO_ERROR_NODRIVER);
    EXPECT_EQ(params::Get(ZEKO_LANBUS1, ZEKO_CHANNEL_VERSION).result, ZEKO_ERROR_NODRIVER);
}

// The driver's own text, whether or not any process initialised a channel.
TEST_F(FreeChannelValues, ChannelVersionIsTheDriversText)
{
    SimDriverConfig driver = sim::DriverConfig(ZEKO_USB);
    driver.customVersion = 1;
    std::strcpy(driver.versionText, "USB driver 4.6.1\nfor tests");
    sim::SetDriverConfig(driver);
    params::Text version = params::GetText(ZEKO_USBBUS16, ZEKO_CHANNEL_VERSION);
    EXPECT_EQ(version.result, 0u);
    EXPECT_EQ(version.text, "USB driver 4.6.1\nfor tests");

    driver.versionText[0] = '\0';
    sim::SetDriverConfig(driver);
    EXPECT_EQ(params::Get(ZEKO_USBBUS16, ZEKO_CHANNEL_VERSION).result, ZEKO_ERROR_NODRIVER);
}

// Another application's nets on the hardware of USB channels 1 and 2: the
// tentative openings fail after finding the hardware, which is read all
// the same.
TEST_F(FreeChannelValues, TemporaryChannelReadsTheHardwareItFound)
{
    SimHardwareProps props = RichDevice("USB FD");
    props.fdTiming.fClock = 80000000;
    props.fdTiming.nomBrp = 10;
    props.fdTiming.nomTseg1 = 12;
    props.fdTiming.nomTseg2 = 3;
    props.fdTiming.nomSjw = 1;
    sim::SetHardware(ZEKO_USB, 2, props);
    RawDriver other(ZEKO_USB);
    ASSERT_EQ(other.RegisterNet(1, "Other net", 1, 0x0014), 0u);
    ASSERT_EQ(other.RegisterNet(2, "Other FD net", 2, 0x001C), 0u);
    ASSERT_NE(other.Join("Other client", "Other net"), 0);
    ASSERT_NE(other.Join("Other FD client", "Other FD net"), 0);

    EXPECT_EQ(params::GetBytes(ZEKO_USBBUS1, ZEKO_BITRATE_INFO, 1), Le(0x14, 1));
    // A hardware that runs no CAN FD timing.
    EXPECT_EQ(params::Get(ZEKO_USBBUS1, ZEKO_BITRATE_INFO_FD).result, ZEKO_ERROR_ILLMODE);
    params::Text fd = params::GetText(ZEKO_USBBUS2, ZEKO_BITRATE_INFO_FD);
    EXPECT_EQ(fd.result, 0u);
    EXPECT_EQ(fd.text, "f_clock=80000000,nom_brp=10,nom_tseg1=12,nom_tseg2=3,nom_sjw=1,"
                       "data_brp=0,data_tseg1=0,data_tseg2=0,data_sjw=0");
    // The probe found the other application's net: no own value.
    EXPECT_EQ(params::Get(ZEKO_USBBUS1, ZEKO_DEVICE_ID).result, ZEKO_ERROR_ILLNET);
    EXPECT_EQ(sim::NetState(ZEKO_USB, 1).clients, 1u);
}

// An idle net on the hardware of USB channel 1, no client connected to it:
// every probe of the channel leaves another application's net where it is
// and removes one of this library's names, as before.
TEST_F(FreeChannelValues, ProbesLeaveAnotherApplicationsIdleNet)
{
    struct Path {
        const char *what;
        TARNI_STATUS (*call)();
        TARNI_STATUS foreignNet;  // the answer with another application's net
    };
    const Path paths[] = {
        {"condition",
         [] {
             const params::Number n = params::Get(ZEKO_USBBUS1, ZEKO_CHANNEL_CONDITION);
             return n.result == 0 ? static_cast<TARNI_STATUS>(n.value) : 0xFFFFFFFFu;
         },
         ZEKO_CHANNEL_OCCUPIED},
        {"probe read",
         [] { return params::Get(ZEKO_USBBUS1, ZEKO_HARDWARE_NAME).result; }, ZEKO_ERROR_ILLNET},
        {"temporary channel read",
         [] { return params::Get(ZEKO_USBBUS1, ZEKO_BITRATE_INFO).result; }, 0},
        {"features probe",
         [] { return params::Get(ZEKO_USBBUS1, ZEKO_CHANNEL_FEATURES).result; }, 0},
        {"CAN_InitializeFD",
         [] {
             return CAN_InitializeFD(ZEKO_USBBUS1,
                                     "f_clock=80000000,nom_brp=10,nom_tseg1=12,nom_tseg2=3,"
                                     "nom_sjw=1,data_brp=4,data_tseg1=7,data_tseg2=2,data_sjw=1");
         },
         ZEKO_ERROR_HWINUSE},
    };
    RawDriver other(ZEKO_USB);
    for (const Path &p : paths) {
        // Another application's name stays, with nothing of the probe on it.
        ASSERT_EQ(other.RegisterNet(1, "Other net", 1, 0x0014), 0u) << p.what;
        EXPECT_EQ(p.call(), p.foreignNet) << p.what;
        const SimNetState kept = sim::NetState(ZEKO_USB, 1);
        EXPECT_EQ(kept.used, 1u) << p.what;
        EXPECT_STREQ(kept.name, "Other net") << p.what;
        EXPECT_EQ(kept.clients, 0u) << p.what;
        ASSERT_EQ(other.RemoveNet(1), 0u) << p.what;

        // The net name of another of this library's channels goes.
        ASSERT_EQ(other.RegisterNet(1, "Quillmore_USB_15", 1, 0x0014), 0u) << p.what;
        p.call();
        EXPECT_EQ(sim::NetState(ZEKO_USB, 1).used, 0u) << p.what;
        CAN_Uninitialize(ZEKO_NONEBUS);
        ASSERT_EQ(sim::HardwareState(ZEKO_USB, 1).net, 0u) << p.what;
    }
}

TEST_F(FreeChannelValues, PresetsAreReadAndConsumedByTheNextInitialisation)
{
    struct Case {
        TARNI_PARAMETER parameter;
        uint64_t atAttach;
        uint64_t preset;
    };
    const Case cases[] = {
        {ZEKO_LISTEN_ONLY, 0, 1},
        {ZEKO_RECEIVE_STATUS, 1, 0},
        {ZEKO_BITRATE_ADAPTING, 0, 1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(params::Get(ZEKO_USBBUS1, c.parameter).value, c.atAttach) << int(c.parameter);
        ASSERT_EQ(params::Set(ZEKO_USBBUS1, c.parameter, c.preset), 0u) << int(c.parameter);
        EXPECT_EQ(params::Get(ZEKO_USBBUS1, c.parameter).value, c.preset) << int(c.parameter);
        // Another channel's bit stays.
        EXPECT_EQ(params::Get(ZEKO_USBBUS2, c.parameter).value, c.atAttach) << int(c.parameter);
    }

    ASSERT_EQ(CAN_Initialize(ZEKO_USBBUS1, 0x001C, 0, 0, 0), 0u);
    EXPECT_EQ(sim::HardwareState(ZEKO_USB, 1).props.listenOnly, 1u);
    EXPECT_EQ(params::Get(ZEKO_USBBUS1, ZEKO_LISTEN_ONLY).value, 1u);
    EXPECT_EQ(params::Get(ZEKO_USBBUS1, ZEKO_RECEIVE_STATUS).value, 0u);
    ASSERT_EQ(CAN_Uninitialize(ZEKO_USBBUS1), 0u);

    for (const Case &c : cases)
        EXPECT_EQ(params::Get(ZEKO_USBBUS1, c.parameter).value, c.atAttach) << int(c.parameter);
}

// USB channel 2 is held by another application of the machine.
class ChannelOfAnotherProcess : public FreeChannelValues {
protected:
    void SetUp() override
    {
        FreeChannelValues::SetUp();
        sim::SetHardware(ZEKO_USB, 2, RichDevice("USB held"));
        ASSERT_TRUE(holder_.Start(L"parameter_holder.exe", L"init=0x52 ready=" + ready_.name() +
                                                               L" release=" + release_.name()));
        ASSERT_TRUE(ready_.WaitWhile(holder_));
    }
    void TearDown() override
    {
        release_.Set();
        EXPECT_EQ(holder_.Wait(30000).value_or(0xFFFFFFFF), 0u);
        FreeChannelValues::TearDown();
    }
    ChildProcess holder_;
    TestEvent ready_;
    TestEvent release_;
};

TEST_F(ChannelOfAnotherProcess, AnswersByScope)
{
    struct Case {
        const char *scope;
        std::vector<TARNI_PARAMETER> parameters;
        TARNI_STATUS result;
    };
    const Case cases[] = {
        {"own", {ZEKO_MESSAGE_FILTER, ZEKO_TRACE_STATUS, ZEKO_USE_HARDWARE_STATUS},
         ZEKO_ERROR_NOT_INITIALIZED},
        {"probe", {ZEKO_DEVICE_ID, ZEKO_HARDWARE_NAME, ZEKO_DEVICE_PART_NUMBER},
         ZEKO_ERROR_NOT_INITIALIZED},
        {"temporary channel", {ZEKO_BITRATE_INFO, ZEKO_BITRATE_INFO_FD},
         ZEKO_ERROR_NOT_INITIALIZED},
        {"features probe", {ZEKO_CHANNEL_FEATURES}, ZEKO_ERROR_NOT_INITIALIZED},
        {"preset", {ZEKO_LISTEN_ONLY, ZEKO_RECEIVE_STATUS, ZEKO_BITRATE_ADAPTING},
         ZEKO_ERROR_HWINUSE},
    };
    for (const Case &c : cases) {
        for (TARNI_PARAMETER p : c.parameters) {
            TARNI_STATUS result = 0;
            EXPECT_EQ(params::GetBytes(ZEKO_USBBUS2, p, 8, &result), Bytes(8, 0xA5)) << int(p);
            EXPECT_EQ(result, c.result) << c.scope << ": " << int(p);
        }
    }
    for (TARNI_PARAMETER p : {ZEKO_LISTEN_ONLY, ZEKO_RECEIVE_STATUS, ZEKO_BITRATE_ADAPTING})
        EXPECT_EQ(params::Set(ZEKO_USBBUS2, p, 1), ZEKO_ERROR_HWINUSE) << int(p);
    EXPECT_EQ(params::Get(ZEKO_USBBUS2, ZEKO_CHANNEL_CONDITION).value, ZEKO_CHANNEL_OCCUPIED);
    // The held channel's hardware was not touched by any of it.
    EXPECT_EQ(sim::NetState(ZEKO_USB, sim::HardwareState(ZEKO_USB, 2).net).clients, 1u);
}

}  // namespace
