// Frames through the exports: two channels of this process on one virtual
// bus of the simulated driver, classic (CAN_Read, CAN_Write) or CAN FD
// (CAN_ReadFD, CAN_WriteFD); echoes, frame kinds refused and switched off
// in the driver, bus-off with automatic reset, receiving switched off, the
// identifier filter, the caller's buffers, and a full receive queue.
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Tarnivella.h"
#include "support/ApiChannels.h"
#include "support/BadMemory.h"
#include "support/RawDriver.h"
#include "support/TraceFiles.h"
#include "tests/golden/FdTestData.h"

using apitest::CanFrame;
using apitest::ClientNamed;
using apitest::Number;
using apitest::SetNumber;
using apitest::SetText;

namespace {

constexpr TARNI_WORD k500k = ZEKO_BAUD_500K;
constexpr uint32_t kBus = 1;
constexpr unsigned char kFill = 0xA5;

// A caller's buffer that shows whether the call wrote it.
template <class Record>
struct Filled {
    Record record;
    Filled() { std::memset(&record, kFill, sizeof(record)); }
    bool untouched() const
    {
        const unsigned char *bytes = reinterpret_cast<const unsigned char *>(&record);
        for (size_t i = 0; i < sizeof(record); ++i)
            if (bytes[i] != kFill)
                return false;
        return true;
    }
};

// The 14 content bytes of a message.
std::vector<uint8_t> Bytes(const CanMessage &m)
{
    const uint8_t *p = reinterpret_cast<const uint8_t *>(&m);
    return {p, p + 14};
}

uint64_t Micros(const CanTimestamp &t)
{
    return (t.millis + (static_cast<uint64_t>(t.millis_overflow) << 32)) * 1000 + t.micros;
}

// Hardware 1 and 2 of the USB driver on one bus, channels 1 and 2 of this
// process on them: classic, or CAN FD for the FdFrames tests.
class FramesTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        sim::SetDrivers(sim::Driver(ZEKO_USB));
        sim::SetHardware(ZEKO_USB, 1, sim::FdHardware("USB 1", kBus));
        sim::SetHardware(ZEKO_USB, 2, sim::FdHardware("USB 2", kBus));
        if (fd_) {
            ASSERT_EQ(CAN_InitializeFD(ZEKO_USBBUS1, kFd500k2M), 0u);
            ASSERT_EQ(CAN_InitializeFD(ZEKO_USBBUS2, kFd500k2M), 0u);
        } else {
            ASSERT_EQ(CAN_Initialize(ZEKO_USBBUS1, k500k, 0, 0, 0), 0u);
            ASSERT_EQ(CAN_Initialize(ZEKO_USBBUS2, k500k, 0, 0, 0), 0u);
        }
    }
    void TearDown() override { CAN_Uninitialize(ZEKO_NONEBUS); }

    // The driver client of channel 1 or 2.
    static uint8_t Client(int channel)
    {
        return ClientNamed(ZEKO_USB, channel == 1 ? "Quillmore_USB_16_Cl_" : "Quillmore_USB_15_Cl_");
    }
    // A client parameter changed behind the library's back.
    static void SetClientParam(int channel, uint16_t param, uint32_t value)
    {
        RawDriver usb(ZEKO_USB);
        ASSERT_EQ(usb.SetParam(ZEKO_FN_SET_CLIENT_PARAM, Client(channel), param, value), 0u);
    }

    // What one read gave, with CAN_Read or (CAN FD) CAN_ReadFD.
    struct Received {
        TARNI_STATUS result;
        uint32_t id;
        uint8_t type;
        uint64_t time;
    };
    Received ReadOne(TARNI_HANDLE channel) const
    {
        if (fd_) {
            CanMessageFD message{};
            TARNI_UINT64 time = 0;
            const TARNI_STATUS result = CAN_ReadFD(channel, &message, &time);
            return {result, message.ID, message.MSGTYPE, time};
        }
        CanMessage message{};
        CanTimestamp time{};
        const TARNI_STATUS result = CAN_Read(channel, &message, &time);
        return {result, message.ID, message.MSGTYPE, Micros(time)};
    }
    void ExpectTheOverrunCarriedByItsRecord();
    void ExpectTheErrorFrameSwitchToSayWhatTheReadDoes();

    bool fd_ = false;
};

class FdFramesTest : public FramesTest {
protected:
    FdFramesTest() { fd_ = true; }
};

// Frames of `kind` with the identifiers 1 to count, sent in one block by
// a driver client of the test's own on channel 1's net, so that they reach
// channel 2 over the bus.
void SendFromAnotherClient(uint16_t kind, uint32_t count)
{
    RawDriver usb(ZEKO_USB);
    const uint8_t sender = usb.Join("Another sender", "Quillmore_USB_16");
    ASSERT_NE(sender, 0);
    const uint8_t net = sim::NetNamed(ZEKO_USB, "Quillmore_USB_16");
    std::vector<uint8_t> block;
    for (uint32_t id = 1; id <= count; ++id) {
        DriverRecord record{};
        record.size = kind == ZEKO_RECORD_FD ? ZEKO_RECORD_SIZE_FD : ZEKO_RECORD_SIZE_DATA;
        record.kind = kind;
        record.client = sender;
        record.net = net;
        record.id = id;
        record.dlc = 2;
        record.data[0] = static_cast<uint8_t>(id >> 8);
        record.data[1] = static_cast<uint8_t>(id);
        const uint8_t *bytes = reinterpret_cast<const uint8_t *>(&record);
        block.insert(block.end(), bytes, bytes + record.size);
    }
    uint32_t written = 0;
    ASSERT_EQ(usb.WriteEx(block.data(), static_cast<uint32_t>(block.size()), &written), 0u);
    ASSERT_EQ(written, block.size());
}

// 1,100 frames into a receive queue of 1,024: the driver loses the last 76
// and hands the first record out with the overrun bit. That record reaches
// the caller with 0x40 and the trace like every other, so that each frame
// in the queue arrives once, in order, in both.
void FramesTest::ExpectTheOverrunCarriedByItsRecord()
{
    const uint32_t kQueued = 1024;
    TempDirectory dir;
    ASSERT_EQ(SetText(ZEKO_USBBUS2, ZEKO_TRACE_LOCATION, dir.Narrow()), 0u);
    ASSERT_EQ(SetNumber(ZEKO_USBBUS2, ZEKO_TRACE_STATUS, 1), 0u);
    SendFromAnotherClient(fd_ ? ZEKO_RECORD_FD : ZEKO_RECORD_DATA, 1100);
    ASSERT_EQ(sim::ClientState(ZEKO_USB, Client(2)).queued, kQueued);

    std::vector<Received> reads;
    for (;;) {
        const Received r = ReadOne(ZEKO_USBBUS2);
        if (r.result == ZEKO_ERROR_QRCVEMPTY || reads.size() > kQueued)
            break;
        reads.push_back(r);
    }
    ASSERT_EQ(reads.size(), kQueued);
    for (uint32_t i = 0; i < kQueued; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(reads[i].result, i == 0 ? ZEKO_ERROR_QOVERRUN : 0u);
        EXPECT_EQ(reads[i].id, i + 1);
        EXPECT_NE(reads[i].time, 0u);
        if (HasFailure())
            break;
    }

    ASSERT_EQ(SetNumber(ZEKO_USBBUS2, ZEKO_TRACE_STATUS, 0), 0u);
    const TraceFileContent trace = ReadTraceFile(dir.File(L"ZEKO_USBBUS2_1.trc"), fd_);
    ASSERT_EQ(trace.problem, L"");
    EXPECT_EQ(trace.records.size(), kQueued);
    EXPECT_EQ(CheckNumberedRecords(trace.records, 1), L"");
}

// One step of an order on channel 2: read ZEKO_ALLOW_ERROR_FRAMES, set it,
// let its hardware see an error frame and read the channel, or have another
// driver client change the driver's switch (client parameter 53).
struct SwitchStep {
    enum Kind { Get, Set, Frame, Driver } kind;
    uint32_t value;  // read, set, the read's result, or the driver's switch
};
struct SwitchOrder {
    const char *what;
    std::vector<SwitchStep> steps;
};
const SwitchStep kRefused{SwitchStep::Frame, ZEKO_ERROR_ILLFUNCTION};
const SwitchStep kDelivered{SwitchStep::Frame, 0};
const SwitchStep kNotSent{SwitchStep::Frame, ZEKO_ERROR_QRCVEMPTY};  // switched off in the driver
SwitchStep Get(uint32_t value) { return {SwitchStep::Get, value}; }
SwitchStep Set(uint32_t value) { return {SwitchStep::Set, value}; }
SwitchStep Driver(uint32_t value) { return {SwitchStep::Driver, value}; }

// Each from a fresh initialisation, which refuses error frames while the
// driver's client still delivers them.
const SwitchOrder kSwitchOrders[] = {
    {"read first", {Get(0), kRefused, Get(0), kNotSent, Get(0)}},
    {"refused, then allowed", {kRefused, Get(0), Set(1), Get(1), kDelivered, Get(1)}},
    {"allowed, then forbidden", {Set(1), Get(1), kDelivered, Set(0), Get(0), kNotSent, Get(0)}},
    {"forbidden, then allowed", {Set(0), Get(0), kNotSent, Set(1), Get(1), kDelivered, Get(1)}},
    {"switched on behind the channel", {Set(0), Driver(1), Get(0), kRefused, Get(0)}},
    {"switched off behind the channel", {Set(1), Driver(0), Get(0), kNotSent, Get(0)}},
};

// The value read says what the read does: 1 exactly when the next error
// frame reaches the caller.
void FramesTest::ExpectTheErrorFrameSwitchToSayWhatTheReadDoes()
{
    for (const SwitchOrder &order : kSwitchOrders) {
        SCOPED_TRACE(order.what);
        CAN_Uninitialize(ZEKO_USBBUS2);
        ASSERT_EQ(fd_ ? CAN_InitializeFD(ZEKO_USBBUS2, kFd500k2M)
                      : CAN_Initialize(ZEKO_USBBUS2, k500k, 0, 0, 0),
                  0u);
        for (size_t i = 0; i < order.steps.size(); ++i) {
            SCOPED_TRACE(i);
            const SwitchStep &step = order.steps[i];
            switch (step.kind) {
            case SwitchStep::Get:
                EXPECT_EQ(Number(ZEKO_USBBUS2, ZEKO_ALLOW_ERROR_FRAMES), step.value);
                break;
            case SwitchStep::Set:
                ASSERT_EQ(SetNumber(ZEKO_USBBUS2, ZEKO_ALLOW_ERROR_FRAMES, step.value), 0u);
                break;
            case SwitchStep::Frame: {
                sim::InjectErrorFrame(ZEKO_USB, 2, {0x07, 0x00, 0x25, 0x81, 0x82});
                const Received r = ReadOne(ZEKO_USBBUS2);
                EXPECT_EQ(r.result, step.value);
                EXPECT_EQ(r.type, step.value == 0 ? ZEKO_MSGTYPE_ERRFRAME : 0);
                break;
            }
            case SwitchStep::Driver:
                SetClientParam(2, 53, step.value);
                break;
            }
        }
    }
}

TEST_F(FramesTest, FramesCrossTheBusWithTheirTimeStamps)
{
    const CanMessage frames[] = {
        CanFrame(0x123, 0x00, {0x11, 0x22}),
        CanFrame(0x7FF, 0x00, {1, 2, 3, 4, 5, 6, 7, 8}),
        CanFrame(0x1ABCDEF0, 0x02, {0xAA}),
        CanFrame(0x000, 0x00, {}),
        CanFrame(0x321, 0x01, {}, 4),       // remote frame: a length, no data
        CanFrame(0x1FFFFFFF, 0x03, {}, 8),  // 29-bit remote frame
    };
    for (const CanMessage &frame : frames) {
        SCOPED_TRACE(testing::Message() << std::hex << frame.ID);
        CanMessage sent = frame;
        const uint64_t before = NowMicros();
        ASSERT_EQ(CAN_Write(ZEKO_USBBUS1, &sent), 0u);
        const uint64_t after = NowMicros();
        EXPECT_EQ(Bytes(sent), Bytes(frame));  // the caller's message stays

        CanMessage received;
        CanTimestamp time;
        ASSERT_EQ(CAN_Read(ZEKO_USBBUS2, &received, &time), 0u);
        EXPECT_EQ(Bytes(received), Bytes(frame));
        EXPECT_GE(Micros(time), before);
        EXPECT_LE(Micros(time), after);
        EXPECT_LT(time.micros, 1000);
    }
    // The time stamp is optional; an empty queue leaves both buffers alone.
    CanMessage sent = frames[0];
    ASSERT_EQ(CAN_Write(ZEKO_USBBUS1, &sent), 0u);
    CanMessage received;
    EXPECT_EQ(CAN_Read(ZEKO_USBBUS2, &received, nullptr), 0u);
    EXPECT_EQ(received.ID, 0x123u);
    Filled<CanMessage> message;
    Filled<CanTimestamp> time;
    EXPECT_EQ(CAN_Read(ZEKO_USBBUS2, &message.record, &time.record), ZEKO_ERROR_QRCVEMPTY);
    EXPECT_TRUE(message.untouched());
    EXPECT_TRUE(time.untouched());
    // The sender does not hear its own frame.
    EXPECT_EQ(CAN_Read(ZEKO_USBBUS1, &message.record, &time.record), ZEKO_ERROR_QRCVEMPTY);
}

// Only the remote-frame and extended-identifier bits go to the driver.
TEST_F(FramesTest, WriteSendsOnlyTheRemoteAndExtendedBits)
{
    struct Case {
        uint8_t type;
        uint8_t arrives;
    };
    const Case cases[] = {{0x04, 0x00}, {0xFC, 0x00}, {0x26, 0x02}, {0xFF, 0x03}};
    for (const Case &c : cases) {
        CanMessage sent = CanFrame(0x55, c.type, {0x01, 0x02});
        ASSERT_EQ(CAN_Write(ZEKO_USBBUS1, &sent), 0u) << int(c.type);
        EXPECT_EQ(sent.MSGTYPE, c.type);
        CanMessage received;
        ASSERT_EQ(CAN_Read(ZEKO_USBBUS2, &received, nullptr), 0u) << int(c.type);
        EXPECT_EQ(received.MSGTYPE, c.arrives) << int(c.type);
    }
}

// With echo frames allowed, the driver's echo of an own frame comes back
// with the echo bit; otherwise echoes (which tracing asks the driver for)
// are consumed without reaching the application.
TEST_F(FramesTest, EchoesAreDeliveredWhenAllowedAndConsumedOtherwise)
{
    ASSERT_EQ(SetNumber(ZEKO_USBBUS1, ZEKO_ALLOW_ECHO_FRAMES, 1), 0u);
    CanMessage sent = CanFrame(0x1234, 0x02, {0xDE, 0xAD});
    const uint64_t before = NowMicros();
    ASSERT_EQ(CAN_Write(ZEKO_USBBUS1, &sent), 0u);
    CanMessage echo;
    CanTimestamp time;
    ASSERT_EQ(CAN_Read(ZEKO_USBBUS1, &echo, &time), 0u);
    EXPECT_EQ(echo.MSGTYPE, 0x22);
    EXPECT_EQ(echo.ID, 0x1234u);
    EXPECT_EQ(echo.DATA[1], 0xAD);
    EXPECT_GE(Micros(time), before);
    EXPECT_EQ(CAN_Read(ZEKO_USBBUS1, &echo, &time), ZEKO_ERROR_QRCVEMPTY);

    // The driver keeps echoing, the channel no longer takes them.
    ASSERT_EQ(SetNumber(ZEKO_USBBUS1, ZEKO_ALLOW_ECHO_FRAMES, 0), 0u);
    SetClientParam(1, 28, 1);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(CAN_Write(ZEKO_USBBUS1, &sent), 0u);
    CanMessage other = CanFrame(0x77, 0x00, {0x07});
    ASSERT_EQ(CAN_Write(ZEKO_USBBUS2, &other), 0u);
    EXPECT_EQ(sim::ClientState(ZEKO_USB, Client(1)).queued, 4u);
    // Three echoes are read and consumed within one call.
    ASSERT_EQ(CAN_Read(ZEKO_USBBUS1, &echo, nullptr), 0u);
    EXPECT_EQ(echo.ID, 0x77u);
    EXPECT_EQ(echo.MSGTYPE, 0x00);
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(CAN_Write(ZEKO_USBBUS1, &sent), 0u);
    Filled<CanMessage> message;
    EXPECT_EQ(CAN_Read(ZEKO_USBBUS1, &message.record, nullptr), ZEKO_ERROR_QRCVEMPTY);
    EXPECT_TRUE(message.untouched());
    EXPECT_EQ(sim::ClientState(ZEKO_USB, Client(1)).queued, 0u);
}

// A record of a kind that the application does not take is refused with
// 0x20000 and a message of zeros, and the kind is switched off in the
// driver; a kind that it takes arrives as the driver gave it.
TEST_F(FramesTest, RefusedKindsAreSwitchedOffInTheDriver)
{
    struct Case {
        const char *what;
        TARNI_PARAMETER allow;
        uint16_t driverParam;
        uint32_t SimClientState::*driverSwitch;
        void (*provoke)();
        TARNI_STATUS deliveredResult;
        CanMessage delivered;
    };
    const Case cases[] = {
        {"error frame", ZEKO_ALLOW_ERROR_FRAMES, 53, &SimClientState::errorFrames,
         [] { sim::InjectErrorFrame(ZEKO_USB, 2, {0x07, 0x00, 0x25, 0x81, 0x82}); }, 0,
         CanFrame(0x07, 0x40, {0x01, 0x05, 0x81, 0x82})},
        {"status record", ZEKO_ALLOW_STATUS_FRAMES, 120, &SimClientState::statusFrames,
         [] {
             sim::InjectBusStatus(ZEKO_USB, 2, 0x4);
             sim::InjectBusStatus(ZEKO_USB, 2, 0);
         },
         ZEKO_ERROR_BUSLIGHT, CanFrame(0x01, 0x80, {0x00, 0x00, 0x00, 0x04})},
        {"remote frame", ZEKO_ALLOW_RTR_FRAMES, 119, &SimClientState::remoteFrames,
         [] {
             CanMessage remote = CanFrame(0x3FF, 0x01, {}, 2);
             CAN_Write(ZEKO_USBBUS1, &remote);
         },
         0, CanFrame(0x3FF, 0x01, {}, 2)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Allowed: delivered as it is.
        ASSERT_EQ(SetNumber(ZEKO_USBBUS2, c.allow, 1), 0u);
        c.provoke();
        CanMessage message;
        CanTimestamp time;
        ASSERT_EQ(CAN_Read(ZEKO_USBBUS2, &message, &time), c.deliveredResult);
        EXPECT_EQ(Bytes(message), Bytes(c.delivered));
        EXPECT_NE(Micros(time), 0u);
        CAN_Reset(ZEKO_USBBUS2);

        // Not allowed, while the driver still delivers the kind: the value
        // read says what the read does.
        ASSERT_EQ(SetNumber(ZEKO_USBBUS2, c.allow, 0), 0u);
        SetClientParam(2, c.driverParam, 1);
        EXPECT_EQ(Number(ZEKO_USBBUS2, c.allow), 0u);
        c.provoke();
        Filled<CanMessage> refused;
        Filled<CanTimestamp> refusedTime;
        EXPECT_EQ(CAN_Read(ZEKO_USBBUS2, &refused.record, &refusedTime.record),
                  ZEKO_ERROR_ILLFUNCTION);
        EXPECT_EQ(Bytes(refused.record), std::vector<uint8_t>(14, 0));
        EXPECT_EQ(Micros(refusedTime.record), 0u);
        EXPECT_EQ(sim::ClientState(ZEKO_USB, Client(2)).*c.driverSwitch, 0u);
        EXPECT_EQ(Number(ZEKO_USBBUS2, c.allow), 0u);
        CAN_Reset(ZEKO_USBBUS2);
        // Switched off, the driver keeps the kind to itself.
        c.provoke();
        EXPECT_EQ(CAN_Read(ZEKO_USBBUS2, &message, nullptr), ZEKO_ERROR_QRCVEMPTY);
    }
}

// The first error frame with the defaults: error frames are not taken.
TEST_F(FramesTest, ErrorFramesAreRefusedByDefault)
{
    EXPECT_EQ(sim::ClientState(ZEKO_USB, Client(2)).errorFrames, 1u);
    sim::InjectErrorFrame(ZEKO_USB, 2, {0x01, 0x02, 0x03, 0x04, 0x05});
    CanMessage message = CanFrame(0xFFFF, 0xFF, {1, 2, 3, 4, 5, 6, 7, 8});
    EXPECT_EQ(CAN_Read(ZEKO_USBBUS2, &message, nullptr), ZEKO_ERROR_ILLFUNCTION);
    EXPECT_EQ(Bytes(message), std::vector<uint8_t>(14, 0));
    EXPECT_EQ(sim::ClientState(ZEKO_USB, Client(2)).errorFrames, 0u);
}

// A bus-off result stays the result; with automatic reset the channel also
// resets its hardware, on reading and on writing.
TEST_F(FramesTest, BusOffResetsTheHardwareWhenAsked)
{
    for (TARNI_DWORD autoReset : {0u, 1u}) {
        SCOPED_TRACE(autoReset);
        ASSERT_EQ(SetNumber(ZEKO_USBBUS2, ZEKO_BUSOFF_AUTORESET, autoReset), 0u);
        const uint32_t resets = sim::HardwareState(ZEKO_USB, 2).resets;
        sim::InjectBusStatus(ZEKO_USB, 2, ZEKO_ERROR_BUSOFF);
        CanMessage message;
        EXPECT_EQ(CAN_Read(ZEKO_USBBUS2, &message, nullptr), ZEKO_ERROR_BUSOFF);
        EXPECT_EQ(Bytes(message), Bytes(CanFrame(1, 0x80, {0, 0, 0, 0x10})));
        EXPECT_EQ(sim::HardwareState(ZEKO_USB, 2).resets, resets + autoReset);

        CanMessage sent = CanFrame(0x10, 0, {1});
        EXPECT_EQ(CAN_Write(ZEKO_USBBUS2, &sent), autoReset ? 0u : ZEKO_ERROR_BUSOFF);
        EXPECT_EQ(sim::HardwareState(ZEKO_USB, 2).resets, resets + autoReset);
        sim::InjectBusStatus(ZEKO_USB, 2, 0);
        CAN_Reset(ZEKO_USBBUS2);
    }
    ASSERT_EQ(SetNumber(ZEKO_USBBUS1, ZEKO_BUSOFF_AUTORESET, 1), 0u);
    sim::InjectBusStatus(ZEKO_USB, 1, ZEKO_ERROR_BUSOFF);
    CanMessage sent = CanFrame(0x10, 0, {1});
    EXPECT_EQ(CAN_Write(ZEKO_USBBUS1, &sent), ZEKO_ERROR_BUSOFF);
    EXPECT_EQ(sim::HardwareState(ZEKO_USB, 1).resets, 1u);
    EXPECT_EQ(sim::HardwareState(ZEKO_USB, 1).busStatus, 0u);
}

TEST_F(FramesTest, ReceivingSwitchedOffAsksNoDriver)
{
    CanMessage sent = CanFrame(0x42, 0, {1});
    ASSERT_EQ(CAN_Write(ZEKO_USBBUS1, &sent), 0u);
    ASSERT_EQ(SetNumber(ZEKO_USBBUS2, ZEKO_RECEIVE_STATUS, 0), 0u);
    sim::ClearStats();
    Filled<CanMessage> message;
    Filled<CanTimestamp> time;
    EXPECT_EQ(CAN_Read(ZEKO_USBBUS2, &message.record, &time.record), ZEKO_ERROR_QRCVEMPTY);
    EXPECT_TRUE(message.untouched());
    EXPECT_TRUE(time.untouched());
    EXPECT_EQ(sim::RequestCount(ZEKO_USB, ZEKO_FN_READ), 0u);
    // Switching it on again resets the client; what comes next is read.
    ASSERT_EQ(SetNumber(ZEKO_USBBUS2, ZEKO_RECEIVE_STATUS, 1), 0u);
    ASSERT_EQ(CAN_Write(ZEKO_USBBUS1, &sent), 0u);
    EXPECT_EQ(CAN_Read(ZEKO_USBBUS2, &message.record, nullptr), 0u);
    EXPECT_EQ(message.record.ID, 0x42u);
}

// Calls of the other kind are not allowed: a classic channel answers the
// CAN FD calls with 0x8000000, and the read still hands out zeros.
TEST_F(FramesTest, CanFdCallsOnAClassicChannel)
{
    Filled<CanMessageFD> message;
    Filled<TARNI_UINT64> time;
    EXPECT_EQ(CAN_ReadFD(ZEKO_USBBUS1, &message.record, &time.record), ZEKO_ERROR_NOT_ALLOWED);
    EXPECT_EQ(std::vector<uint8_t>(reinterpret_cast<uint8_t *>(&message.record),
                                   reinterpret_cast<uint8_t *>(&message.record) + 70),
              std::vector<uint8_t>(70, 0));
    EXPECT_EQ(message.record.DATA[64], kFill);  // only the 70 content bytes
    EXPECT_EQ(time.record, 0u);
    CanMessageFD frame{};
    frame.DLC = 1;
    EXPECT_EQ(CAN_WriteFD(ZEKO_USBBUS1, &frame), ZEKO_ERROR_NOT_ALLOWED);
    EXPECT_EQ(sim::ClientState(ZEKO_USB, Client(2)).queued, 0u);
}

TEST_F(FdFramesTest, ClassicCallsOnACanFdChannel)
{
    Filled<CanMessage> message;
    Filled<CanTimestamp> time;
    EXPECT_EQ(CAN_Read(ZEKO_USBBUS1, &message.record, &time.record), ZEKO_ERROR_NOT_ALLOWED);
    EXPECT_EQ(Bytes(message.record), std::vector<uint8_t>(14, 0));
    EXPECT_EQ(Micros(time.record), 0u);
    CanMessage frame = CanFrame(0x1, 0, {1});
    EXPECT_EQ(CAN_Write(ZEKO_USBBUS1, &frame), ZEKO_ERROR_NOT_ALLOWED);
    EXPECT_EQ(sim::ClientState(ZEKO_USB, Client(2)).queued, 0u);
}

// The frame exports check the handle, the channel and then the message; a
// fault on the caller's buffers gives 0x8000 from the inner guard.
TEST_F(FramesTest, MissingAndFaultingBuffers)
{
    BadMemory bad;
    CanMessage message = CanFrame(0x1, 0, {1});
    CanMessageFD fdMessage{};
    EXPECT_EQ(CAN_Read(ZEKO_USBBUS1, nullptr, nullptr), ZEKO_ERROR_ILLPARAMVAL);
    EXPECT_EQ(CAN_ReadFD(ZEKO_USBBUS1, nullptr, nullptr), ZEKO_ERROR_ILLPARAMVAL);
    EXPECT_EQ(CAN_Write(ZEKO_USBBUS1, nullptr), ZEKO_ERROR_ILLPARAMVAL);
    EXPECT_EQ(CAN_WriteFD(ZEKO_USBBUS1, nullptr), ZEKO_ERROR_ILLPARAMVAL);
    EXPECT_EQ(CAN_Read(ZEKO_USBBUS3, nullptr, nullptr), ZEKO_ERROR_NOT_INITIALIZED);
    EXPECT_EQ(CAN_Write(0x59, &message), ZEKO_ERROR_NOT_INITIALIZED);
    EXPECT_EQ(CAN_WriteFD(0x500, &fdMessage), ZEKO_ERROR_ILLCLIENT);
    EXPECT_EQ(CAN_ReadFD(ZEKO_NONEBUS, &fdMessage, nullptr), ZEKO_ERROR_ILLCLIENT);

    EXPECT_EQ(CAN_Write(ZEKO_USBBUS1, bad.NoAccess<CanMessage>()), ZEKO_ERROR_ILLPARAMVAL);
    ASSERT_EQ(CAN_Write(ZEKO_USBBUS1, &message), 0u);
    EXPECT_EQ(CAN_Read(ZEKO_USBBUS2, bad.ReadOnly<CanMessage>(), nullptr), ZEKO_ERROR_ILLPARAMVAL);
    ASSERT_EQ(CAN_Write(ZEKO_USBBUS1, &message), 0u);
    EXPECT_EQ(CAN_Read(ZEKO_USBBUS2, &message, bad.Low<CanTimestamp>()), ZEKO_ERROR_ILLPARAMVAL);
    // The library goes on working.
    ASSERT_EQ(CAN_Write(ZEKO_USBBUS1, &message), 0u);
    EXPECT_EQ(CAN_Read(ZEKO_USBBUS2, &message, nullptr), 0u);
}

// A range given while the filter is fully open replaces it; further ranges
// add up. Only frames inside a range arrive.
TEST_F(FramesTest, FilterMessagesRanges)
{
    auto passes = [](uint32_t id, uint8_t type) {
        CanMessage sent = CanFrame(id, type, {1});
        EXPECT_EQ(CAN_Write(ZEKO_USBBUS1, &sent), 0u);
        CanMessage received;
        const TARNI_STATUS result = CAN_Read(ZEKO_USBBUS2, &received, nullptr);
        return result == 0 && received.ID == id;
    };
    EXPECT_EQ(Number(ZEKO_USBBUS2, ZEKO_MESSAGE_FILTER), 1u);
    ASSERT_EQ(CAN_FilterMessages(ZEKO_USBBUS2, 0x100, 0x1FF, 0), 0u);
    EXPECT_EQ(Number(ZEKO_USBBUS2, ZEKO_MESSAGE_FILTER), 2u);
    EXPECT_FALSE(passes(0x0FF, 0));
    EXPECT_TRUE(passes(0x100, 0));
    EXPECT_TRUE(passes(0x1FF, 0));
    EXPECT_FALSE(passes(0x200, 0));
    ASSERT_EQ(CAN_FilterMessages(ZEKO_USBBUS2, 0x300, 0x3FF, 0), 0u);
    EXPECT_TRUE(passes(0x150, 0));
    EXPECT_TRUE(passes(0x350, 0));
    EXPECT_FALSE(passes(0x150, 0x02));  // an 11-bit range
    EXPECT_EQ(Number(ZEKO_USBBUS2, ZEKO_MESSAGE_FILTER), 2u);

    // The whole range of a mode on a fully open filter: fully open again.
    ASSERT_EQ(CAN_FilterMessages(ZEKO_USBBUS1, 0, 0x1FFFFFFF, 1), 0u);
    EXPECT_EQ(Number(ZEKO_USBBUS1, ZEKO_MESSAGE_FILTER), 1u);
    const SimClientState client = sim::ClientState(ZEKO_USB, Client(1));
    ASSERT_EQ(client.rangeCount, 1u);
    EXPECT_EQ(client.ranges[0].extended, 1);
    EXPECT_EQ(client.ranges[0].to, 0x1FFFFFFFu);
    EXPECT_EQ(CAN_FilterMessages(ZEKO_USBBUS3, 0, 0x7FF, 0), ZEKO_ERROR_NOT_INITIALIZED);
}

struct FdCase {
    const char *what;
    uint8_t type;
    uint8_t dlc;
    uint8_t arrivesType;
    size_t dataBytes;
};

const FdCase kFdCases[] = {
    {"CAN FD, DLC 8", 0x04, 8, 0x04, 8},
    {"CAN FD remote bits: a CAN FD frame, DLC 9", 0x05, 9, 0x04, 12},
    {"bit-rate switch, DLC 12", 0x0C, 12, 0x0C, 24},
    {"error-state indicator, DLC 13", 0x14, 13, 0x14, 32},
    {"29 bits with both, DLC 15", 0x1E, 15, 0x1E, 64},
    {"classic data, DLC 12 carries 8 bytes", 0x00, 12, 0x00, 8},
    {"classic remote", 0x01, 3, 0x01, 0},
    {"echo, error and status bits are dropped", 0xE4, 2, 0x04, 2},
};

TEST_F(FdFramesTest, FramesWithTheDataTheirDlcCarries)
{
    for (const FdCase &c : kFdCases) {
        SCOPED_TRACE(c.what);
        CanMessageFD sent;
        std::memset(&sent, 0, sizeof(sent));
        sent.ID = (c.type & 0x02) ? 0x1ABCDE0 : 0x2A5;
        sent.MSGTYPE = c.type;
        sent.DLC = c.dlc;
        for (int i = 0; i < 64; ++i)
            sent.DATA[i] = static_cast<TARNI_BYTE>(0x40 + i);
        const CanMessageFD copy = sent;
        const uint64_t before = NowMicros();
        ASSERT_EQ(CAN_WriteFD(ZEKO_USBBUS1, &sent), 0u);
        const uint64_t after = NowMicros();
        EXPECT_EQ(std::memcmp(&sent, &copy, sizeof(sent)), 0);

        Filled<CanMessageFD> received;
        TARNI_UINT64 time = 0;
        ASSERT_EQ(CAN_ReadFD(ZEKO_USBBUS2, &received.record, &time), 0u);
        EXPECT_EQ(received.record.ID, sent.ID);
        EXPECT_EQ(received.record.MSGTYPE, c.arrivesType);
        EXPECT_EQ(received.record.DLC, c.dlc);
        std::vector<uint8_t> data(sent.DATA, sent.DATA + c.dataBytes);
        data.resize(64, 0);
        EXPECT_EQ(std::vector<uint8_t>(received.record.DATA, received.record.DATA + 64), data);
        EXPECT_GE(time, before);
        EXPECT_LE(time, after);
    }
    Filled<CanMessageFD> message;
    Filled<TARNI_UINT64> time;
    EXPECT_EQ(CAN_ReadFD(ZEKO_USBBUS2, &message.record, &time.record), ZEKO_ERROR_QRCVEMPTY);
    EXPECT_TRUE(message.untouched());
    EXPECT_TRUE(time.untouched());
}

// Status and error records become messages of their own form; a status
// record's value is the read's result.
TEST_F(FdFramesTest, StatusAndErrorRecordsAsMessages)
{
    auto read = [](CanMessageFD &message) {
        std::memset(&message, kFill, sizeof(message));
        return CAN_ReadFD(ZEKO_USBBUS2, &message, nullptr);
    };
    auto head = [](const CanMessageFD &m) {
        return std::vector<uint32_t>{m.ID, m.MSGTYPE, m.DLC, m.DATA[0], m.DATA[1], m.DATA[2],
                                     m.DATA[3], m.DATA[4]};
    };
    CanMessageFD message;
    sim::InjectBusStatus(ZEKO_USB, 2, ZEKO_ERROR_BUSPASSIVE);
    EXPECT_EQ(read(message), ZEKO_ERROR_BUSPASSIVE);
    EXPECT_EQ(head(message), (std::vector<uint32_t>{1, 0x80, 4, 0x00, 0x04, 0x00, 0x00, 0}));

    // Error frames are refused by default and switched off.
    sim::InjectErrorFrame(ZEKO_USB, 2, {0x09, 0x00, 0x3F, 0x11, 0x22});
    EXPECT_EQ(read(message), ZEKO_ERROR_ILLFUNCTION);
    EXPECT_EQ(head(message), (std::vector<uint32_t>{0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(sim::ClientState(ZEKO_USB, Client(2)).errorFrames, 0u);
    ASSERT_EQ(SetNumber(ZEKO_USBBUS2, ZEKO_ALLOW_ERROR_FRAMES, 1), 0u);
    sim::InjectErrorFrame(ZEKO_USB, 2, {0x09, 0x00, 0x3F, 0x11, 0x22});
    EXPECT_EQ(read(message), 0u);
    EXPECT_EQ(head(message), (std::vector<uint32_t>{0x09, 0x40, 4, 0x01, 0x1F, 0x11, 0x22, 0}));
    sim::InjectErrorFrame(ZEKO_USB, 2, {0xFF, 0x00, 0x05, 0x00, 0x01});
    EXPECT_EQ(read(message), 0u);
    EXPECT_EQ(head(message), (std::vector<uint32_t>{0xFF, 0x40, 4, 0x00, 0x05, 0x00, 0x01, 0}));

    // A record of a further kind is not delivered; nothing is switched off.
    sim::InjectRecord(ZEKO_USB, 2, 0x1103, 0x01, 0x02);
    EXPECT_EQ(read(message), ZEKO_ERROR_ILLFUNCTION);
    EXPECT_EQ(head(message), (std::vector<uint32_t>{0, 0, 0, 0, 0, 0, 0, 0}));
    const SimClientState client = sim::ClientState(ZEKO_USB, Client(2));
    EXPECT_EQ(client.statusFrames, 1u);
    EXPECT_EQ(client.remoteFrames, 1u);
    EXPECT_EQ(client.errorFrames, 1u);
}

TEST_F(FdFramesTest, EchoesAndRefusedRemoteFrames)
{
    ASSERT_EQ(SetNumber(ZEKO_USBBUS1, ZEKO_ALLOW_ECHO_FRAMES, 1), 0u);
    CanMessageFD sent{};
    sent.ID = 0x66;
    sent.MSGTYPE = 0x0C;
    sent.DLC = 9;
    ASSERT_EQ(CAN_WriteFD(ZEKO_USBBUS1, &sent), 0u);
    CanMessageFD echo;
    ASSERT_EQ(CAN_ReadFD(ZEKO_USBBUS1, &echo, nullptr), 0u);
    EXPECT_EQ(echo.MSGTYPE, 0x2C);
    EXPECT_EQ(echo.DLC, 9);

    // An echo let through is judged like any frame: remote frames not taken.
    ASSERT_EQ(SetNumber(ZEKO_USBBUS1, ZEKO_ALLOW_RTR_FRAMES, 0), 0u);
    sent.MSGTYPE = 0x01;
    sent.DLC = 2;
    ASSERT_EQ(CAN_WriteFD(ZEKO_USBBUS1, &sent), 0u);
    EXPECT_EQ(CAN_ReadFD(ZEKO_USBBUS1, &echo, nullptr), ZEKO_ERROR_ILLFUNCTION);
    EXPECT_EQ(echo.MSGTYPE, 0);

    // Echoes that the channel does not take are consumed.
    ASSERT_EQ(SetNumber(ZEKO_USBBUS1, ZEKO_ALLOW_ECHO_FRAMES, 0), 0u);
    SetClientParam(1, 28, 1);
    sent.MSGTYPE = 0x04;
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(CAN_WriteFD(ZEKO_USBBUS1, &sent), 0u);
    Filled<CanMessageFD> message;
    EXPECT_EQ(CAN_ReadFD(ZEKO_USBBUS1, &message.record, nullptr), ZEKO_ERROR_QRCVEMPTY);
    EXPECT_TRUE(message.untouched());
    EXPECT_EQ(sim::ClientState(ZEKO_USB, Client(1)).queued, 0u);
}

TEST_F(FramesTest, AFullQueueDeliversTheRecordThatCarriesTheOverrun)
{
    ExpectTheOverrunCarriedByItsRecord();
}

TEST_F(FdFramesTest, AFullQueueDeliversTheRecordThatCarriesTheOverrun)
{
    ExpectTheOverrunCarriedByItsRecord();
}

// The status of an extended read beside its record: a warning comes with
// the record and stays the result (a status record's value joins it, as on
// the classic path); a failure brings none, and the caller gets zeros.
TEST_F(FdFramesTest, AWarningComesWithItsRecordAFailureWithNone)
{
    struct Case {
        const char *what;
        uint32_t status;
        uint16_t kind;  // 0: no record
        uint32_t idOrStatus;
        TARNI_STATUS result;
        std::vector<uint32_t> head;  // ID, MSGTYPE, DLC, DATA[0..3]
    };
    const Case cases[] = {
        {"controller overrun with a frame", ZEKO_ERROR_OVERRUN, ZEKO_RECORD_FD, 0x123,
         ZEKO_ERROR_OVERRUN, {0x123, 0x04, 2, 0xC0, 0xC1, 0, 0}},
        {"queue overrun with a status record", ZEKO_ERROR_QOVERRUN, ZEKO_RECORD_STATUS,
         ZEKO_ERROR_BUSLIGHT, ZEKO_ERROR_QOVERRUN | ZEKO_ERROR_BUSLIGHT, {1, 0x80, 4, 0, 0, 0, 4}},
        {"wrong mode, no record", ZEKO_ERROR_ILLMODE, 0, 0, ZEKO_ERROR_ILLMODE,
         {0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> reply(sizeof(ZekoReadExReplyHeader) + sizeof(DriverRecord), 0);
        const uint32_t bytes = c.kind ? static_cast<uint32_t>(sizeof(DriverRecord)) : 0;
        const ZekoReadExReplyHeader header{c.status, bytes};
        std::memcpy(reply.data(), &header, sizeof(header));
        if (c.kind) {
            DriverRecord record{};
            record.kind = c.kind;
            record.time = 123456789;
            if (c.kind == ZEKO_RECORD_STATUS) {
                std::memcpy(&record.flags, &c.idOrStatus, 4);
            } else {
                record.id = c.idOrStatus;
                record.dlc = 2;
                record.data[0] = 0xC0;
                record.data[1] = 0xC1;
            }
            std::memcpy(reply.data() + sizeof(header), &record, sizeof(record));
        }
        sim::ScriptReply(ZEKO_USB, ZEKO_FN_READ_EX, 0, reply.data(),
                         static_cast<uint32_t>(reply.size()),
                         static_cast<uint32_t>(sizeof(header)) + bytes);
        Filled<CanMessageFD> message;
        Filled<TARNI_UINT64> time;
        ASSERT_EQ(CAN_ReadFD(ZEKO_USBBUS2, &message.record, &time.record), c.result);
        const CanMessageFD &m = message.record;
        EXPECT_EQ((std::vector<uint32_t>{m.ID, m.MSGTYPE, m.DLC, m.DATA[0], m.DATA[1], m.DATA[2],
                                         m.DATA[3]}),
                  c.head);
        EXPECT_EQ(time.record, c.kind ? 123456789u : 0u);
    }
}

TEST_F(FramesTest, TheErrorFrameSwitchSaysWhatTheReadDoes)
{
    ExpectTheErrorFrameSwitchToSayWhatTheReadDoes();
}

TEST_F(FdFramesTest, TheErrorFrameSwitchSaysWhatTheReadDoes)
{
    ExpectTheErrorFrameSwitchToSayWhatTheReadDoes();
}

}  // namespace
