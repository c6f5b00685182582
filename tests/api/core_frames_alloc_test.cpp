// The frame paths allocate nothing per frame: classic and CAN FD writes and
// reads, consumed echoes, empty queues, the record conversions and a closed
// log's message lines, counted by the program's own operator new.
#include <windows.h>

#include <string>

#include <gtest/gtest.h>

#include "api/ApiState.h"
#include "channel/CanChannel.h"
#include "api/ChannelInitialization.h"
#include "driverclient/DriverRecordConversion.h"
#include "driverclient/DriverClient.h"
#include "logtrace/MessageText.h"
#include "support/CountedAllocations.h"
#include "support/SimModelControl.h"

namespace {

// Sends frames between two pairs of simulated USB channels, classic from 0x501 to 0x502 and CAN FD
// from 0x503 to 0x504, and counts the allocations made meanwhile. One lambda does the traffic of a
// whole round and leaves the queues it reads empty, so it can be repeated. It runs once uncounted,
// then 50 times under the counter. The bit rate string gives 80 MHz / 2 / (1 + 63 + 16) = 500
// kbit/s nominal and 80 MHz / 2 / (1 + 15 + 4) = 2 Mbit/s for the data phase.
const std::wstring kFdBitrate =
    L"f_clock_mhz=80,nom_brp=2,nom_tseg1=63,nom_tseg2=16,nom_sjw=16,"
    L"data_brp=2,data_tseg1=15,data_tseg2=4,data_sjw=4";

class FramesAllocTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        // A function's static is initialised once, so the library is attached by the first SetUp
        // and later ones only see its result.
        static const bool attached = InitApiState();
        ASSERT_TRUE(attached);
        sim::SetDrivers(sim::Driver(ZEKO_USB));
        for (uint32_t hw = 1; hw <= 4; ++hw)
            sim::SetHardware(ZEKO_USB, hw, sim::FdHardware("USB", hw <= 2 ? 1 : 2));
        ASSERT_EQ(InitializeChannel(0x501, ZEKO_BAUD_500K, 0, 0, 0), 0u);
        ASSERT_EQ(InitializeChannel(0x502, ZEKO_BAUD_500K, 0, 0, 0), 0u);
        ASSERT_EQ(InitializeChannelFD(0x503, &kFdBitrate), 0u);
        ASSERT_EQ(InitializeChannelFD(0x504, &kFdBitrate), 0u);
    }
    void TearDown() override { UninitializeChannel(0); }
};

TEST_F(FramesAllocTest, ReadingAndWritingAllocateNothing)
{
    CanChannel &a = *g_api.FindChannel(0x501);
    CanChannel &b = *g_api.FindChannel(0x502);
    CanChannel &fdA = *g_api.FindChannel(0x503);
    CanChannel &fdB = *g_api.FindChannel(0x504);
    // The writers' echoes come back and are consumed by their reads.
    ASSERT_EQ(ZEKO_SetClientParam(ZEKO_USB, a.clientHandle(), 28, 1), 0u);
    ASSERT_EQ(ZEKO_SetClientParam(ZEKO_USB, fdA.clientHandle(), 28, 1), 0u);
    ASSERT_FALSE(g_api.log.IsOpen());

    auto round = [&] {
        ResultCode status = 0;
        CanMessage message{};
        message.ID = 0x123;
        message.LEN = 8;
        a.Write(message, &status);
        EXPECT_EQ(status, 0u);
        CanTimestamp time{};
        b.Read(message, time, &status);
        EXPECT_EQ(status, 0u);
        g_api.LogChannelMessage(ZEKO_LOGFLAG_CHANNEL_IN, 0x502, L" IN",
                                [&] { return MessageToText(ZEKO_USB, &message); });
        // Shows that one write arrives as exactly one frame, and that no frame is left over for
        // the next round.
        b.Read(message, time, &status);
        EXPECT_EQ(status, ZEKO_ERROR_QRCVEMPTY);
        a.Read(message, time, &status);  // the echo, consumed
        EXPECT_EQ(status, ZEKO_ERROR_QRCVEMPTY);

        CanMessageFD fd{};
        fd.ID = 0x456;
        fd.MSGTYPE = ZEKO_MSGTYPE_FD | ZEKO_MSGTYPE_BRS;
        // In CAN FD a DLC of 15 stands for 64 data bytes, so the conversions and the text handle
        // the longest payload.
        fd.DLC = 15;
        DriverRecord record;
        BuildDriverRecord(fd, record);
        fdA.WriteFD(record, &status);
        EXPECT_EQ(status, 0u);
        DriverRecord received{};
        fdB.ReadFD(received, &status);
        EXPECT_EQ(status, 0u);
        BuildMessageFD(received, fd);
        g_api.LogChannelMessage(ZEKO_LOGFLAG_CHANNEL_IN, 0x504, L" IN",
                                [&] { return MessageFDToText(&fd); });
        fdA.ReadFD(received, &status);
        EXPECT_EQ(status, ZEKO_ERROR_QRCVEMPTY);
    };
    round();  // the first extended request makes the driver client's buffer
    // The checks inside the lambda are counted as well. Passing ones must cost nothing, while a
    // failing one builds its message and can raise this count too, so look at the first failure
    // reported.
    EXPECT_EQ(AllocationsOf([&] {
                  for (int i = 0; i < 50; ++i)
                      round();
              }),
              0);
}

}  // namespace
