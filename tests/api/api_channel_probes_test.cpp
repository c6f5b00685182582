// Probes of other processes leave an initialisation alone: reading
// ZEKO_CHANNEL_CONDITION or ZEKO_CHANNEL_FEATURES of a channel attaches a
// temporary client (with the in-use markers of channels 1 and 2) and may
// register a net of the channel's name, and none of it may make a free
// channel's initialisation fail or take away what it attaches. Each process
// is an application of its own (helpers/channel_holder).
#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Tarnivella.h"
#include "support/ChannelHolders.h"
#include "support/ChildProcess.h"
#include "support/SimModelControl.h"

namespace {

const wchar_t *const kHolder = holders::kProgram;

// CAN FD hardware, so that a features probe finds the channel's hardware
// capable and a probe may register a CAN FD net.
class ProbesTest : public holders::UsbTest {
protected:
    void SetUp() override
    {
        UsbTest::SetUp();
        for (uint32_t hw = 1; hw <= 5; ++hw)
            sim::SetHardware(ZEKO_USB, hw, sim::FdHardware("USB"));
    }
};

// One process initialises a free channel, writes a frame and uninitialises
// it, round after round, while others read the channel's condition or
// features in a loop (and, in one case, two more keep removing stale nets).
// Every initialisation succeeds and its channel can write.
TEST_F(ProbesTest, AFreeChannelInitialisesWhateverOthersProbe)
{
    struct Case {
        const char *what;
        TARNI_HANDLE channel;
        std::vector<const wchar_t *> probes;  // one process each
        size_t removers;
    };
    const Case cases[] = {
        {"channel 1, condition", ZEKO_USBBUS1,
         {L"probe", L"probe", L"probe", L"probe", L"probe", L"probe"}, 0},
        {"channel 5, condition and features, with removers", 0x55,
         {L"probe", L"features", L"probe", L"features"}, 2},
    };
    constexpr size_t kRounds = 8;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring channel = holders::Hex(c.channel);
        TestEvent stop;
        std::vector<ChildProcess> others(c.probes.size() + c.removers);
        for (size_t p = 0; p < c.probes.size(); ++p) {
            ASSERT_TRUE(others[p].Start(kHolder, std::wstring(c.probes[p]) + L"=" + channel +
                                                     L" until=" + stop.name()));
        }
        for (size_t r = c.probes.size(); r < others.size(); ++r)
            ASSERT_TRUE(others[r].Start(kHolder, holders::StaleNetRemover(stop)));

        ChildProcess initialiser;
        UniqueHandle output;
        ASSERT_TRUE(
            initialiser.Start(kHolder, holders::InitWriteRounds(c.channel, kRounds), &output));
        const std::string printed = ReadToEnd(output.get());
        initialiser.Wait();
        stop.Set();
        for (ChildProcess &other : others)
            EXPECT_TRUE(other.Wait());
        holders::ExpectEveryRoundWritten(printed, kRounds, 1);
    }
}

}  // namespace
