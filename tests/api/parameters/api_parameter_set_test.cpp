// What CAN_SetValue does: the checks that come before any request, the
// requests that reach the simulated driver, and what reads back afterwards.
#include <windows.h>

#include <cstring>
#include <functional>

#include "ParameterCalls.h"

namespace {

// Sets channel parameters through CAN_SetValue and compares the result code, the state of the
// simulated driver and what CAN_GetValue reads back. The three helpers here return a snapshot by
// value, so a test calls them again after each change. Where a call must be refused early, the
// number of setting requests is taken before and after it, and an equal count shows that the
// driver was not asked. The fixture initialises channel 1 only, which leaves channel 2 for the
// cases that need an uninitialised one.
SimClientState Client(uint8_t client = 1) { return sim::ClientState(ZEKO_USB, client); }
SimHardwareState Hw(uint8_t hw = 1) { return sim::HardwareState(ZEKO_USB, hw); }
SimNetState Net(uint8_t net = 1) { return sim::NetState(ZEKO_USB, net); }

// Every request that changes something in the driver.
uint32_t SettingRequests()
{
    // Requests that only read are left out on purpose, since a refused call may still make them. A
    // new kind of setting request has to be added to this list, or the tests that expect an
    // unchanged total will not notice it.
    uint32_t total = 0;
    for (uint32_t f : {ZEKO_FN_SET_HW_PARAM, ZEKO_FN_SET_NET_PARAM, ZEKO_FN_SET_CLIENT_PARAM,
                       ZEKO_FN_SET_PARAM, ZEKO_FN_SET_CLIENT_FILTER, ZEKO_FN_REGISTER_MSG,
                       ZEKO_FN_REMOVE_ALL_MSGS, ZEKO_FN_RESET_CLIENT, ZEKO_FN_RESET_HARDWARE})
        total += sim::RequestCount(ZEKO_USB, f);
    return total;
}

// Both hardwares start with an interframe limit of 200 and digital I/O. Tests that need a lesser
// device change one field of a fresh copy and hand it to the simulation again, while the channel
// stays initialised.
SimHardwareProps Device()
{
    SimHardwareProps props = sim::FdHardware("USB adapter");
    props.interframeMax = 200;
    props.digitalIo = 1;
    return props;
}

// USB channel 1 initialised on hardware 1; channel 2 free on hardware 2.
class SetValueTest : public ParameterTest {
protected:
    void SetUp() override
    {
        ParameterTest::SetUp();
        sim::SetHardware(ZEKO_USB, 1, Device());
        sim::SetHardware(ZEKO_USB, 2, Device());
        ASSERT_EQ(CAN_Initialize(ZEKO_USBBUS1, 0x001C, 0, 0, 0), 0u);
        // Client() reads client 1 unless told otherwise, so this stops a test at once if the
        // channel was given a different one.
        ASSERT_EQ(Client().used, 1u);
    }
};

TEST_F(SetValueTest, ChecksBeforeAnyRequest)
{
    struct Case {
        const char *what;
        TARNI_HANDLE handle;
        std::vector<TARNI_PARAMETER> parameters;
        uint64_t value;
        TARNI_STATUS result;
    };
    // The rows also fix the order of the checks. Value 1 is a valid flag, so in the first two rows
    // only the handle can be the reason. Value 2 on the uninitialised channel 2 gives
    // ZEKO_ERROR_ILLPARAMVAL, so those parameters check the value before the look-up. The trace
    // size 0x80000001 would be negative as a signed number and pass a test for more than 100, so
    // it must be refused as well.
    const Case cases[] = {
        {"handle 0", ZEKO_NONEBUS,
         {1, 2, 3, 4, 7, 8, 15, 17, 18, 19, 20, 21, 23, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 44,
          129, 130},
         1, ZEKO_ERROR_ILLCLIENT},
        {"not initialised here", ZEKO_USBBUS2,
         {1, 2, 3, 4, 7, 17, 18, 19, 20, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 44, 129, 130}, 1,
         ZEKO_ERROR_NOT_INITIALIZED},
        {"not a flag", ZEKO_USBBUS1, {2, 4, 7, 8, 15, 18, 21, 30, 31, 32, 44, 129, 130}, 2,
         ZEKO_ERROR_ILLPARAMVAL},
        {"not a flag, before the look-up", ZEKO_USBBUS2, {8, 15, 21, 23}, 2,
         ZEKO_ERROR_ILLPARAMVAL},
        {"the bit rate of a channel of this process is settled", ZEKO_USBBUS1, {23}, 7,
         ZEKO_ERROR_NOT_ALLOWED},
        {"a negative interframe delay", ZEKO_USBBUS1, {33}, 0x80000000u, ZEKO_ERROR_ILLPARAMVAL},
        {"a trace size above 100", ZEKO_USBBUS1, {19}, 101, ZEKO_ERROR_ILLPARAMVAL},
        {"a trace size with the top bit", ZEKO_USBBUS1, {19}, 0x80000001u,
         ZEKO_ERROR_ILLPARAMVAL},
    };
    for (const Case &c : cases) {
        for (TARNI_PARAMETER p : c.parameters) {
            // Counted anew for each parameter, so that a stray request is reported against the one
            // that made it.
            const uint32_t before = SettingRequests();
            EXPECT_EQ(params::Set(c.handle, p, c.value), c.result) << c.what << ": " << int(p);
            EXPECT_EQ(SettingRequests(), before) << c.what << ": " << int(p);
        }
    }
}

TEST_F(SetValueTest, SettingsReachTheDriverAndReadBack)
{
    // driverHolds is a function and not a value because it has to read the driver after the
    // setting has been made.
    struct Case {
        TARNI_PARAMETER parameter;
        uint64_t value;
        TARNI_DWORD length;
        std::function<uint64_t()> driverHolds;
        uint64_t held;      // what the driver holds afterwards
        uint64_t readBack;  // what CAN_GetValue reads then
    };
    // The code is in the upper 32 bits and the mask in the lower, as in the parameter's own value:
    // 0x000007FF00000003 is code 0x7FF with mask 0x3.
    auto filter11 = [] { return uint64_t(Client().accCode11) << 32 | Client().accMask11; };
    auto filter29 = [] { return uint64_t(Client().accCode29) << 32 | Client().accMask29; };
    // Bit 1 is the net's switch and bit 0 the client's, so 3 means that both are on.
    auto echo = [] { return uint64_t(Net().echo) << 1 | Client().echo; };
    // The rows run in order on one channel, and some need the row before. The listen-only row of
    // length 0 turns off what the previous row turned on, and the last row brings the echo
    // switches from 3 to 0. In the four-byte filter row the upper half 0xFFFFFFFF is not read, so
    // only the mask 0x7FF arrives.
    const Case cases[] = {
        {ZEKO_DEVICE_ID, 0xABCD1234, 4, [] { return Hw().props.deviceId; }, 0xABCD1234, 0xABCD1234},
        {ZEKO_5VOLTS_POWER, 1, 4, [] { return Hw().props.fiveVolts; }, 1, 1},
        {ZEKO_LISTEN_ONLY, 1, 1, [] { return Hw().props.listenOnly; }, 1, 1},
        {ZEKO_LISTEN_ONLY, 1, 0, [] { return Hw().props.listenOnly; }, 0, 0},  // length 0 reads 0
        {ZEKO_ALLOW_STATUS_FRAMES, 0, 4, [] { return Client().statusFrames; }, 0, 0},
        {ZEKO_ALLOW_RTR_FRAMES, 0, 4, [] { return Client().remoteFrames; }, 0, 0},
        {ZEKO_ALLOW_ERROR_FRAMES, 1, 4, [] { return Client().errorFrames; }, 1, 1},
        {ZEKO_INTERFRAME_DELAY, 200, 4, [] { return Client().interframeDelay; }, 200, 200},
        {ZEKO_ACCEPTANCE_FILTER_11BIT, 0x000007FF00000003ull, 8, filter11, 0x000007FF00000003ull,
         0x000007FF00000003ull},
        {ZEKO_ACCEPTANCE_FILTER_29BIT, 0x1234567800FF00FFull, 8, filter29, 0x1234567800FF00FFull,
         0x1234567800FF00FFull},
        // Four bytes are only the mask; the code is then 0.
        {ZEKO_ACCEPTANCE_FILTER_11BIT, 0xFFFFFFFF000007FFull, 4, filter11, 0x7FF, 0x7FF},
        {ZEKO_IO_DIGITAL_CONFIGURATION, 0xF0, 4, [] { return Hw().digitalConfig; }, 0xF0, 0xF0},
        {ZEKO_IO_DIGITAL_VALUE, 0x30, 4, [] { return Hw().digitalOutputs; }, 0x30, 0x30},
        // The net's switch and the client's.
        {ZEKO_ALLOW_ECHO_FRAMES, 1, 4, echo, 3, 1},
        {ZEKO_ALLOW_ECHO_FRAMES_NOCHECK, 0, 4, echo, 0, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(params::Set(ZEKO_USBBUS1, c.parameter, c.value, c.length), 0u)
            << int(c.parameter);
        EXPECT_EQ(c.driverHolds(), c.held) << int(c.parameter);
        EXPECT_EQ(params::Get(ZEKO_USBBUS1, c.parameter).value, c.readBack) << int(c.parameter);
    }
}

TEST_F(SetValueTest, DigitalIoTravelsInItsRecord)
{
    struct Case {
        TARNI_PARAMETER parameter;
        uint16_t type;
        uint32_t value;
        uint32_t outputs;  // what the hardware's outputs hold afterwards
    };
    // The outputs carry over from row to row: 0x0F is written, setting 0xF00 gives 0xF0F, clearing
    // 0x00C gives 0xF03, and the configuration leaves that value alone. Changing the order changes
    // the expected numbers.
    const Case cases[] = {
        {ZEKO_IO_DIGITAL_VALUE, 214, 0x0F, 0x0F},
        {ZEKO_IO_DIGITAL_SET, 215, 0xF00, 0xF0F},
        {ZEKO_IO_DIGITAL_CLEAR, 216, 0x00C, 0xF03},
        {ZEKO_IO_DIGITAL_CONFIGURATION, 213, 0xFFFF, 0xF03},
    };
    for (const Case &c : cases) {
        ASSERT_EQ(params::Set(ZEKO_USBBUS1, c.parameter, c.value), 0u) << int(c.parameter);
        SimCapturedRequest request = sim::LastRequest(ZEKO_USB, ZEKO_FN_SET_PARAM);
        // The copies below read up to byte 20, so a shorter capture has to end the test here.
        ASSERT_GE(request.captured, 20u);
        uint16_t size, type;
        uint32_t kind, index, reserved, value;
        // The record is two 16-bit fields followed by four 32-bit ones, 2 * 2 + 4 * 4 = 20 bytes,
        // which is also what its own size field must say. Reading by offset keeps the test
        // independent of any struct in the library.
        std::memcpy(&size, request.data + 0, 2);
        std::memcpy(&type, request.data + 2, 2);
        std::memcpy(&kind, request.data + 4, 4);
        std::memcpy(&index, request.data + 8, 4);
        std::memcpy(&reserved, request.data + 12, 4);
        std::memcpy(&value, request.data + 16, 4);
        EXPECT_EQ(size, 20u);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(kind, 2u);  // a hardware
        EXPECT_EQ(index, 1u);
        EXPECT_EQ(reserved, 0u);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(Hw().digitalOutputs, c.outputs) << int(c.parameter);
    }
    // Every pin an output now: the value reads the outputs.
    EXPECT_EQ(params::Get(ZEKO_USBBUS1, ZEKO_IO_DIGITAL_VALUE).value, 0xF03u);
    // A hardware without digital I/O refuses the records.
    SimHardwareProps props = Device();
    // The refusal is about the parameter and not its value: 1 was a usable value as long as the
    // hardware had digital I/O.
    props.digitalIo = 0;
    sim::SetHardware(ZEKO_USB, 1, props);
    EXPECT_EQ(params::Set(ZEKO_USBBUS1, ZEKO_IO_DIGITAL_SET, 1), ZEKO_ERROR_ILLPARAMTYPE);
    EXPECT_EQ(params::Get(ZEKO_USBBUS1, ZEKO_IO_DIGITAL_CONFIGURATION).result,
              ZEKO_ERROR_ILLPARAMTYPE);
}

TEST_F(SetValueTest, InterframeDelayUpToTheHardwaresLimit)
{
    // The limit itself is allowed and the next value is not. The refused 201 must leave the
    // earlier 200 in the client.
    EXPECT_EQ(params::Set(ZEKO_USBBUS1, ZEKO_INTERFRAME_DELAY, 200), 0u);
    EXPECT_EQ(params::Set(ZEKO_USBBUS1, ZEKO_INTERFRAME_DELAY, 201), ZEKO_ERROR_ILLPARAMVAL);
    EXPECT_EQ(Client().interframeDelay, 200u);
    SimHardwareProps props = Device();
    // A limit of 0 does not mean that only 0 is accepted. Even 0 is refused, and with the code for
    // the parameter's type instead of the one for its value.
    props.interframeMax = 0;  // no interframe delay at all
    sim::SetHardware(ZEKO_USB, 1, props);
    for (uint64_t value : {0, 1})
        EXPECT_EQ(params::Set(ZEKO_USBBUS1, ZEKO_INTERFRAME_DELAY, value), ZEKO_ERROR_ILLPARAMTYPE);
}

TEST_F(SetValueTest, FilterStateFollowsTheFilters)
{
    struct Step {
        TARNI_PARAMETER parameter;
        uint64_t value;
        uint64_t state;  // ZEKO_MESSAGE_FILTER afterwards
    };
    // The state reads 0 for closed, 1 for open and 2 for neither. The mask 0x1FFFFFFF has all 29
    // identifier bits set and counts as open. The last mask, 0x7FF, covers all 11 bits of a short
    // identifier but only a part of those 29, so it reads 2 and not 1.
    const Step steps[] = {
        {ZEKO_MESSAGE_FILTER, 0, 0},
        {ZEKO_MESSAGE_FILTER, 1, 1},
        {ZEKO_ACCEPTANCE_FILTER_29BIT, 0x1FFFFFFF, 1},          // code 0, every identifier
        {ZEKO_ACCEPTANCE_FILTER_29BIT, 0xFFFFFFFF00000000ull, 0},  // nothing passes
        {ZEKO_ACCEPTANCE_FILTER_11BIT, 0x7FF, 2},                // neither, by the 29-bit rule
    };
    for (const Step &s : steps) {
        ASSERT_EQ(params::Set(ZEKO_USBBUS1, s.parameter, s.value, 8), 0u) << int(s.parameter);
        EXPECT_EQ(params::Get(ZEKO_USBBUS1, ZEKO_MESSAGE_FILTER).value, s.state)
            << int(s.parameter) << " " << std::hex << s.value;
    }
    EXPECT_EQ(Client().rangeCount, 0u);

    // A fully open filter is closed before the acceptance filter is set.
    ASSERT_EQ(params::Set(ZEKO_USBBUS1, ZEKO_MESSAGE_FILTER, 1), 0u);
    // Opening the filter registers one range with the driver. It is this range that the acceptance
    // filter has to remove first, or it would go on letting everything through.
    ASSERT_EQ(Client().rangeCount, 1u);
    // Taken after the filter was opened, so the difference counts only what the two acceptance
    // filters cause: one removal for the first and none for the second.
    const uint32_t removals = sim::RequestCount(ZEKO_USB, ZEKO_FN_REMOVE_ALL_MSGS);
    ASSERT_EQ(params::Set(ZEKO_USBBUS1, ZEKO_ACCEPTANCE_FILTER_11BIT, 0x000001000000000Full, 8),
              0u);
    EXPECT_EQ(sim::RequestCount(ZEKO_USB, ZEKO_FN_REMOVE_ALL_MSGS), removals + 1);
    EXPECT_EQ(Client().rangeCount, 0u);
    // Not open any more: the next one closes nothing.
    ASSERT_EQ(params::Set(ZEKO_USBBUS1, ZEKO_ACCEPTANCE_FILTER_11BIT, 0x7FF, 8), 0u);
    EXPECT_EQ(sim::RequestCount(ZEKO_USB, ZEKO_FN_REMOVE_ALL_MSGS), removals + 1);
}

TEST_F(SetValueTest, BusOffAutoResetResetsABusOffControllerWhenSwitchedOn)
{
    // The controller is put into bus-off first, because switching the parameter on is expected to
    // act on the state found at that moment.
    sim::InjectBusStatus(ZEKO_USB, 1, ZEKO_ERROR_BUSOFF);
    ASSERT_EQ(params::Set(ZEKO_USBBUS1, ZEKO_BUSOFF_AUTORESET, 1), 0u);
    EXPECT_EQ(Hw().resets, 1u);
    EXPECT_EQ(params::Get(ZEKO_USBBUS1, ZEKO_BUSOFF_AUTORESET).value, 1u);
    // Already on: nothing is reset.
    sim::InjectBusStatus(ZEKO_USB, 1, ZEKO_ERROR_BUSOFF);
    // The controller is in bus-off again, so a reset would be possible here. The count staying at
    // 1 shows that only the change from off to on causes one.
    ASSERT_EQ(params::Set(ZEKO_USBBUS1, ZEKO_BUSOFF_AUTORESET, 1), 0u);
    EXPECT_EQ(Hw().resets, 1u);
    // Switched off before the bus-heavy case. If it were still on, that case would pass without
    // looking at the bus state at all.
    ASSERT_EQ(params::Set(ZEKO_USBBUS1, ZEKO_BUSOFF_AUTORESET, 0), 0u);
    EXPECT_EQ(params::Get(ZEKO_USBBUS1, ZEKO_BUSOFF_AUTORESET).value, 0u);
    // A controller that is only bus-heavy is left alone.
    sim::InjectBusStatus(ZEKO_USB, 1, ZEKO_ERROR_BUSHEAVY);
    ASSERT_EQ(params::Set(ZEKO_USBBUS1, ZEKO_BUSOFF_AUTORESET, 1), 0u);
    EXPECT_EQ(Hw().resets, 1u);
}

TEST_F(SetValueTest, ReceiveStatusResetsTheClientAndMovesTheEvent)
{
    // The event is never waited on or signalled. It only supplies a real handle value to follow
    // through the driver.
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    const uint64_t handle = reinterpret_cast<uintptr_t>(event);
    ASSERT_EQ(params::Set(ZEKO_USBBUS1, ZEKO_RECEIVE_EVENT, handle, 8), 0u);
    // Windows handles carry no more than 32 significant bits even in a 64-bit process, so
    // comparing the low half loses nothing.
    EXPECT_EQ(Client().receiveEvent, static_cast<uint32_t>(handle));
    EXPECT_EQ(params::Get(ZEKO_USBBUS1, ZEKO_RECEIVE_EVENT).value, static_cast<uint32_t>(handle));

    struct Step {
        uint64_t value;
        uint32_t event;  // what the client holds afterwards
    };
    // Status 0 takes the event away from the client, and status 1 gives the same handle back
    // without the test setting it again, so the library has to remember it in between. Repeating a
    // value still resets the client each time.
    const Step steps[] = {
        {1, static_cast<uint32_t>(handle)},  // unchanged, reset all the same
        {0, 0},
        {0, 0},
        {1, static_cast<uint32_t>(handle)},
    };
    for (const Step &s : steps) {
        const uint32_t resets = sim::RequestCount(ZEKO_USB, ZEKO_FN_RESET_CLIENT);
        ASSERT_EQ(params::Set(ZEKO_USBBUS1, ZEKO_RECEIVE_STATUS, s.value), 0u);
        EXPECT_EQ(sim::RequestCount(ZEKO_USB, ZEKO_FN_RESET_CLIENT), resets + 1);
        EXPECT_EQ(Client().receiveEvent, s.event);
        EXPECT_EQ(params::Get(ZEKO_USBBUS1, ZEKO_RECEIVE_STATUS).value, s.value);
    }
    // The event is taken from the client before the handle is closed, so that the driver does not
    // keep a handle that is no longer valid.
    ASSERT_EQ(params::Set(ZEKO_USBBUS1, ZEKO_RECEIVE_EVENT, 0, 8), 0u);
    CloseHandle(event);
}

TEST_F(SetValueTest, EchoFramesNeedDriver43AndNewFirmware)
{
    SimDriverConfig driver = sim::DriverConfig(ZEKO_USB);
    // Version 4.2 is just below the 4.3 that echo frames need, and the same driver is raised to
    // 4.3 further down.
    driver.major = 4;
    driver.minor = 2;
    sim::SetDriverConfig(driver);
    struct Case {
        TARNI_HANDLE handle;
        TARNI_PARAMETER parameter;
        uint64_t value;
        TARNI_STATUS result;
    };
    // The value 5 is no flag, so the result tells which check came first. ZEKO_ALLOW_ECHO_FRAMES
    // looks at the driver version before the value and the channel, while the NOCHECK parameter
    // skips the version and goes on to complain about the value.
    const Case onOldDriver[] = {
        {ZEKO_USBBUS1, ZEKO_ALLOW_ECHO_FRAMES, 5, ZEKO_ERROR_ILLPARAMTYPE},
        {ZEKO_USBBUS2, ZEKO_ALLOW_ECHO_FRAMES, 1, ZEKO_ERROR_ILLPARAMTYPE},  // before the look-up
        {ZEKO_USBBUS1, ZEKO_ALLOW_ECHO_FRAMES_NOCHECK, 5, ZEKO_ERROR_ILLPARAMVAL},
        {ZEKO_USBBUS1, ZEKO_ALLOW_ECHO_FRAMES_NOCHECK, 1, 0},
    };
    for (const Case &c : onOldDriver)
        EXPECT_EQ(params::Set(c.handle, c.parameter, c.value), c.result) << int(c.parameter);
    EXPECT_EQ(Client().echo, 1u);

    driver.minor = 3;
    sim::SetDriverConfig(driver);
    // The same call gave ZEKO_ERROR_ILLPARAMTYPE on driver 4.2. The version check now passes and
    // the value is what is left to refuse.
    EXPECT_EQ(params::Set(ZEKO_USBBUS1, ZEKO_ALLOW_ECHO_FRAMES, 5), ZEKO_ERROR_ILLPARAMVAL);

    // The part number whose firmware before 4 has no echo frames.
    SimHardwareProps props = Device();
    std::strcpy(props.partNumber, "QRTZ-004410/004411");
    // The first firmware number is 3 and becomes 4 below, with the part number unchanged, so only
    // the firmware explains the different result. NOCHECK is refused here too: it leaves out the
    // driver's version but not this check.
    props.firmware[0] = 3;
    sim::SetHardware(ZEKO_USB, 1, props);
    const uint32_t before = SettingRequests();
    EXPECT_EQ(params::Set(ZEKO_USBBUS1, ZEKO_ALLOW_ECHO_FRAMES, 0), ZEKO_ERROR_ILLPARAMTYPE);
    EXPECT_EQ(params::Set(ZEKO_USBBUS1, ZEKO_ALLOW_ECHO_FRAMES_NOCHECK, 0), ZEKO_ERROR_ILLPARAMTYPE);
    EXPECT_EQ(SettingRequests(), before);
    props.firmware[0] = 4;
    sim::SetHardware(ZEKO_USB, 1, props);
    EXPECT_EQ(params::Set(ZEKO_USBBUS1, ZEKO_ALLOW_ECHO_FRAMES, 0), 0u);
    // Echo was still 1 from the NOCHECK call on the old driver, so 0 shows that this setting took
    // effect.
    EXPECT_EQ(Client().echo, 0u);
}

TEST_F(SetValueTest, UseHardwareStatusOnClassicChannelsOnly)
{
    EXPECT_EQ(params::Get(ZEKO_USBBUS1, ZEKO_USE_HARDWARE_STATUS).value, 0u);
    EXPECT_EQ(params::Set(ZEKO_USBBUS1, ZEKO_USE_HARDWARE_STATUS, 2), ZEKO_ERROR_ILLPARAMVAL);
    ASSERT_EQ(params::Set(ZEKO_USBBUS1, ZEKO_USE_HARDWARE_STATUS, 1), 0u);
    EXPECT_EQ(params::Get(ZEKO_USBBUS1, ZEKO_USE_HARDWARE_STATUS).value, 1u);
    // The status now comes from the hardware's own request.
    const uint32_t hardwareStatus = sim::RequestCount(ZEKO_USB, ZEKO_FN_GET_HARDWARE_STATUS);
    // The returned status does not matter here, only which request the call makes to get it.
    CAN_GetStatus(ZEKO_USBBUS1);
    EXPECT_EQ(sim::RequestCount(ZEKO_USB, ZEKO_FN_GET_HARDWARE_STATUS), hardwareStatus + 1);

    // Makes channel 2 a CAN FD channel, at 80 MHz / 10 / (1 + 12 + 3) = 500 kbit/s. Value 1 was
    // accepted on the classic channel, so the refusal below comes from the kind of channel.
    ASSERT_EQ(CAN_InitializeFD(ZEKO_USBBUS2, "f_clock=80000000,nom_brp=10,nom_tseg1=12,"
                                             "nom_tseg2=3,nom_sjw=1"),
              0u);
    EXPECT_EQ(params::Set(ZEKO_USBBUS2, ZEKO_USE_HARDWARE_STATUS, 1), ZEKO_ERROR_NOT_ALLOWED);
    EXPECT_EQ(params::Get(ZEKO_USBBUS2, ZEKO_USE_HARDWARE_STATUS).value, 0u);
}

// A null buffer reads as 0 with length 0 and faults with a length.
TEST_F(SetValueTest, NullBuffer)
{
    // Switched on first, so that the 0 read from the null buffer shows as a change.
    ASSERT_EQ(params::Set(ZEKO_USBBUS1, ZEKO_LISTEN_ONLY, 1), 0u);
    EXPECT_EQ(CAN_SetValue(ZEKO_USBBUS1, ZEKO_LISTEN_ONLY, nullptr, 0), 0u);
    EXPECT_EQ(Hw().props.listenOnly, 0u);
    // With a length the bytes at address 0 are really read. The fault ends as a result code for
    // the caller and does not take the process down.
    EXPECT_EQ(CAN_SetValue(ZEKO_USBBUS1, ZEKO_LISTEN_ONLY, nullptr, 4), ZEKO_ERROR_UNKNOWN);
    EXPECT_EQ(CAN_SetValue(ZEKO_USBBUS1, ZEKO_ACCEPTANCE_FILTER_29BIT, nullptr, 8),
              ZEKO_ERROR_UNKNOWN);
}

}  // namespace
