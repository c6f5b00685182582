// Malformed requests never bring the simulated driver down: short and
// empty buffers, bad handles, absurd counts and size fields, and a stream
// of random requests. After each the driver still answers the handshake.
#include <cstring>
#include <random>
#include <vector>

#include "RawDriver.h"
#include "SimModelControl.h"

namespace {

constexpr uint32_t kUsb = 5;

class SimRobustnessTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        ASSERT_TRUE(usb.open());
        sim::SetHardware(kUsb, 1, sim::FdHardware("USB 1"));
        ASSERT_EQ(0u, usb.RegisterNet(1, "Net_one", 1, 0x001C));
        client = usb.Join("Client", "Net_one");
        ASSERT_NE(0, client);
    }

    void ExpectAlive()
    {
        RawDriver fresh(kUsb);
        EXPECT_TRUE(fresh.open()) << "the driver no longer answers";
        EXPECT_EQ(1u, sim::ClientState(kUsb, client).used);
    }

    RawDriver usb{kUsb};
    uint8_t client = 0;
};

const uint32_t kFunctions[] = {
    ZEKO_FN_REGISTER_HARDWARE, ZEKO_FN_REGISTER_NET, ZEKO_FN_REMOVE_NET, ZEKO_FN_STATUS,
    ZEKO_FN_RESET_HARDWARE, ZEKO_FN_RESET_CLIENT, ZEKO_FN_WRITE, ZEKO_FN_READ, ZEKO_FN_WRITE_EX,
    ZEKO_FN_READ_EX, ZEKO_FN_REGISTER_CLIENT, ZEKO_FN_CONNECT_TO_NET, ZEKO_FN_REGISTER_MSG,
    ZEKO_FN_REMOVE_CLIENT, ZEKO_FN_MSG2TEXT, ZEKO_FN_SET_HW_PARAM, ZEKO_FN_GET_HW_PARAM,
    ZEKO_FN_SET_NET_PARAM, ZEKO_FN_GET_NET_PARAM, ZEKO_FN_SET_CLIENT_PARAM,
    ZEKO_FN_GET_CLIENT_PARAM, ZEKO_FN_SET_DRIVER_PARAM, ZEKO_FN_GET_DRIVER_PARAM,
    ZEKO_FN_SET_CLIENT_FILTER, ZEKO_FN_REMOVE_ALL_MSGS, ZEKO_FN_VERSION_INFO, ZEKO_FN_SET_PARAM,
    ZEKO_FN_GET_PARAM, ZEKO_FN_GET_HARDWARE_STATUS};

TEST_F(SimRobustnessTest, ShortBuffersAreRefusedWithoutAReply)
{
    uint8_t in[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    for (uint32_t function : kFunctions) {
        uint8_t out[4] = {0xAB, 0xAB, 0xAB, 0xAB};
        DWORD returned = 77;
        // No input at all, and a reply buffer of 3 bytes.
        usb.Request(function, nullptr, 0, out, 4, &returned);
        usb.Request(function, in, sizeof(in), out, 3, &returned);
        EXPECT_FALSE(usb.Request(function, in, 1, out, 3, &returned))
            << "function 0x" << std::hex << function << " answered into 3 bytes";
    }
    ExpectAlive();
}

TEST_F(SimRobustnessTest, BadHandlesCountsAndSizeFieldsAreAnsweredWithErrors)
{
    ZekoReadReply reply{};
    EXPECT_EQ(0x1C00u, usb.Read(0, &reply));
    EXPECT_EQ(0x1C00u, usb.Read(255, &reply));
    EXPECT_EQ(0x1800u, usb.RemoveNet(255));

    // A WriteEx count far beyond the bytes sent, and record sizes that do
    // not fit.
    std::vector<uint8_t> block(4 + 40);
    uint32_t count = 0x7FFFFFFF;
    std::memcpy(block.data(), &count, 4);
    ZekoWriteExReply written{};
    EXPECT_TRUE(usb.Request(ZEKO_FN_WRITE_EX, block.data(), uint32_t(block.size()), &written,
                            sizeof(written)));
    EXPECT_EQ(0x8000u, written.status);
    EXPECT_EQ(0u, written.bytesWritten);
    for (uint16_t size : {0, 5, 28, 300, 0xFFFF}) {
        DriverRecord record{};
        record.size = size;
        record.kind = ZEKO_RECORD_DATA;
        record.client = client;
        record.net = 1;
        uint32_t bytes = 0;
        EXPECT_EQ(0x8000u, usb.WriteEx(&record, 40, &bytes)) << "size field " << size;
    }

    // A ReadEx count far beyond the reply buffer.
    ZekoReadExRequest request{client, {}, 0xFFFFFFFF};
    uint8_t small[8 + 100] = {};
    EXPECT_TRUE(usb.Request(ZEKO_FN_READ_EX, &request, sizeof(request), small, sizeof(small)));

    // Parameter records with size fields of every kind of wrong.
    for (uint16_t size : {0, 4, 11, 12, 13, 269, 0xFFFF}) {
        ParamRecord record{};
        record.size = size;
        record.type = ZEKO_PARAM_FD_TIMING;
        record.kind = ZEKO_OBJECT_NET;
        record.index = 1;
        usb.RecordParam(false, &record, 12);
        usb.RecordParam(true, &record, sizeof(record));
    }
    ZekoValueRecord value{};
    EXPECT_EQ(0x4000u, usb.ValueRecord(false, 3, 99, 1, 16, &value)) << "an unknown object kind";
    EXPECT_FALSE(usb.Request(0x16F, nullptr, 0, nullptr, 0)) << "a function the driver lacks";
    ExpectAlive();
}

TEST_F(SimRobustnessTest, RandomRequestsLeaveTheDriverRunning)
{
    std::mt19937 random(20240101);
    std::vector<uint8_t> in(700), out(700);
    for (int i = 0; i < 3000; i++) {
        uint32_t function = kFunctions[random() % std::size(kFunctions)];
        for (uint8_t &byte : in)
            byte = static_cast<uint8_t>(random() % 4 == 0 ? random() : random() % 3);
        uint32_t inLength = random() % in.size();
        uint32_t outLength = random() % out.size();
        // Keep the handshake and the objects the check needs.
        if (function == ZEKO_FN_REMOVE_CLIENT || function == ZEKO_FN_REMOVE_NET)
            continue;
        usb.Request(function, in.data(), inLength, out.data(), outLength);
    }
    ExpectAlive();
}

}  // namespace
