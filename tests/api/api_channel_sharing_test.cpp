// Channels shared by the processes of one machine, each process an
// application of its own (helpers/channel_holder): a channel that another
// process holds is refused, the leftovers of a dead process are cleared,
// a dead process's record goes with it, instance blocks that may not be
// opened are taken, driver parameter 96 is restored by the last user, and
// of processes that initialise one channel at the same moment exactly one
// gets it.
#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Tarnivella.h"
#include "support/ApiChannels.h"
#include "support/ChannelHolders.h"
#include "support/ChildProcess.h"
#include "support/RawDriver.h"
#include "support/TempDirectory.h"
#include "support/Wait.h"

using apitest::ClientNamed;
using apitest::NetNamed;

namespace {

constexpr TARNI_WORD k500k = ZEKO_BAUD_500K;
using holders::Hex;
const wchar_t *const kHolder = holders::kProgram;

// The USB clients of that name that are connected to a net and carry the
// channel's tag: the channel as its holder attached it.
int AttachedChannels(const char *clientName, TARNI_HANDLE channel)
{
    return holders::AttachedClients(ZEKO_USB, clientName, channel & 0xFu);
}

class SharingTest : public holders::UsbTest {
protected:
    void TearDown() override { CAN_Uninitialize(ZEKO_NONEBUS); }

    // A holder that initialises `channel` and waits for `release`.
    static void StartHolder(ChildProcess &holder, TARNI_HANDLE channel, const TestEvent &ready,
                            const TestEvent &release)
    {
        ASSERT_TRUE(holder.Start(kHolder, L"init=" + Hex(channel) + L" ready=" + ready.name() +
                                              L" release=" + release.name()));
        ASSERT_TRUE(ready.WaitWhile(holder));
    }
};

// Channel 1 has in-use markers besides the usage record and the client
// tag; channel 5 has only the record and the tag.
TEST_F(SharingTest, AChannelOfAnotherProcessIsRefused)
{
    for (TARNI_HANDLE channel : {ZEKO_USBBUS1, 0x55u}) {
        SCOPED_TRACE(testing::Message() << std::hex << channel);
        const std::string client = channel == ZEKO_USBBUS1 ? "Quillmore_USB_16_Cl_"
                                                           : "Quillmore_USB_12_Cl_";
        ChildProcess holder;
        TestEvent ready, release;
        StartHolder(holder, channel, ready, release);
        const uint8_t held = ClientNamed(ZEKO_USB, client);
        ASSERT_NE(held, 0);

        EXPECT_EQ(CAN_Initialize(channel, k500k, 0, 0, 0), ZEKO_ERROR_NOT_INITIALIZED);
        EXPECT_EQ(CAN_InitializeFD(channel, "f_clock_mhz=80,nom_brp=2,nom_tseg1=63,nom_tseg2=16,"
                                            "nom_sjw=16"),
                  ZEKO_ERROR_NOT_INITIALIZED);
        EXPECT_EQ(CAN_Uninitialize(channel), ZEKO_ERROR_NOT_INITIALIZED);
        EXPECT_EQ(CAN_GetStatus(channel), ZEKO_ERROR_NOT_INITIALIZED);
        // The other process's channel is as it was.
        EXPECT_EQ(ClientNamed(ZEKO_USB, client), held);
        EXPECT_EQ(sim::ClientState(ZEKO_USB, held).tag, channel & 0xFu);

        release.Set();
        EXPECT_EQ(holder.Wait(), 0u);
        EXPECT_EQ(CAN_Initialize(channel, k500k, 0, 0, 0), 0u);
        EXPECT_EQ(CAN_Uninitialize(channel), 0u);
    }
}

// A process that dies without its detach leaves its net in the driver (the
// driver removes the dead process's clients). The next initialisation of
// any channel of that type clears the net away.
TEST_F(SharingTest, AStaleNetOfADeadProcessIsRemovedAtTheNextInitialisation)
{
    ChildProcess holder;
    ASSERT_TRUE(holder.Start(kHolder, L"init=0x55 end=terminate"));
    EXPECT_EQ(holder.Wait(), 0u);
    // The driver learns of the dead process's handle a little later.
    ASSERT_TRUE(
        WaitUntil([] { return ClientNamed(ZEKO_USB, "Quillmore_USB_12_Cl_") == 0; }, 5000));
    const uint8_t stale = NetNamed(ZEKO_USB, "Quillmore_USB_12");
    ASSERT_NE(stale, 0);
    EXPECT_EQ(sim::NetState(ZEKO_USB, stale).clients, 0u);

    ASSERT_EQ(CAN_Initialize(ZEKO_USBBUS1, k500k, 0, 0, 0), 0u);
    EXPECT_EQ(NetNamed(ZEKO_USB, "Quillmore_USB_12"), 0);
    EXPECT_NE(NetNamed(ZEKO_USB, "Quillmore_USB_16"), 0);
}

// A client that the driver keeps after its process died carries its tag on:
// the channel stays in use, and the type's stale nets stay too, until
// somebody removes the client.
TEST_F(SharingTest, AClientTagKeepsTheChannelInUse)
{
    sim::SetCloseRemovesClients(false);
    ChildProcess holder;
    ASSERT_TRUE(holder.Start(kHolder, L"init=0x55 end=terminate"));
    EXPECT_EQ(holder.Wait(), 0u);
    const uint8_t left = ClientNamed(ZEKO_USB, "Quillmore_USB_12_Cl_");
    ASSERT_NE(left, 0);

    EXPECT_EQ(CAN_Initialize(0x55, k500k, 0, 0, 0), ZEKO_ERROR_NOT_INITIALIZED);
    ASSERT_EQ(CAN_Initialize(ZEKO_USBBUS1, k500k, 0, 0, 0), 0u);
    EXPECT_NE(NetNamed(ZEKO_USB, "Quillmore_USB_12"), 0);
    ASSERT_EQ(CAN_Uninitialize(ZEKO_USBBUS1), 0u);

    RawDriver usb(ZEKO_USB);
    ASSERT_EQ(usb.RemoveClient(left), 0u);
    EXPECT_EQ(CAN_Initialize(0x55, k500k, 0, 0, 0), 0u);
    const uint8_t client = ClientNamed(ZEKO_USB, "Quillmore_USB_12_Cl_");
    ASSERT_NE(client, 0);
    EXPECT_EQ(sim::ClientState(ZEKO_USB, client).nets,
              1ull << NetNamed(ZEKO_USB, "Quillmore_USB_12"));
}

// A process that ends removes the stale nets of device types that nobody
// uses, as an initialisation does first. A channel that another process
// attaches meanwhile keeps its net and client: the removal sees its
// reservation or runs before it. Where the removal would fall depends on
// the machine's speed, so the process ends at several points of an
// initialisation of the measured length.
TEST_F(SharingTest, AnInitialisationSurvivesTheEndOfAnotherProcess)
{
    constexpr size_t kRounds = 8;
    std::vector<TestEvent> go(kRounds), tried(kRounds), release(kRounds), done(kRounds);
    std::wstring arguments;
    for (size_t r = 0; r < kRounds; ++r) {
        arguments += L" go=" + go[r].name() + L" init=0x55 show=result ready=" + tried[r].name() +
                     L" release=" + release[r].name() + L" uninitwon=0x55 ready=" + done[r].name();
    }
    ChildProcess holder;
    UniqueHandle output;
    ASSERT_TRUE(holder.Start(kHolder, arguments, &output));

    DWORD length = 0;  // of an initialisation alone, measured in the first round
    for (size_t r = 0; r < kRounds; ++r) {
        SCOPED_TRACE(testing::Message() << "round " << r);
        ChildProcess ending;
        TestEvent loaded, end;
        if (r > 0) {
            ASSERT_TRUE(ending.Start(kHolder, L"ready=" + loaded.name() + L" go=" + end.name()));
            ASSERT_TRUE(loaded.WaitWhile(ending));
        }
        const DWORD start = GetTickCount();
        go[r].Set();
        if (r > 0) {
            Sleep(length * static_cast<DWORD>(r) / kRounds);
            end.Set();
        }
        ASSERT_TRUE(tried[r].WaitWhile(holder));
        if (r == 0)
            length = GetTickCount() - start;
        else
            EXPECT_EQ(ending.Wait(), 0u);
        EXPECT_EQ(AttachedChannels("Quillmore_USB_12_Cl_", 0x55), 1);
        release[r].Set();
        ASSERT_TRUE(done[r].WaitWhile(holder));
    }
    ASSERT_TRUE(holder.Wait());
    EXPECT_EQ(OutputValues(ReadToEnd(output.get()), "result"),
              std::vector<std::string>(kRounds, "0x0"));
}

// A record dies with its process, also when the process started a child
// with handle inheritance that lives on: a holder that is killed, and one
// that exits with the channel initialised, leave the channel free while
// their children still run.
TEST_F(SharingTest, ARecordDiesWithItsProcessThoughAChildInheritedHandles)
{
    for (const wchar_t *ending : {L" end=terminate", L""}) {
        SCOPED_TRACE(Utf8(ending));
        TestEvent childRelease;
        ChildProcess holder, child;
        UniqueHandle output;
        ASSERT_TRUE(holder.Start(kHolder, L"init=0x55 child=" + childRelease.name() + ending,
                                 &output));
        const std::vector<std::string> id = OutputValues(ReadLine(output.get()), "child");
        ASSERT_EQ(id.size(), 1u);
        ASSERT_TRUE(child.Adopt(std::stoul(id[0])));
        EXPECT_EQ(holder.Wait(), 0u);
        // The driver learns of the dead process's handle a little later.
        ASSERT_TRUE(
            WaitUntil([] { return ClientNamed(ZEKO_USB, "Quillmore_USB_12_Cl_") == 0; }, 5000));

        EXPECT_EQ(WaitForSingleObject(child.handle(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
        EXPECT_EQ(CAN_Initialize(0x55, k500k, 0, 0, 0), 0u);
        EXPECT_EQ(CAN_Uninitialize(0x55), 0u);
        childRelease.Set();
        EXPECT_EQ(child.Wait(), 0u);
    }
}

// Instance blocks that exist but that nobody may open are other instances'
// all the same: a process takes the next free number and keeps its record
// there, so its channel is its own; with no number left it is ended at
// attach as the sixtieth instance is.
TEST_F(SharingTest, InstanceBlocksThatMayNotBeOpenedAreTaken)
{
    ASSERT_EQ(registry::ExistingBlocks(), std::vector<int>{1}) << "this process is instance 1";
    std::vector<UniqueHandle> denied;
    for (int n = 2; n <= 5; ++n)
        denied.push_back(registry::CreateDeniedBlock(registry::BlockName(n)));

    ChildProcess holder;
    TestEvent ready, release;
    StartHolder(holder, 0x53, ready, release);
    EXPECT_EQ(registry::ExistingBlocks(), (std::vector<int>{1, 6}));
    EXPECT_TRUE(apitest::Marked(ZEKO_USB, 3));
    ChildProcess second;
    ASSERT_TRUE(second.Start(kHolder, L"init=0x53"));
    EXPECT_EQ(second.Wait(), ZEKO_ERROR_NOT_INITIALIZED);
    release.Set();
    EXPECT_EQ(holder.Wait(), 0u);

    for (int n = 6; n <= 59; ++n)
        denied.push_back(registry::CreateDeniedBlock(registry::BlockName(n)));
    // FatalAppExitW inside DllMain ends the process with exit code 1.
    ChildProcess last;
    ASSERT_TRUE(last.Start(kHolder, L"init=0x53"));
    EXPECT_EQ(last.Wait(), 1u);
}

// Detach gives driver parameter 96 back to the device type once no process
// uses it; a process that ends with its channels open still marks them at
// that moment, and LAN is never restored.
TEST_F(SharingTest, DriverParameter96IsRestoredByTheLastUser)
{
    struct Case {
        const char *what;
        uint32_t type;
        TARNI_HANDLE channel;
        const wchar_t *ending;
        uint32_t after;
    };
    const Case cases[] = {
        {"USB uninitialised", ZEKO_USB, ZEKO_USBBUS1, L" uninit=0", 1},
        {"USB left open", ZEKO_USB, ZEKO_USBBUS1, L"", 0},
        {"LAN uninitialised", ZEKO_LAN, ZEKO_LANBUS1, L" uninit=0", 0},
    };
    for (const Case &c : cases) {
        sim::Reset();
        sim::SetDrivers(sim::Driver(c.type));
        sim::SetHardware(c.type, 1, sim::Hardware("first"));
        ChildProcess holder;
        ASSERT_TRUE(holder.Start(kHolder, L"init=" + Hex(c.channel) + c.ending)) << c.what;
        EXPECT_EQ(holder.Wait(), 0u) << c.what;
        EXPECT_EQ(sim::DriverConfig(c.type).param96, c.after) << c.what;
    }
}

// The availability test and the mark have the attachment between them.
// Of processes that initialise one free channel at the same moment exactly
// one gets it and every other is refused, with either call, in every round;
// the winner's client stays attached and tagged through the others' removal
// of stale nets, and once it uninitialises, the next round finds the
// channel free.
TEST_F(SharingTest, ProcessesInitialisingOneChannelAtOnce)
{
    for (uint32_t hw = 1; hw <= 5; ++hw)
        sim::SetHardware(ZEKO_USB, hw, sim::FdHardware("USB"));
    struct Case {
        size_t processes;
        const wchar_t *call;
        TARNI_HANDLE channel;
        const char *client;
        size_t rounds;
    };
    const Case cases[] = {
        {2, L"init", 0x55, "Quillmore_USB_12_Cl_", 5},
        {2, L"initfd", 0x55, "Quillmore_USB_12_Cl_", 5},
        {5, L"init", 0x55, "Quillmore_USB_12_Cl_", 3},
        {5, L"initfd", ZEKO_USBBUS1, "Quillmore_USB_16_Cl_", 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.processes << " processes, " << Utf8(c.call) << " "
                                        << std::hex << c.channel);
        holders::InitRace race(c.call, c.channel, c.rounds);
        for (size_t p = 0; p < c.processes; ++p)
            ASSERT_TRUE(race.AddHolder());
        for (size_t r = 0; r < c.rounds; ++r) {
            ASSERT_TRUE(race.Try(r));
            EXPECT_EQ(AttachedChannels(c.client, c.channel), 1) << "round " << r;
            ASSERT_TRUE(race.Release(r));
        }
        std::vector<std::vector<std::string>> results;
        ASSERT_TRUE(race.Results(results));
        holders::ExpectOneWinnerPerRound(results);
    }
}

}  // namespace
