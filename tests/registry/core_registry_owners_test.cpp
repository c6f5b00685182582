// One owner per channel, whether or not the processes have usage records.
// A process has no record when its instance mutex cannot be had (here an
// event holds the name while it attaches); its channels show to others by
// their client tags alone. Of overlapping initialisations of one channel
// exactly one succeeds, no removal of stale nets takes away what an
// initialisation is attaching, and no uninitialisation hands its client's
// number to another channel before its close removed it.
//
// The test process itself is no instance of the library (it links the
// library's objects but never attaches), so that the name of the instance
// mutex is free for an object of another kind.
#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ChannelHolders.h"
#include "ChildProcess.h"
#include "RegistryBlocks.h"
#include "SimClient.h"
#include "SimModelControl.h"
#include "Wait.h"
#include "driverclient/ZekoWire.h"

namespace {

using holders::Hex;

// An event that holds the name of the instance mutex: a process that
// attaches the library while it lives gets no record. It can be made only
// while no instance holds the mutex, so processes without record start
// before those with one.
class RecordDenial {
public:
    RecordDenial() : squatter_(CreateEventW(nullptr, TRUE, FALSE, L"Global\\HRX_TARNI_Mutex")) {}
    bool ok() const { return squatter_.valid(); }

private:
    UniqueHandle squatter_;
};

// Starts a holder, without record unless `recorded`; false when it cannot
// be started or ended before its library was attached.
bool StartHolder(ChildProcess &holder, bool recorded, const std::wstring &arguments,
                 UniqueHandle *output = nullptr)
{
    if (recorded)
        return holder.Start(holders::kProgram, arguments, output);
    RecordDenial denial;
    return denial.ok() && holders::StartAttached(holder, arguments, output);
}

const char *Kind(bool recorded) { return recorded ? "with record" : "without record"; }

class OwnersTest : public holders::UsbTest {
protected:
    void SetUp() override
    {
        UsbTest::SetUp();
        ASSERT_TRUE(registry::ExistingBlocks().empty()) << "a block of an earlier run is alive";
    }
};

// Processes without record, and one without beside one with, initialise
// one free channel at the same moment, round after round: each round
// exactly one gets it (0), the other is refused (0x4000000), and the
// winner's client is attached and tagged.
TEST_F(OwnersTest, OfOverlappingInitialisationsOfOneChannelExactlyOneSucceeds)
{
    struct Case {
        size_t withoutRecord;
        size_t withRecord;
    };
    const Case cases[] = {{2, 0}, {1, 1}};
    constexpr size_t kRounds = 5;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.withoutRecord << " without record, " << c.withRecord
                                        << " with record");
        holders::InitRace race(L"init", 0x55, kRounds);
        for (size_t p = 0; p < c.withoutRecord; ++p) {
            RecordDenial denial;
            ASSERT_TRUE(denial.ok());
            ASSERT_TRUE(race.AddHolder(true));
        }
        ASSERT_TRUE(registry::ExistingBlocks().empty());
        for (size_t p = 0; p < c.withRecord; ++p)
            ASSERT_TRUE(race.AddHolder());
        for (size_t r = 0; r < kRounds; ++r) {
            ASSERT_TRUE(race.Try(r));
            EXPECT_EQ(holders::AttachedClients(ZEKO_USB, "Quillmore_USB_12_Cl_", 5), 1)
                << "round " << r;
            ASSERT_TRUE(race.Release(r));
        }
        std::vector<std::vector<std::string>> results;
        ASSERT_TRUE(race.Results(results));
        holders::ExpectOneWinnerPerRound(results);
    }
}

// A process without record initialises a free channel, writes a frame at
// once and once more a little later, and uninitialises it, round after
// round, while two others keep removing stale nets (they initialise a
// channel whose driver is missing). Its channel shows only by the client
// tag, and the removals leave it alone all the same, also before the tag
// is written: every initialisation succeeds and keeps its client, for a
// channel with in-use markers and one without.
TEST_F(OwnersTest, AStaleNetRemovalLeavesAnAttachmentWithoutRecordAlone)
{
    constexpr size_t kRounds = 6;
    for (TARNI_HANDLE channelHandle : {0x55u, static_cast<unsigned>(ZEKO_USBBUS1)}) {
        SCOPED_TRACE(testing::Message() << std::hex << channelHandle);
        TestEvent start, stop;
        ChildProcess attacher;
        UniqueHandle output;
        ASSERT_TRUE(StartHolder(attacher, false,
                                L"go=" + start.name() +
                                    holders::InitWriteRounds(channelHandle, kRounds, 300),
                                &output));
        ChildProcess removers[2];
        for (ChildProcess &remover : removers)
            ASSERT_TRUE(remover.Start(holders::kProgram, holders::StaleNetRemover(stop)));
        start.Set();
        const std::string printed = ReadToEnd(output.get());
        attacher.Wait();
        stop.Set();
        for (ChildProcess &remover : removers)
            EXPECT_TRUE(remover.Wait());
        holders::ExpectEveryRoundWritten(printed, kRounds, 2);
    }
}

// A process uninitialises all its channels (CAN_Uninitialize(0), which
// also switches their identification off before each close) while another
// process initialises a channel of the same type. The newcomer's removal of
// stale nets must not take the closing channel's client, or the driver
// gives that client's number to the new channel, and the close then
// removes the new channel's client. The new channel keeps its client, in
// every round.
TEST_F(OwnersTest, AnUninitialisationKeepsItsClientNumberUntilItsClose)
{
    struct Case {
        bool closerRecorded;
        TARNI_HANDLE closing;
        const char *closingClient;
        TARNI_HANDLE opening;
        const char *openingClient;
    };
    const Case cases[] = {
        {true, 0x55, "Quillmore_USB_12_Cl_", 0x54, "Quillmore_USB_13_Cl_"},
        {true, ZEKO_USBBUS1, "Quillmore_USB_16_Cl_", ZEKO_USBBUS2, "Quillmore_USB_15_Cl_"},
        {false, 0x55, "Quillmore_USB_12_Cl_", 0x54, "Quillmore_USB_13_Cl_"},
    };
    constexpr size_t kRounds = 3;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.closing << " closing "
                                        << Kind(c.closerRecorded) << ", " << c.opening
                                        << " opening");
        std::vector<TestEvent> go(kRounds), held(kRounds), release(kRounds), freed(kRounds),
            open(kRounds), tried(kRounds), write(kRounds), done(kRounds);
        std::wstring closing, opening;
        for (size_t r = 0; r < kRounds; ++r) {
            closing += L" go=" + go[r].name() + L" init=" + Hex(c.closing) + L" ready=" +
                       held[r].name() + L" release=" + release[r].name() + L" uninit=0 ready=" +
                       freed[r].name();
            opening += L" go=" + open[r].name() + L" init=" + Hex(c.opening) +
                       L" show=result ready=" + tried[r].name() + L" release=" + write[r].name() +
                       L" write=" + Hex(c.opening) + L" uninitwon=" + Hex(c.opening) +
                       L" ready=" + done[r].name();
        }
        ChildProcess closer, opener;
        UniqueHandle output;
        ASSERT_TRUE(StartHolder(closer, c.closerRecorded, closing));
        ASSERT_TRUE(StartHolder(opener, true, opening, &output));

        for (size_t r = 0; r < kRounds; ++r) {
            SCOPED_TRACE(testing::Message() << "round " << r);
            go[r].Set();
            ASSERT_TRUE(held[r].WaitWhile(closer));
            const uint8_t client = sim::ClientNamed(ZEKO_USB, c.closingClient);
            ASSERT_NE(client, 0);
            release[r].Set();
            // The uninitialisation has begun once the tag is cleared.
            ASSERT_TRUE(WaitUntil([&] { return sim::ClientState(ZEKO_USB, client).tag == 0; },
                                  5000, 1));
            open[r].Set();
            ASSERT_TRUE(tried[r].WaitWhile(opener));
            ASSERT_TRUE(freed[r].WaitWhile(closer));
            EXPECT_EQ(holders::AttachedClients(ZEKO_USB, c.openingClient, c.opening & 0xFu), 1);
            write[r].Set();
            ASSERT_TRUE(done[r].WaitWhile(opener));
        }
        EXPECT_EQ(closer.Wait(), 0u);
        ASSERT_TRUE(opener.Wait());
        const std::string printed = ReadToEnd(output.get());
        EXPECT_EQ(OutputValues(printed, "result"), std::vector<std::string>(kRounds, "0x0"));
        EXPECT_EQ(OutputValues(printed, "write"), std::vector<std::string>(kRounds, "0x0"));
    }
}

}  // namespace
