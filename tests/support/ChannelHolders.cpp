#include "ChannelHolders.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "SimModelControl.h"
#include "Tarnivella.h"

namespace holders {

void UsbTest::SetUp()
{
    SimTest::SetUp();
    sim::SetDrivers(sim::Driver(ZEKO_USB));
    for (uint32_t hw = 1; hw <= 5; ++hw)
        sim::SetHardware(ZEKO_USB, hw, sim::Hardware("USB"));
}

std::wstring Hex(unsigned value)
{
    wchar_t text[16];
    swprintf(text, 16, L"0x%X", value);
    return text;
}

bool StartAttached(ChildProcess &holder, const std::wstring &arguments, UniqueHandle *output)
{
    TestEvent loaded;
    return holder.Start(kProgram, L"ready=" + loaded.name() + L" " + arguments, output) &&
           loaded.WaitWhile(holder);
}

int AttachedClients(uint32_t driver, const std::string &clientName, uint32_t index)
{
    int attached = 0;
    for (uint32_t h = 1; h <= SIM_HANDLE_MAX; ++h) {
        const SimClientState client = sim::ClientState(driver, h);
        if (client.used && std::string(client.name) == clientName && client.nets &&
            client.tag == index)
            ++attached;
    }
    return attached;
}

std::wstring StaleNetRemover(const TestEvent &stop)
{
    return L"init=0x41 until=" + stop.name();
}

std::wstring InitWriteRounds(unsigned channel, size_t rounds, DWORD writeAgainAfterMs)
{
    const std::wstring handle = Hex(channel);
    std::wstring writes = L" write=" + handle;
    if (writeAgainAfterMs != 0)
        writes += L" pause=" + std::to_wstring(writeAgainAfterMs) + L" write=" + handle;
    std::wstring arguments;
    for (size_t r = 0; r < rounds; ++r)
        arguments += L" init=" + handle + L" show=result" + writes + L" uninitwon=" + handle;
    return arguments;
}

void ExpectEveryRoundWritten(const std::string &printed, size_t rounds, size_t writesPerRound)
{
    const std::vector<std::string> results = OutputValues(printed, "result");
    EXPECT_EQ(results, std::vector<std::string>(rounds, "0x0"));
    const size_t won = std::count(results.begin(), results.end(), "0x0");
    EXPECT_EQ(OutputValues(printed, "write"), std::vector<std::string>(writesPerRound * won, "0x0"));
}

InitRace::InitRace(const std::wstring &call, unsigned channel, size_t rounds)
    : call_(call), channel_(channel), rounds_(rounds), go_(rounds), release_(rounds)
{
}

bool InitRace::AddHolder(bool attached)
{
    holders_.emplace_back();
    Holder &holder = holders_.back();
    holder.tried.resize(rounds_);
    holder.done.resize(rounds_);
    const std::wstring channel = Hex(channel_);
    std::wstring arguments;
    for (size_t r = 0; r < rounds_; ++r) {
        arguments += L" go=" + go_[r].name() + L" " + call_ + L"=" + channel +
                     L" show=result ready=" + holder.tried[r].name() + L" release=" +
                     release_[r].name() + L" uninitwon=" + channel + L" ready=" +
                     holder.done[r].name();
    }
    return attached ? StartAttached(holder.process, arguments, &holder.output)
                    : holder.process.Start(kProgram, arguments, &holder.output);
}

bool InitRace::Try(size_t round)
{
    go_[round].Set();
    for (Holder &holder : holders_) {
        if (!holder.tried[round].WaitWhile(holder.process))
            return false;
    }
    return true;
}

bool InitRace::Release(size_t round)
{
    release_[round].Set();
    for (Holder &holder : holders_) {
        if (!holder.done[round].WaitWhile(holder.process))
            return false;
    }
    return true;
}

bool InitRace::Results(std::vector<std::vector<std::string>> &byRound)
{
    byRound.assign(rounds_, {});
    for (Holder &holder : holders_) {
        if (!holder.process.Wait())
            return false;
        const std::vector<std::string> results =
            OutputValues(ReadToEnd(holder.output.get()), "result");
        if (results.size() != rounds_)
            return false;
        for (size_t r = 0; r < rounds_; ++r)
            byRound[r].push_back(results[r]);
    }
    return true;
}

void ExpectOneWinnerPerRound(const std::vector<std::vector<std::string>> &byRound)
{
    for (size_t r = 0; r < byRound.size(); ++r) {
        int winners = 0;
        for (const std::string &result : byRound[r]) {
            if (result == "0x0")
                ++winners;
            else
                EXPECT_EQ(result, "0x4000000") << "round " << r;
        }
        EXPECT_EQ(winners, 1) << "round " << r;
    }
}

}  // namespace holders
