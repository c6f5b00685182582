// Identification of a USB channel through ZEKO_CHANNEL_IDENTIFYING: what
// the device is told (hardware parameter 58), the timer of devices that do
// not blink by themselves, and the one identified channel of the machine
// across processes.
#include <windows.h>

#include "ChildProcess.h"
#include "ParameterCalls.h"
#include "Wait.h"

namespace {

constexpr uint32_t kSelfBlinkStart = 3;
constexpr uint32_t kBlinkOnce = 1;
constexpr uint32_t kSelfBlinkStop = 0xFFFFFFFFu;

SimHardwareProps Device(uint32_t productCode, uint32_t generation = 0, uint32_t revision = 0)
{
    SimHardwareProps props = sim::Hardware("USB adapter");
    props.productCode = productCode;
    props.identification[0] = generation;
    props.identification[1] = revision;
    return props;
}

SimHardwareState Hw(uint8_t hw) { return sim::HardwareState(ZEKO_USB, hw); }

TARNI_STATUS Identify(TARNI_HANDLE handle, bool on)
{
    return params::Set(handle, ZEKO_CHANNEL_IDENTIFYING, on ? 1 : 0);
}

uint64_t Identifying(TARNI_HANDLE handle)
{
    params::Number n = params::Get(handle, ZEKO_CHANNEL_IDENTIFYING);
    EXPECT_EQ(n.result, 0u) << std::hex << handle;
    return n.value;
}

// Waits, at most `timeoutMs`, until the hardware saw `writes` writes of
// parameter 58.
bool WaitForWrites(uint8_t hw, uint32_t writes, DWORD timeoutMs = 10000)
{
    return WaitUntil([&] { return Hw(hw).identifyWrites >= writes; }, timeoutMs, 20);
}

class IdentificationTest : public ParameterTest {
protected:
    void TearDown() override
    {
        Identify(ZEKO_USBBUS1, false);
        ParameterTest::TearDown();
    }
};

TEST_F(IdentificationTest, ProductCodeDecidesWhetherTheDeviceBlinksByItself)
{
    struct Case {
        const char *device;
        SimHardwareProps props;
        uint32_t first;  // the first value written to parameter 58
    };
    const Case cases[] = {
        {"0x202", Device(0x202), kSelfBlinkStart},
        {"0x204", Device(0x204), kSelfBlinkStart},
        {"0x209", Device(0x209), kSelfBlinkStart},
        {"0x201 of generation 6, revision 4", Device(0x201, 6, 4), kSelfBlinkStart},
        {"0x201 of generation 8, revision 0", Device(0x201, 8, 0), kSelfBlinkStart},
        {"0x201 of generation 5", Device(0x201, 5, 0), kBlinkOnce},
        {"0x201 of generation 9", Device(0x201, 9, 0), kBlinkOnce},
        {"0x201 of revision 5", Device(0x201, 7, 5), kBlinkOnce},
        {"0x203", Device(0x203), kBlinkOnce},
        {"0x10205 (read as 16 bits)", Device(0x10205), kBlinkOnce},
        {"0x10202 (read as 16 bits)", Device(0x10202), kSelfBlinkStart},
    };
    // Each device at a handle of its own: the product code of a handle is
    // read when it is first selected.
    uint8_t hw = 0;
    for (const Case &c : cases) {
        if (hw != 0)
            sim::RemoveHardware(ZEKO_USB, hw);
        sim::SetHardware(ZEKO_USB, ++hw, c.props);
        ASSERT_EQ(CAN_Initialize(ZEKO_USBBUS1, 0x001C, 0, 0, 0), 0u) << c.device;
        EXPECT_EQ(Identify(ZEKO_USBBUS1, true), 0u) << c.device;
        EXPECT_EQ(Hw(hw).identify, c.first) << c.device;
        EXPECT_EQ(Identify(ZEKO_USBBUS1, false), 0u) << c.device;
        ASSERT_EQ(CAN_Uninitialize(ZEKO_USBBUS1), 0u) << c.device;
    }
}

TEST_F(IdentificationTest, SelfBlinkingDeviceIsToldOnceToStartAndOnceToStop)
{
    sim::SetHardware(ZEKO_USB, 1, Device(0x202));
    sim::SetHardware(ZEKO_USB, 2, Device(0x202));
    ASSERT_EQ(CAN_Initialize(ZEKO_USBBUS1, 0x001C, 0, 0, 0), 0u);

    ASSERT_EQ(Identify(ZEKO_USBBUS1, true), 0u);
    EXPECT_EQ(Hw(1).identify, kSelfBlinkStart);
    EXPECT_EQ(Identifying(ZEKO_USBBUS1), 1u);
    EXPECT_EQ(Identifying(ZEKO_USBBUS2), 0u);
    // No timer: nothing more is written while it blinks.
    Sleep(700);
    EXPECT_EQ(Hw(1).identifyWrites, 1u);

    ASSERT_EQ(Identify(ZEKO_USBBUS1, false), 0u);
    EXPECT_EQ(Hw(1).identify, kSelfBlinkStop);
    EXPECT_EQ(Hw(1).identifyWrites, 2u);
    EXPECT_EQ(Identifying(ZEKO_USBBUS1), 0u);
}

TEST_F(IdentificationTest, OtherDevicesAreToldAgainAtEveryTick)
{
    sim::SetHardware(ZEKO_USB, 1, Device(0x300));
    ASSERT_EQ(CAN_Initialize(ZEKO_USBBUS1, 0x001C, 0, 0, 0), 0u);

    ASSERT_EQ(Identify(ZEKO_USBBUS1, true), 0u);
    EXPECT_EQ(Hw(1).identify, kBlinkOnce);
    EXPECT_TRUE(WaitForWrites(1, 4)) << Hw(1).identifyWrites;
    EXPECT_EQ(Hw(1).identify, kBlinkOnce);

    ASSERT_EQ(Identify(ZEKO_USBBUS1, false), 0u);
    const uint32_t writes = Hw(1).identifyWrites;
    EXPECT_EQ(Hw(1).identify, kBlinkOnce);  // nothing is written to stop it
    Sleep(700);
    EXPECT_EQ(Hw(1).identifyWrites, writes);
}

TEST_F(IdentificationTest, AChannelThatNoProcessInitialisedIsProbedForItsDevice)
{
    sim::SetHardware(ZEKO_USB, 1, Device(0x202));
    ASSERT_EQ(Identify(ZEKO_USBBUS1, true), 0u);
    EXPECT_EQ(Hw(1).identify, kSelfBlinkStart);
    EXPECT_EQ(Identifying(ZEKO_USBBUS1), 1u);
    // The probe left nothing behind.
    EXPECT_EQ(sim::NetState(ZEKO_USB, 1).used, 0u);
    ASSERT_EQ(Identify(ZEKO_USBBUS1, false), 0u);
    EXPECT_EQ(Hw(1).identify, kSelfBlinkStop);
}

TEST_F(IdentificationTest, RefusalsChangeNothing)
{
    sim::SetHardware(ZEKO_USB, 1, Device(0x202));
    sim::SetHardware(ZEKO_USB, 2, Device(0x202));
    ASSERT_EQ(CAN_Initialize(ZEKO_USBBUS1, 0x001C, 0, 0, 0), 0u);
    ASSERT_EQ(CAN_Initialize(ZEKO_USBBUS2, 0x001C, 0, 0, 0), 0u);

    struct Case {
        const char *what;
        TARNI_HANDLE handle;
        uint64_t value;
        TARNI_STATUS result;
    };
    const Case cases[] = {
        {"not a USB channel", ZEKO_PCIBUS1, 1, ZEKO_ERROR_ILLPARAMTYPE},
        {"no channel", ZEKO_NONEBUS, 1, ZEKO_ERROR_ILLCLIENT},
        {"not a flag", ZEKO_USBBUS1, 2, ZEKO_ERROR_ILLPARAMVAL},
        {"no device for the channel", ZEKO_USBBUS3, 1, ZEKO_ERROR_ILLHW},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(params::Set(c.handle, ZEKO_CHANNEL_IDENTIFYING, c.value), c.result) << c.what;
        EXPECT_EQ(Hw(1).identifyWrites + Hw(2).identifyWrites, 0u) << c.what;
    }
    EXPECT_EQ(params::Get(ZEKO_PCIBUS1, ZEKO_CHANNEL_IDENTIFYING).result, ZEKO_ERROR_ILLPARAMTYPE);
    EXPECT_EQ(params::Get(ZEKO_USBBUS3, ZEKO_CHANNEL_IDENTIFYING).result, ZEKO_ERROR_ILLHW);

    // One channel at a time.
    ASSERT_EQ(Identify(ZEKO_USBBUS1, true), 0u);
    EXPECT_EQ(Identify(ZEKO_USBBUS2, true), ZEKO_ERROR_NOT_ALLOWED);
    EXPECT_EQ(Identify(ZEKO_USBBUS2, false), ZEKO_ERROR_NOT_ALLOWED);
    EXPECT_EQ(Hw(2).identifyWrites, 0u);
    EXPECT_EQ(Identifying(ZEKO_USBBUS1), 1u);
    // Switching on what is on changes nothing.
    EXPECT_EQ(Identify(ZEKO_USBBUS1, true), 0u);
    EXPECT_EQ(Hw(1).identifyWrites, 1u);
}

TEST_F(IdentificationTest, SwitchingOffAChannelThatIsNotIdentified)
{
    sim::SetHardware(ZEKO_USB, 1, Device(0x300));
    ASSERT_EQ(CAN_Initialize(ZEKO_USBBUS1, 0x001C, 0, 0, 0), 0u);
    EXPECT_EQ(Identify(ZEKO_USBBUS1, false), 0u);
    EXPECT_EQ(Hw(1).identifyWrites, 0u);
    EXPECT_EQ(Identifying(ZEKO_USBBUS1), 0u);
}

// The device of a channel that no process initialised, whose product code is
// 0 or cannot be read: there is nothing to switch off, and nothing to switch on.
TEST_F(IdentificationTest, ADeviceWithoutProductCodeOfAFreeChannel)
{
    struct Case {
        const char *device;
        uint32_t productCode;
    };
    const Case cases[] = {
        {"product code 0", 0},
        {"product code unreadable", SIM_PRODUCT_CODE_UNKNOWN},
    };
    for (const Case &c : cases) {
        sim::SetHardware(ZEKO_USB, 1, Device(c.productCode));
        EXPECT_EQ(Identify(ZEKO_USBBUS1, false), 0u) << c.device;
        EXPECT_EQ(Identify(ZEKO_USBBUS1, true), ZEKO_ERROR_NOT_ALLOWED) << c.device;
        EXPECT_EQ(Hw(1).identifyWrites, 0u) << c.device;
    }
    EXPECT_EQ(Identifying(ZEKO_USBBUS1), 0u);
}

TEST_F(IdentificationTest, UninitialisingTheChannelSwitchesItOff)
{
    sim::SetHardware(ZEKO_USB, 1, Device(0x202));
    ASSERT_EQ(CAN_Initialize(ZEKO_USBBUS1, 0x001C, 0, 0, 0), 0u);
    ASSERT_EQ(Identify(ZEKO_USBBUS1, true), 0u);
    ASSERT_EQ(CAN_Uninitialize(ZEKO_NONEBUS), 0u);
    EXPECT_EQ(Hw(1).identify, kSelfBlinkStop);
    EXPECT_EQ(Identifying(ZEKO_USBBUS1), 0u);
}

// Another process identifies channel 1 of the machine.
class OtherProcessIdentifies : public IdentificationTest {
protected:
    void Start(const std::wstring &more)
    {
        ready_ = TestEvent();
        release_ = TestEvent();
        ASSERT_TRUE(holder_.Start(L"parameter_holder.exe",
                                  L"identify=0x51 ready=" + ready_.name() + L" release=" +
                                      release_.name() + L" " + more));
        ASSERT_TRUE(ready_.WaitWhile(holder_));
    }
    // The holder's exit code once released.
    DWORD Release()
    {
        release_.Set();
        std::optional<DWORD> code = holder_.Wait(30000);
        EXPECT_TRUE(code.has_value()) << "the holder did not end";
        return code.value_or(0xFFFFFFFF);
    }
    ChildProcess holder_;
    TestEvent ready_;
    TestEvent release_;
};

TEST_F(OtherProcessIdentifies, ThisProcessIsRefusedAndChangesNothing)
{
    sim::SetHardware(ZEKO_USB, 1, Device(0x202));
    sim::SetHardware(ZEKO_USB, 2, Device(0x202));
    Start(L"");
    ASSERT_EQ(Hw(1).identify, kSelfBlinkStart);
    // The other process's channel reads as identified here too.
    EXPECT_EQ(Identifying(ZEKO_USBBUS1), 1u);
    EXPECT_EQ(Identifying(ZEKO_USBBUS2), 0u);

    // This process identifies nothing, so the record names a channel that
    // is not its own: its state is reset.
    for (TARNI_HANDLE handle : {ZEKO_USBBUS2, ZEKO_USBBUS1})
        EXPECT_EQ(Identify(handle, true), ZEKO_ERROR_IRREGULARITIES) << std::hex << handle;
    EXPECT_EQ(Hw(1).identifyWrites, 1u);
    EXPECT_EQ(Hw(2).identifyWrites, 0u);
    EXPECT_EQ(Identifying(ZEKO_USBBUS1), 1u);

    EXPECT_EQ(Release(), 0u);
    // The unload stopped the device; the record went with the process.
    EXPECT_EQ(Hw(1).identify, kSelfBlinkStop);
    EXPECT_EQ(Identifying(ZEKO_USBBUS1), 0u);
    EXPECT_EQ(Identify(ZEKO_USBBUS2, true), 0u);
    EXPECT_EQ(Hw(2).identify, kSelfBlinkStart);
    EXPECT_EQ(Identify(ZEKO_USBBUS2, false), 0u);
}

// The timer ends with the library, whether it is unloaded or the process
// ends with it loaded.
TEST_F(OtherProcessIdentifies, TheTicksEndWithTheLibrary)
{
    for (const wchar_t *end : {L"end=unload", L"end=exit"}) {
        sim::Reset();
        sim::SetDrivers(Drivers());
        sim::SetHardware(ZEKO_USB, 1, Device(0x300));
        Start(end);
        EXPECT_TRUE(WaitForWrites(1, 3)) << Hw(1).identifyWrites << " " << end;
        EXPECT_EQ(Release(), 0u);
        const uint32_t writes = Hw(1).identifyWrites;
        Sleep(700);
        EXPECT_EQ(Hw(1).identifyWrites, writes);
    }
}

// An application that unloads the library right after switching the ticks
// on: the unload must not wait for a tick that cannot run.
TEST_F(IdentificationTest, AnUnloadRightAfterTheSwitchEnds)
{
    sim::SetHardware(ZEKO_USB, 1, Device(0x300));
    for (int run = 0; run < 5; ++run) {
        ChildProcess holder;
        ASSERT_TRUE(holder.Start(L"parameter_holder.exe", L"identify=0x51"));
        std::optional<DWORD> code = holder.Wait(30000);
        ASSERT_TRUE(code.has_value()) << "run " << run << ": the unload hangs";
        EXPECT_EQ(*code, 0u) << "run " << run;
    }
}

}  // namespace
