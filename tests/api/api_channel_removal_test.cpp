// No removal of the library takes away a driver client that it did not
// register itself: a client number that the driver hands out again after
// a removal belongs to its new channel, whatever the process that held it
// before still does. Each process is an application of its own
// (helpers/channel_holder).
#include <windows.h>

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Tarnivella.h"
#include "support/ChannelHolders.h"
#include "support/ChildProcess.h"
#include "support/SimModelControl.h"
#include "support/TempDirectory.h"

namespace {

using RemovalTest = holders::UsbTest;

// Five processes initialise a channel, write a frame and uninitialise all
// their channels in a loop while another probes and three others keep
// removing stale nets, and processes are killed at random moments, inside
// any of that, and started again. Whatever a killed process left behind and
// whatever runs at the same time, an initialisation that answered 0 has its
// client: its first frame is sent.
TEST_F(RemovalTest, UnderRandomKillsNoInitialisationLosesItsClient)
{
    TestEvent stop;
    const std::wstring until = L" until=" + stop.name();
    // Uninitialising all its channels, a process switches identification
    // off before each close, which leaves other processes some time.
    std::vector<std::wstring> scripts(5, L"init=0x55 show=result write=0x55 uninit=0" + until);
    scripts.push_back(L"probe=0x55 features=0x54" + until);
    scripts.insert(scripts.end(), 3, holders::StaleNetRemover(stop));
    const size_t kProcesses = scripts.size();
    std::vector<ChildProcess> processes(kProcesses);
    std::vector<UniqueHandle> outputs(kProcesses);
    std::vector<std::string> printed(kProcesses);
    for (size_t p = 0; p < kProcesses; ++p)
        ASSERT_TRUE(processes[p].Start(holders::kProgram, scripts[p], &outputs[p]));

    // The same kills in every run.
    std::mt19937 random(14);
    constexpr int kKills = 35;
    for (int k = 0; k < kKills; ++k) {
        Sleep(std::uniform_int_distribution<DWORD>(300, 1200)(random));
        const size_t p = std::uniform_int_distribution<size_t>(0, kProcesses - 1)(random);
        processes[p].Terminate();
        printed[p] += ReadToEnd(outputs[p].get());
        ASSERT_TRUE(processes[p].Start(holders::kProgram, scripts[p], &outputs[p]));
    }
    stop.Set();
    size_t written = 0;
    for (size_t p = 0; p < kProcesses; ++p) {
        EXPECT_TRUE(processes[p].Wait());
        printed[p] += ReadToEnd(outputs[p].get());
        // A result line of 0 is followed by its write, unless a kill came
        // between them.
        const std::vector<std::string> lines = OutputLines(printed[p]);
        for (size_t l = 0; l + 1 < lines.size(); ++l) {
            if (lines[l] != "result=0x0")
                continue;
            EXPECT_EQ(lines[l + 1], "write=0x0") << Utf8(scripts[p]);
            ++written;
        }
    }
    EXPECT_GT(written, 0u);
}

}  // namespace
