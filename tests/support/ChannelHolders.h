// ChannelHolders.h - the tests' side of helpers/channel_holder, another
// application of the library: its numbers as arguments, the channels it
// attaches as the simulated driver shows them, and holders that initialise
// one channel at the same moment, round after round.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "SimClient.h"

namespace holders {

constexpr wchar_t kProgram[] = L"channel_holder.exe";

// A test of holders on USB channels 1 to 5: the simulated driver has the
// USB driver alone, with five classic hardware.
class UsbTest : public SimTest {
protected:
    void SetUp() override;
};

// A number as the holder reads it: "0x55".
std::wstring Hex(unsigned value);

// Starts a holder with `arguments` and returns once its library is
// attached; false when it cannot be started or ends before.
bool StartAttached(ChildProcess &holder, const std::wstring &arguments,
                   UniqueHandle *output = nullptr);

// The clients of the driver with that name that are connected to a net and
// carry the tag of channel index `index`: a channel as its initialisation
// attached it.
int AttachedClients(uint32_t driver, const std::string &clientName, uint32_t index);

// The arguments of a holder that removes stale nets again and again until
// `stop` is set: it initialises a PCI channel, and the tests give PCI no
// driver, so each initialisation ends at the device, after its removal.
std::wstring StaleNetRemover(const TestEvent &stop);

// The arguments of `rounds` rounds of: initialise `channel`, print the
// result, write a frame (and, with `writeAgainAfterMs`, once more after that
// pause) and uninitialise it when the initialisation succeeded.
std::wstring InitWriteRounds(unsigned channel, size_t rounds, DWORD writeAgainAfterMs = 0);
// What a holder of such rounds printed: every initialisation succeeded and
// every frame of its channel was written.
void ExpectEveryRoundWritten(const std::string &printed, size_t rounds, size_t writesPerRound);

// Holders that all make `call` ("init" or "initfd") on one channel at the
// same moment, once per round: in each round every holder tries and prints
// its result, the test looks at the channel, and the holders that got it
// uninitialise it before the next round. The holders live through all
// rounds, so that every round after the first starts from libraries that
// have their devices open.
class InitRace {
public:
    InitRace(const std::wstring &call, unsigned channel, size_t rounds);

    // Starts one more holder; false when it cannot be started. With
    // `attached`, returns once its library is attached (StartAttached).
    bool AddHolder(bool attached = false);
    // Lets every holder try round r; false when one ended before it tried.
    bool Try(size_t round);
    // Lets the winners of round r uninitialise; false when one ended first.
    bool Release(size_t round);
    // Once every round has been released: the holders' results by round and
    // holder ("0x0", "0x4000000", ...); false when a holder did not end or
    // did not print a result for every round.
    bool Results(std::vector<std::vector<std::string>> &byRound);

private:
    struct Holder {
        ChildProcess process;
        UniqueHandle output;
        std::vector<TestEvent> tried, done;
    };

    std::wstring call_;
    unsigned channel_;
    size_t rounds_;
    std::vector<TestEvent> go_, release_;
    std::vector<Holder> holders_;
};

// Every round of a race: exactly one holder got the channel (0) and every
// other was refused with 0x4000000.
void ExpectOneWinnerPerRound(const std::vector<std::vector<std::string>> &byRound);

}  // namespace holders
