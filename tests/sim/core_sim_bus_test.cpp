// The simulated driver's virtual bus, driven with raw requests: delivery
// across the hardware of one bus with time stamps, echoes, identifier
// ranges and acceptance filters, frame-kind switches, status records and
// error frames, resets and queue overflow of classic clients.
#include <windows.h>

#include <cstring>
#include <set>

#include "RawDriver.h"
#include "SimModelControl.h"

namespace {

constexpr uint32_t kUsb = 5;
constexpr uint32_t kPci = 4;

// USB hardware 1 and 2 and PCI hardware 1 on bus 7, USB hardware 3 alone;
// clients a1 and a2 on net A (USB 1), b on net B (USB 2), c on net C
// (USB 3), p on net P (PCI 1), each receiving every identifier.
class SimBusTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        ASSERT_TRUE(usb.open() && pci.open());
        sim::SetHardware(kUsb, 1, sim::Hardware("USB 1", 7));
        sim::SetHardware(kUsb, 2, sim::Hardware("USB 2", 7));
        sim::SetHardware(kUsb, 3, sim::Hardware("USB 3"));
        sim::SetHardware(kPci, 1, sim::Hardware("PCI 1", 7));
        ASSERT_EQ(0u, usb.RegisterNet(netA, "NetA", 1, 0x001C));
        ASSERT_EQ(0u, usb.RegisterNet(netB, "NetB", 2, 0x001C));
        ASSERT_EQ(0u, usb.RegisterNet(netC, "NetC", 3, 0x001C));
        ASSERT_EQ(0u, pci.RegisterNet(netP, "NetP", 1, 0x001C));
        a1 = Open(usb, "a1", "NetA", netA);
        a2 = Open(usb, "a2", "NetA", netA);
        b = Open(usb, "b", "NetB", netB);
        c = Open(usb, "c", "NetC", netC);
        p = Open(pci, "p", "NetP", netP);
    }

    static uint8_t Open(const RawDriver &driver, const char *name, const char *net, uint8_t netHandle)
    {
        uint8_t client = driver.Join(name, net);
        EXPECT_NE(0, client) << name;
        EXPECT_EQ(0u, driver.RegisterMsg(client, netHandle, nullptr, nullptr)) << name;
        return client;
    }

    // The identifiers that a client has in its queue, emptying it.
    static std::multiset<uint32_t> Drain(const RawDriver &driver, uint8_t client)
    {
        std::multiset<uint32_t> ids;
        ZekoReadReply reply{};
        while (driver.Read(client, &reply) != 0x20)
            ids.insert(reply.msg.id);
        return ids;
    }

    RawDriver usb{kUsb}, pci{kPci};
    const uint8_t netA = 1, netB = 2, netC = 3, netP = 9;
    uint8_t a1 = 0, a2 = 0, b = 0, c = 0, p = 0;
};

TEST_F(SimBusTest, AFrameReachesEveryOtherClientOfTheBusWithOneDriverTimeStamp)
{
    uint64_t before = NowMicros();
    ASSERT_EQ(0u, usb.Write(a1, netA, Message(0x123, 0, {0x11, 0x22, 0x33})));
    uint64_t after = NowMicros();

    ZekoReadReply fromA2{}, fromB{}, fromP{};
    ASSERT_EQ(0u, usb.Read(a2, &fromA2));
    ASSERT_EQ(0u, usb.Read(b, &fromB));
    ASSERT_EQ(0u, pci.Read(p, &fromP));
    EXPECT_EQ(netA, fromA2.rcvNet);
    EXPECT_EQ(netB, fromB.rcvNet);
    EXPECT_EQ(netP, fromP.rcvNet);
    for (const ZekoReadReply *reply : {&fromA2, &fromB, &fromP}) {
        EXPECT_EQ(0x123u, reply->msg.id);
        EXPECT_EQ(0, reply->msg.msgType);
        EXPECT_EQ(3, reply->msg.len);
        EXPECT_EQ(0x22, reply->msg.data[1]);
        EXPECT_EQ(Micros(fromA2.time), Micros(reply->time));
    }
    EXPECT_GE(Micros(fromA2.time), before);
    EXPECT_LE(Micros(fromA2.time), after);
    EXPECT_LT(fromA2.time.micros, 1000);

    EXPECT_TRUE(Drain(usb, a1).empty()) << "the sender gets no echo unless it asks";
    EXPECT_TRUE(Drain(usb, c).empty()) << "another bus";
}

TEST_F(SimBusTest, AnEmptyQueueAnswers0x20AndStillWritesTheReply)
{
    ZekoReadReply reply;
    std::memset(&reply, 0xAA, sizeof(reply));
    EXPECT_EQ(0x20u, usb.Read(a1, &reply));
    ZekoReadReply zero{};
    zero.status = 0x20;
    EXPECT_EQ(0, std::memcmp(&zero, &reply, sizeof(reply)));
    EXPECT_EQ(0x1C00u, usb.Read(60, &reply));
}

TEST_F(SimBusTest, TheSenderGetsItsEchoOnNetZeroWhenClientParameter28IsSet)
{
    ASSERT_EQ(0u, usb.SetParam(ZEKO_FN_SET_CLIENT_PARAM, a1, 28, 1));
    ASSERT_EQ(0u, usb.Write(a1, netA, Message(0x1ABCDEF, 0x03, {}, 4)));
    ZekoReadReply echo{}, received{};
    ASSERT_EQ(0u, usb.Read(a1, &echo));
    ASSERT_EQ(0u, usb.Read(b, &received));
    EXPECT_EQ(0, echo.rcvNet);
    EXPECT_EQ(0x1ABCDEFu, echo.msg.id);
    EXPECT_EQ(0x03, echo.msg.msgType) << "a remote frame with a 29-bit identifier";
    EXPECT_EQ(4, echo.msg.len);
    EXPECT_EQ(Micros(received.time), Micros(echo.time));
    EXPECT_EQ(0x20u, usb.Read(a1, &echo));
}

TEST_F(SimBusTest, IdentifierRangesDecideWhatAClientReceives)
{
    struct Range { uint32_t from, to; uint8_t mode; };
    struct Case { const char *what; std::vector<Range> ranges; std::multiset<uint32_t> received; };
    // Frames written: 11-bit 0x100, 0x1FF, 0x200, 0x7FF and 29-bit 0x150, 0x1FFFFFFF.
    const Case cases[] = {
        {"no range", {}, {}},
        {"11-bit range", {{0x100, 0x1FF, 0}}, {0x100, 0x1FF}},
        {"two ranges add up", {{0x100, 0x100, 0}, {0x7FF, 0x7FF, 0}}, {0x100, 0x7FF}},
        {"29-bit range", {{0x100, 0x1FFFFFFF, 2}}, {0x150, 0x1FFFFFFF}},
        {"any nonzero mode is 29-bit", {{0x0, 0x200, 1}}, {0x150}},
    };
    const std::pair<uint32_t, uint8_t> frames[] = {{0x100, 0}, {0x1FF, 0}, {0x200, 0},
                                                   {0x7FF, 0}, {0x150, 2}, {0x1FFFFFFF, 2}};
    for (const Case &test : cases) {
        ASSERT_EQ(0u, usb.RemoveAllMsgs(b, netB));
        for (const Range &r : test.ranges)
            ASSERT_EQ(0u, usb.RegisterRange(b, netB, r.from, r.to, r.mode)) << test.what;
        for (const auto &[id, type] : frames)
            ASSERT_EQ(0u, usb.Write(a1, netA, Message(id, type, {1})));
        EXPECT_EQ(test.received, Drain(usb, b)) << test.what;
    }
    EXPECT_EQ(0x8000u, usb.RegisterRange(b, netB, 0x200, 0x100, 0)) << "from above to";
    EXPECT_EQ(0x1800u, usb.RegisterRange(b, netA, 0, 0x7FF, 0)) << "a net the client is not on";
    EXPECT_EQ(0x1C00u, usb.RemoveAllMsgs(61, netB));
}

TEST_F(SimBusTest, TheAcceptanceFilterMasksIdentifierBits)
{
    struct Case { const char *what; uint32_t extended, code, mask; std::multiset<uint32_t> received; };
    // Frames written: 11-bit 0x100, 0x101, 0x300 and 29-bit 0x100.
    const Case cases[] = {
        {"11-bit, low bit free", 0, 0x100, 0x001, {0x100, 0x101, 0x100}},
        {"11-bit, exact", 0, 0x300, 0x000, {0x300, 0x100}},
        {"11-bit, closed", 0, 0xFFFFFFFF, 0, {0x100}},
        {"29-bit, closed", 1, 0xFFFFFFFF, 0, {0x100, 0x101, 0x300}},
        {"29-bit, open", 1, 0, 0x1FFFFFFF, {0x100, 0x101, 0x300, 0x100}},
    };
    for (const Case &test : cases) {
        ASSERT_EQ(0u, usb.SetClientFilter(b, netB, 0, 0, 0x7FF));
        ASSERT_EQ(0u, usb.SetClientFilter(b, netB, 1, 0, 0x1FFFFFFF));
        ASSERT_EQ(0u, usb.SetClientFilter(b, netB, test.extended, test.code, test.mask));
        for (const auto &[id, type] : {std::pair<uint32_t, uint8_t>{0x100, 0}, {0x101, 0},
                                       {0x300, 0}, {0x100, 2}})
            ASSERT_EQ(0u, usb.Write(a1, netA, Message(id, type, {})));
        EXPECT_EQ(test.received, Drain(usb, b)) << test.what;
    }
    uint32_t code = 0, mask = 0;
    ASSERT_EQ(0u, usb.SetClientFilter(b, netB, 0, 0x7FF, 0x3));
    EXPECT_EQ(0u, usb.GetParam(ZEKO_FN_GET_CLIENT_PARAM, b, 54, &code));
    EXPECT_EQ(0u, usb.GetParam(ZEKO_FN_GET_CLIENT_PARAM, b, 55, &mask));
    EXPECT_EQ(0x7FFu, code);
    EXPECT_EQ(0x3u, mask);
    EXPECT_EQ(0x8000u, usb.SetClientFilter(b, netB, 2, 0, 0));
}

TEST_F(SimBusTest, StatusRecordsReportTheBusStateOfTheHardware)
{
    struct Case { uint32_t status; uint8_t data[4]; };
    const Case cases[] = {{0x4, {0, 0, 0, 0x04}}, {0x8, {0, 0, 0, 0x08}},
                          {0x40000, {0, 0x04, 0, 0}}, {0x10, {0, 0, 0, 0x10}}, {0, {0, 0, 0, 0}}};
    for (const Case &test : cases) {
        sim::InjectBusStatus(kUsb, 1, test.status);
        ZekoReadReply reply{};
        EXPECT_EQ(test.status, usb.Read(a1, &reply)) << "status " << test.status;
        EXPECT_EQ(0x80, reply.msg.msgType);
        EXPECT_EQ(4, reply.msg.len);
        EXPECT_EQ(0, std::memcmp(test.data, reply.msg.data, 4)) << "status " << test.status;
        EXPECT_EQ(test.status, usb.SendHandleRequest(ZEKO_FN_STATUS, 1));
        EXPECT_EQ(test.status, usb.SendHandleRequest(ZEKO_FN_GET_HARDWARE_STATUS, 1));
        EXPECT_EQ(0x20u, usb.Read(b, &reply)) << "the status of another hardware";
    }
    EXPECT_EQ(0x1400u, usb.SendHandleRequest(ZEKO_FN_STATUS, 9));

    Drain(usb, a2);
    ASSERT_EQ(0u, usb.SetParam(ZEKO_FN_SET_CLIENT_PARAM, a2, 120, 0));
    sim::InjectBusStatus(kUsb, 1, 0x8);
    EXPECT_EQ(1u, Drain(usb, a1).size());
    EXPECT_TRUE(Drain(usb, a2).empty()) << "status records switched off";
}

TEST_F(SimBusTest, ABusOffHardwareNeitherSendsNorReceivesUntilItIsReset)
{
    sim::InjectBusStatus(kUsb, 2, 0x10);
    Drain(usb, b);
    EXPECT_EQ(0x10u, usb.Write(b, netB, Message(0x1, 0, {})));
    ASSERT_EQ(0u, usb.Write(a1, netA, Message(0x2, 0, {})));
    EXPECT_TRUE(Drain(usb, b).empty());
    EXPECT_EQ(1u, Drain(usb, a2).size()) << "a frame from b's bus partner still reaches a2";

    ASSERT_EQ(0u, usb.Write(a1, netA, Message(0x3, 0, {})));
    EXPECT_EQ(0u, usb.SendHandleRequest(ZEKO_FN_RESET_HARDWARE, 1));
    EXPECT_TRUE(Drain(usb, a2).empty()) << "the reset empties the queues of the hardware";
    EXPECT_EQ(0u, usb.SendHandleRequest(ZEKO_FN_RESET_HARDWARE, 2));
    ZekoReadReply reply{};
    EXPECT_EQ(0u, usb.Read(b, &reply)) << "b learns that the bus is ok again";
    EXPECT_EQ(0x80, reply.msg.msgType);
    EXPECT_EQ(0u, usb.SendHandleRequest(ZEKO_FN_STATUS, 2));
    EXPECT_EQ(0u, usb.Write(b, netB, Message(0x1, 0, {})));
    EXPECT_EQ(1u, sim::HardwareState(kUsb, 2).resets);
    EXPECT_EQ(0x1400u, usb.SendHandleRequest(ZEKO_FN_RESET_HARDWARE, 40));
}

TEST_F(SimBusTest, ErrorFramesAndRemoteFramesFollowTheClientsSwitches)
{
    sim::InjectErrorFrame(kUsb, 1, {0x12, 0x34, 0x25, 0x56, 0x78});
    ZekoReadReply reply{};
    ASSERT_EQ(0u, usb.Read(a1, &reply));
    EXPECT_EQ(0x40, reply.msg.msgType);
    EXPECT_EQ(0x12u, reply.msg.id);
    EXPECT_EQ(4, reply.msg.len);
    const uint8_t expected[4] = {1, 0x05, 0x56, 0x78};
    EXPECT_EQ(0, std::memcmp(expected, reply.msg.data, 4));
    EXPECT_EQ(0x20u, usb.Read(b, &reply)) << "error frames stay on their hardware";
    Drain(usb, a2);

    ASSERT_EQ(0u, usb.SetParam(ZEKO_FN_SET_CLIENT_PARAM, a1, 53, 0));
    ASSERT_EQ(0u, usb.SetParam(ZEKO_FN_SET_CLIENT_PARAM, a1, 119, 0));
    sim::InjectErrorFrame(kUsb, 1, {1, 2, 3, 4, 5});
    sim::InjectFrame(kUsb, 1, ZEKO_RECORD_REMOTE, 0, 0x55, 2, {});
    sim::InjectFrame(kUsb, 1, ZEKO_RECORD_DATA, 0, 0x56, 1, {9});
    EXPECT_EQ(std::multiset<uint32_t>{0x56}, Drain(usb, a1));
    EXPECT_EQ((std::multiset<uint32_t>{1, 0x55, 0x56}), Drain(usb, a2));
    EXPECT_EQ((std::multiset<uint32_t>{0x55, 0x56}), Drain(usb, b)) << "outside frames use the bus";
}

TEST_F(SimBusTest, TheReceiveEventIsSetWhenARecordArrives)
{
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    ASSERT_NE(nullptr, event);
    uint32_t value = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(event));
    ASSERT_EQ(0u, usb.SetParam(ZEKO_FN_SET_CLIENT_PARAM, b, 26, value));
    uint32_t read = 0;
    EXPECT_EQ(0u, usb.GetParam(ZEKO_FN_GET_CLIENT_PARAM, b, 26, &read));
    EXPECT_EQ(value, read);
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(event, 0));

    ASSERT_EQ(0u, usb.Write(a1, netA, Message(0x1, 0, {})));
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(event, 2000));
    sim::InjectBusStatus(kUsb, 2, 0x4);
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(event, 2000)) << "a status record";

    ASSERT_EQ(0u, usb.SetParam(ZEKO_FN_SET_CLIENT_PARAM, b, 26, 0));
    ASSERT_EQ(0u, usb.Write(a1, netA, Message(0x2, 0, {})));
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(event, 200)) << "no event any more";
    EXPECT_EQ(3u, Drain(usb, b).size());
    CloseHandle(event);
}

TEST_F(SimBusTest, ResetClientEmptiesOnlyThatClientsQueue)
{
    ASSERT_EQ(0u, usb.Write(b, netB, Message(0x10, 0, {})));
    EXPECT_EQ(0u, usb.SendHandleRequest(ZEKO_FN_RESET_CLIENT, a1));
    EXPECT_TRUE(Drain(usb, a1).empty());
    EXPECT_EQ(1u, Drain(usb, a2).size());
    EXPECT_EQ(0x1C00u, usb.SendHandleRequest(ZEKO_FN_RESET_CLIENT, 50));
}

TEST_F(SimBusTest, AFullQueueDropsTheNewestRecordAndTheNextReadReportsTheOverrun)
{
    for (uint32_t i = 0; i <= SIM_QUEUE_SIZE; i++)
        ASSERT_EQ(0u, usb.Write(a1, netA, Message(i, 0, {})));
    EXPECT_EQ(uint32_t(SIM_QUEUE_SIZE), sim::ClientState(kUsb, b).queued);
    ZekoReadReply reply{};
    EXPECT_EQ(0x40u, usb.Read(b, &reply));
    EXPECT_EQ(0u, reply.msg.id);
    EXPECT_EQ(0u, usb.Read(b, &reply));
    EXPECT_EQ(1u, reply.msg.id);
}

TEST_F(SimBusTest, WritesThatNoControllerCouldSendAreRefused)
{
    struct Case { const char *what; uint8_t client, net; ZekoWireMessage msg; uint32_t status; };
    const Case cases[] = {
        {"no such client", 40, netA, Message(1, 0, {}), 0x1C00},
        {"a net the client is not on", a1, netB, Message(1, 0, {}), 0x1800},
        {"11-bit identifier too large", a1, netA, Message(0x800, 0, {}), 0x8000},
        {"29-bit identifier too large", a1, netA, Message(0x20000000, 2, {}), 0x8000},
        {"length above 15", a1, netA, Message(1, 0, {}, 16), 0x8000},
        {"length 15 carries 8 bytes", a1, netA, Message(1, 0, {}, 15), 0},
    };
    for (const Case &test : cases)
        EXPECT_EQ(test.status, usb.Write(test.client, test.net, test.msg)) << test.what;

    ASSERT_EQ(0u, usb.SetParam(ZEKO_FN_SET_HW_PARAM, 1, 49, 1));
    EXPECT_EQ(0x80000u, usb.Write(a1, netA, Message(1, 0, {}))) << "listen-only";
}

}  // namespace
