// Parameters and parameter records of the simulated driver, driven with raw
// requests: driver parameters and versions, hardware properties and what
// the library may set, net and client parameters, the records of a
// hardware, and the driver's texts.
#include <cstring>
#include <string>

#include "RawDriver.h"
#include "SimModelControl.h"

namespace {

constexpr uint32_t kUsb = 5;
constexpr uint32_t kLan = 8;

class SimParamsTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        ASSERT_TRUE(usb.open());
        SimHardwareProps props = sim::FdHardware("USB FD adapter");
        std::strcpy(props.partNumber, "QRTZ-004410/004411");
        props.productCode = 0x201;
        props.identification[0] = 7;
        props.identification[1] = 3;
        props.controllerNumber = 1;
        props.deviceId = 0x42;
        props.interframeMax = 100;
        props.firmware[0] = 3;
        props.firmware[1] = 9;
        props.firmware[2] = 9;
        props.digitalIo = 1;
        props.digitalInputs = 0xF0;
        props.analogValue = 1234;
        sim::SetHardware(kUsb, 1, props);
        ASSERT_EQ(0u, usb.RegisterNet(1, "Net_one", 1, 0x0014));
        client = usb.Join("Client", "Net_one");
        ASSERT_NE(0, client);
    }

    uint32_t Get(uint32_t function, uint8_t handle, uint16_t param, uint32_t *value)
    {
        return usb.GetParam(function, handle, param, value);
    }

    RawDriver usb{kUsb};
    uint8_t client = 0;
};

TEST_F(SimParamsTest, DriverParametersAndVersion)
{
    uint32_t value = 0;
    std::string text;
    EXPECT_EQ(0u, usb.GetDriverParam(96, &value));
    EXPECT_EQ(1u, value) << "parameter 96 starts at 1";
    EXPECT_EQ(0u, usb.SetDriverParam(96, 0));
    EXPECT_EQ(0u, usb.GetDriverParam(96, &value));
    EXPECT_EQ(0u, value);
    EXPECT_EQ(0u, sim::DriverConfig(kUsb).param96);
    EXPECT_EQ(0u, usb.GetDriverParam(97, nullptr, &text));
    EXPECT_EQ("zeko_usb", text);
    EXPECT_EQ(0x4000u, usb.SetDriverParam(122, 5)) << "the version is not the library's to set";
    EXPECT_EQ(0x4000u, usb.GetDriverParam(999, &value));

    SimDriverConfig config = sim::DriverConfig(kUsb);
    EXPECT_EQ(4u, config.major);
    config.major = 3;
    config.minor = 12;
    sim::SetDriverConfig(config);
    EXPECT_EQ(0u, usb.GetDriverParam(122, &value));
    EXPECT_EQ(3u, value);
    EXPECT_EQ(0u, usb.GetDriverParam(123, &value));
    EXPECT_EQ(12u, value);

    uint32_t status = 0;
    EXPECT_EQ("Zeko CAN driver zeko_usb (simulated)\nVersion 3.12.0\nTarnivelle test bed\n",
              usb.VersionText(&status));
    EXPECT_EQ(0u, status);
    config.customVersion = 1;
    std::strcpy(config.versionText, "One line");
    sim::SetDriverConfig(config);
    EXPECT_EQ("One line", usb.VersionText(&status));
    config.versionStatus = 0x200;
    sim::SetDriverConfig(config);
    usb.VersionText(&status);
    EXPECT_EQ(0x200u, status);
}

TEST_F(SimParamsTest, Record146GivesTheProbeOrderValue)
{
    struct Case { uint32_t configured; uint32_t status; uint32_t value; };
    const Case cases[] = {{1, 0, 1}, {0, 0, 0}, {SIM_PROBE_ORDER_UNKNOWN, 0x4000, 0}};
    EXPECT_EQ(1u, sim::DriverConfig(kUsb).probeOrder) << "the default";
    for (const Case &c : cases) {
        sim::ChangeDriverConfig(kUsb, [&](SimDriverConfig &config) {
            config.probeOrder = c.configured;
        });
        ZekoValueRecord record{};
        EXPECT_EQ(c.status, usb.ValueRecord(false, 146, ZEKO_OBJECT_DRIVER, 0, 16, &record));
        EXPECT_EQ(c.value, record.field[0]);
    }
}

TEST_F(SimParamsTest, HardwareParametersReadWhatTheHardwareIs)
{
    struct Case { uint16_t param; uint32_t value; };
    const Case cases[] = {{2, 0x201}, {6, 1}, {7, 0x0014}, {35, 1}, {49, 0}, {50, 0x42},
                          {59, 7},    {60, 3}, {79, 0},   {127, 1}, {147, 100}};
    for (const Case &c : cases) {
        uint32_t value = 0xDEAD;
        EXPECT_EQ(0u, Get(ZEKO_FN_GET_HW_PARAM, 1, c.param, &value)) << "parameter " << c.param;
        EXPECT_EQ(c.value, value) << "parameter " << c.param;
    }
    std::string text;
    EXPECT_EQ(0u, usb.GetParam(ZEKO_FN_GET_HW_PARAM, 1, 3, nullptr, &text));
    EXPECT_EQ("USB FD adapter", text);
    EXPECT_EQ(0u, usb.GetParam(ZEKO_FN_GET_HW_PARAM, 1, 130, nullptr, &text));
    EXPECT_EQ("QRTZ-004410/004411", text);
    uint32_t value = 0;
    EXPECT_EQ(0x4000u, Get(ZEKO_FN_GET_HW_PARAM, 1, 128, &value)) << "IP address: LAN only";
    EXPECT_EQ(0x4000u, Get(ZEKO_FN_GET_HW_PARAM, 1, 999, &value));
    EXPECT_EQ(0x1400u, Get(ZEKO_FN_GET_HW_PARAM, 2, 3, &value));
    SimHardwareProps untold = sim::Hardware("No product code");
    untold.productCode = SIM_PRODUCT_CODE_UNKNOWN;
    sim::SetHardware(kUsb, 2, untold);
    EXPECT_EQ(0x4000u, Get(ZEKO_FN_GET_HW_PARAM, 2, 2, &value)) << "a product code not told";

    RawDriver lan(kLan);
    ASSERT_TRUE(lan.open());
    SimHardwareProps device = sim::Hardware("LAN device");
    std::strcpy(device.ipAddress, "192.168.1.10");
    device.btr0btr1 = 0x002B;
    sim::SetHardware(kLan, 4, device);
    EXPECT_EQ(0u, lan.GetParam(ZEKO_FN_GET_HW_PARAM, 4, 128, nullptr, &text));
    EXPECT_EQ("192.168.1.10", text);
    ASSERT_EQ(0u, lan.RegisterNet(1, "LanNet", 4, 0x001C));
    EXPECT_EQ(0u, lan.GetParam(ZEKO_FN_GET_HW_PARAM, 4, 7, &value));
    EXPECT_EQ(0x002Bu, value) << "a LAN device keeps its own bit rate";
}

TEST_F(SimParamsTest, WhatTheLibraryMaySetOnAHardware)
{
    struct Case { uint16_t param; uint32_t value; uint32_t status; };
    const Case cases[] = {{49, 1, 0},      {49, 2, 0x8000}, {50, 0x1234, 0}, {79, 1, 0},
                          {79, 2, 0x8000}, {58, 3, 0},      {58, 0xFFFFFFFF, 0},
                          {3, 0, 0x4000},  {127, 0, 0x4000}, {2, 1, 0x4000}};
    for (const Case &c : cases)
        EXPECT_EQ(c.status, usb.SetParam(ZEKO_FN_SET_HW_PARAM, 1, c.param, c.value))
            << "parameter " << c.param << " := " << c.value;
    SimHardwareState state = sim::HardwareState(kUsb, 1);
    EXPECT_EQ(1u, state.props.listenOnly);
    EXPECT_EQ(0x1234u, state.props.deviceId);
    EXPECT_EQ(1u, state.props.fiveVolts);
    EXPECT_EQ(0xFFFFFFFFu, state.identify) << "the last value written to 58";
    EXPECT_EQ(2u, state.identifyWrites);
    EXPECT_EQ(0x1400u, usb.SetParam(ZEKO_FN_SET_HW_PARAM, 9, 50, 1));
}

TEST_F(SimParamsTest, Parameter11CountsTheClientsPendingTransmissionsDown)
{
    sim::SetPendingTx(kUsb, client, 2);
    uint32_t value = 0;
    for (uint32_t expected : {2u, 1u, 0u, 0u}) {
        EXPECT_EQ(0u, Get(ZEKO_FN_GET_HW_PARAM, client, 11, &value));
        EXPECT_EQ(expected, value);
    }
    EXPECT_EQ(0x1C00u, Get(ZEKO_FN_GET_HW_PARAM, client + 1, 11, &value))
        << "the handle names a client";
}

TEST_F(SimParamsTest, HardwareRecords)
{
    ZekoValueRecord record{};
    ASSERT_EQ(0u, usb.ValueRecord(false, 154, ZEKO_OBJECT_HARDWARE, 1, 16, &record));
    EXPECT_EQ(0x5u, record.field[0]);
    record = {};
    ASSERT_EQ(0u, usb.ValueRecord(false, 201, ZEKO_OBJECT_HARDWARE, 1, 32, &record));
    EXPECT_EQ(3u, record.field[0]);
    EXPECT_EQ(9u, record.field[1]);
    EXPECT_EQ(9u, record.field[2]);
    EXPECT_EQ(0u, record.field[3]);

    struct Io { uint16_t type; bool set; uint32_t value; uint32_t config; uint32_t outputs; };
    const Io steps[] = {
        {213, true, 0x0F, 0x0F, 0}, {214, true, 0x05, 0x0F, 0x05}, {215, true, 0x0A, 0x0F, 0x0F},
        {216, true, 0x03, 0x0F, 0x0C},
    };
    for (const Io &step : steps) {
        record = {};
        record.field[1] = step.value;
        ASSERT_EQ(0u, usb.ValueRecord(step.set, step.type, ZEKO_OBJECT_HARDWARE, 1, 20, &record))
            << "record " << step.type;
        SimHardwareState state = sim::HardwareState(kUsb, 1);
        EXPECT_EQ(step.config, state.digitalConfig) << "after record " << step.type;
        EXPECT_EQ(step.outputs, state.digitalOutputs) << "after record " << step.type;
    }
    record = {};
    ASSERT_EQ(0u, usb.ValueRecord(false, 214, ZEKO_OBJECT_HARDWARE, 1, 20, &record));
    EXPECT_EQ(0xFCu, record.field[1]) << "outputs from the latch, inputs from the pins";
    ASSERT_EQ(0u, usb.ValueRecord(false, 217, ZEKO_OBJECT_HARDWARE, 1, 20, &record));
    EXPECT_EQ(1234u, record.field[1]);
    EXPECT_EQ(0x4000u, usb.ValueRecord(false, 215, ZEKO_OBJECT_HARDWARE, 1, 20, &record))
        << "set bits can only be set";
    EXPECT_EQ(0x8000u, usb.ValueRecord(false, 213, ZEKO_OBJECT_HARDWARE, 1, 16, &record))
        << "too short for the value";
    EXPECT_EQ(0x4000u, usb.ValueRecord(true, 154, ZEKO_OBJECT_HARDWARE, 1, 16, &record));
    EXPECT_EQ(0x1400u, usb.ValueRecord(false, 154, ZEKO_OBJECT_HARDWARE, 5, 16, &record));

    sim::SetHardware(kUsb, 2, sim::Hardware("no digital I/O"));
    EXPECT_EQ(0x4000u, usb.ValueRecord(false, 213, ZEKO_OBJECT_HARDWARE, 2, 20, &record));
}

TEST_F(SimParamsTest, AModeWordLeftZeroFollowsTheCapability)
{
    RawDriver lan(kLan);
    ASSERT_TRUE(lan.open());
    struct Case { const RawDriver *driver; uint32_t type; uint32_t fd, configured, mode; };
    const Case cases[] = {{&usb, kUsb, 0, 0, 0x1}, {&usb, kUsb, 1, 0, 0x5},
                          {&lan, kLan, 1, 0, 0x4}, {&lan, kLan, 0, 0, 0x1},
                          {&usb, kUsb, 1, 0x2, 0x2}};
    for (const Case &c : cases) {
        SimHardwareProps props = sim::Hardware("mode");
        props.fdCapable = c.fd;
        props.modeWord = c.configured;
        sim::SetHardware(c.type, 3, props);
        ZekoValueRecord record{};
        ASSERT_EQ(0u, c.driver->ValueRecord(false, 154, ZEKO_OBJECT_HARDWARE, 3, 16, &record));
        EXPECT_EQ(c.mode, record.field[0]) << "driver " << c.type << ", CAN FD " << c.fd;
    }
}

TEST_F(SimParamsTest, ANumberedParameterAlsoTravelsAsARecord)
{
    ParamRecord name{};
    name.size = sizeof(name);
    name.type = 3;
    name.kind = ZEKO_OBJECT_NET;
    name.index = 1;
    ASSERT_EQ(0u, usb.RecordParam(false, &name, sizeof(name)));
    EXPECT_STREQ("Net_one", reinterpret_cast<const char *>(name.value));

    ZekoValueRecord record{};
    record.field[0] = 0;
    ASSERT_EQ(0u, usb.ValueRecord(true, 28, ZEKO_OBJECT_CLIENT, client, 16, &record));
    EXPECT_EQ(0u, sim::ClientState(kUsb, client).echo);
    record.field[0] = 1;
    ASSERT_EQ(0u, usb.ValueRecord(true, 28, ZEKO_OBJECT_CLIENT, client, 16, &record));
    EXPECT_EQ(1u, sim::ClientState(kUsb, client).echo);
    EXPECT_EQ(0x4000u, usb.ValueRecord(false, 149, ZEKO_OBJECT_LIBRARY, 1, 16, &record))
        << "the library's own parameters are not the driver's";
}

TEST_F(SimParamsTest, ClientParametersStartAsTheLibraryExpects)
{
    struct Case { uint16_t param; uint32_t value; };
    const Case defaults[] = {{8, 0},    {9, 0x1FFFFFFF}, {26, 0},   {28, 0},  {53, 1}, {54, 0},
                             {55, 0x7FF}, {56, 0},       {119, 1}, {120, 1}, {133, 0}, {147, 0}};
    for (const Case &c : defaults) {
        uint32_t value = 0xDEAD;
        EXPECT_EQ(0u, Get(ZEKO_FN_GET_CLIENT_PARAM, client, c.param, &value)) << c.param;
        EXPECT_EQ(c.value, value) << "parameter " << c.param;
    }
    struct Set { uint16_t param; uint32_t value; uint32_t status; };
    const Set sets[] = {{26, 0x1234, 0}, {28, 2, 0x8000}, {147, 100, 0}, {147, 101, 0x8000},
                        {3, 0, 0x4000},  {999, 0, 0x4000}};
    for (const Set &s : sets)
        EXPECT_EQ(s.status, usb.SetParam(ZEKO_FN_SET_CLIENT_PARAM, client, s.param, s.value))
            << "parameter " << s.param << " := " << s.value;
    uint32_t value = 0;
    EXPECT_EQ(0u, Get(ZEKO_FN_GET_CLIENT_PARAM, client, 147, &value));
    EXPECT_EQ(100u, value);
    EXPECT_EQ(0x1C00u, Get(ZEKO_FN_GET_CLIENT_PARAM, client + 1, 28, &value));

    SimHardwareProps noDelay = sim::Hardware("no delay");
    sim::SetHardware(kUsb, 1, noDelay);
    EXPECT_EQ(0x4000u, usb.SetParam(ZEKO_FN_SET_CLIENT_PARAM, client, 147, 0))
        << "a hardware without interframe delay";
}

TEST_F(SimParamsTest, NetParametersAndListenOnly)
{
    uint32_t value = 0;
    EXPECT_EQ(0u, Get(ZEKO_FN_GET_NET_PARAM, 1, 29, &value));
    EXPECT_EQ(0u, value);
    EXPECT_EQ(0u, usb.SetParam(ZEKO_FN_SET_NET_PARAM, 1, 29, 1));
    EXPECT_EQ(0u, Get(ZEKO_FN_GET_NET_PARAM, 1, 29, &value));
    EXPECT_EQ(1u, value);
    EXPECT_EQ(0x4000u, usb.SetParam(ZEKO_FN_SET_NET_PARAM, 1, 7, 0x001C));

    EXPECT_EQ(0u, usb.SetParam(ZEKO_FN_SET_NET_PARAM, 1, 49, 1));
    EXPECT_EQ(0u, Get(ZEKO_FN_GET_HW_PARAM, 1, 49, &value));
    EXPECT_EQ(1u, value) << "the net puts its hardware into listen-only mode";
    ASSERT_EQ(0u, usb.RemoveClient(client));
    ASSERT_EQ(0u, usb.RemoveNet(1));
    EXPECT_EQ(0u, Get(ZEKO_FN_GET_HW_PARAM, 1, 49, &value));
    EXPECT_EQ(0u, value) << "and leaves it when it goes";
}

TEST_F(SimParamsTest, TheFrameTextIsOneShortLine)
{
    struct Case { ZekoWireMessage msg; const char *text; };
    const Case cases[] = {
        {Message(0x123, 0, {0x11, 0x22}), "ID=123h STD LEN=2 DATA=11 22"},
        {Message(0x1FFFFFFF, 2, {1, 2, 3, 4, 5, 6, 7, 8}),
         "ID=1FFFFFFFh EXT LEN=8 DATA=01 02 03 04 05 06 07 08"},
        {Message(0x7, 1, {}, 4), "ID=007h STD LEN=4 RTR"},
        {Message(0x7, 0, {}, 0), "ID=007h STD LEN=0"},
        {Message(0x7, 0, {1, 2, 3, 4, 5, 6, 7, 8}, 15), "ID=007h STD LEN=15 DATA=01 02 03 04 05 06 07 08"},
    };
    for (const Case &c : cases) {
        uint32_t status = 1;
        std::string text = usb.MessageText(c.msg, &status);
        EXPECT_EQ(0u, status);
        EXPECT_EQ(c.text, text);
        EXPECT_LT(text.size(), 80u);
    }
}

}  // namespace
