// A process that cannot have the instance mutex runs without a usage
// record. The client tags of its channels show them to every other
// process: another initialisation of such a channel is refused and leaves
// the holder's net and client as they were, whatever the channel's index.
//
// The test process itself is no instance of the library (it links the
// library's objects but never attaches), so that the name of the instance
// mutex is free for an object of another kind before the holder starts.
#include <windows.h>

#include <string>

#include <gtest/gtest.h>

#include "ChildProcess.h"
#include "RegistryBlocks.h"
#include "SimClient.h"
#include "SimModelControl.h"
#include "driverclient/ZekoWire.h"

namespace {

const wchar_t kHolder[] = L"channel_holder.exe";

class WithoutRecord : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        ASSERT_TRUE(registry::ExistingBlocks().empty()) << "a block of an earlier run is alive";
    }
};

TEST_F(WithoutRecord, ItsChannelsAreInUseForEveryOtherProcess)
{
    struct Case {
        unsigned channel;
        const char *net;
        const char *client;
    };
    // Channel 1 has in-use markers besides; channel 5 has the tag alone.
    const Case cases[] = {
        {0x51, "Quillmore_USB_16", "Quillmore_USB_16_Cl_"},
        {0x55, "Quillmore_USB_12", "Quillmore_USB_12_Cl_"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.client);
        sim::Reset();
        sim::SetDrivers(sim::Driver(ZEKO_USB));
        for (uint32_t hw = 1; hw <= 5; ++hw)
            sim::SetHardware(ZEKO_USB, hw, sim::Hardware("USB"));
        const std::wstring channel = std::to_wstring(c.channel);
        TestEvent ready, release, uninitialised, end;
        ChildProcess holder;
        {
            UniqueHandle squatter(CreateEventW(nullptr, TRUE, FALSE, L"Global\\HRX_TARNI_Mutex"));
            ASSERT_TRUE(squatter.valid());
            ASSERT_TRUE(holder.Start(kHolder, L"init=" + channel + L" ready=" + ready.name() +
                                                  L" release=" + release.name() + L" uninit=" +
                                                  channel + L" ready=" + uninitialised.name() +
                                                  L" release=" + end.name()));
            ASSERT_TRUE(ready.WaitWhile(holder));
        }
        EXPECT_TRUE(registry::ExistingBlocks().empty()) << "the holder has no record";
        const uint8_t net = sim::NetNamed(ZEKO_USB, c.net);
        const uint8_t client = sim::ClientNamed(ZEKO_USB, c.client);
        ASSERT_NE(net, 0);
        ASSERT_NE(client, 0);
        EXPECT_EQ(sim::ClientState(ZEKO_USB, client).tag, c.channel & 0xFu);

        // Another process, which has its record.
        ChildProcess other;
        ASSERT_TRUE(other.Start(kHolder, L"init=" + channel));
        EXPECT_EQ(other.Wait(), ZEKO_ERROR_NOT_INITIALIZED);
        EXPECT_EQ(sim::NetNamed(ZEKO_USB, c.net), net);
        EXPECT_EQ(sim::ClientNamed(ZEKO_USB, c.client), client);
        EXPECT_EQ(sim::ClientState(ZEKO_USB, client).nets, 1ull << net);

        // Uninitialising clears the tag; the driver is made to keep the
        // client so that the tag can be seen.
        sim::ScriptStatus(ZEKO_USB, ZEKO_FN_REMOVE_CLIENT, 0x1C00);
        release.Set();
        ASSERT_TRUE(uninitialised.WaitWhile(holder));
        EXPECT_EQ(sim::ClientState(ZEKO_USB, client).tag, 0u);
        end.Set();
        EXPECT_EQ(holder.Wait(), 0u);
    }
}

}  // namespace
