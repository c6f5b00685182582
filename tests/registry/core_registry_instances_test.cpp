// Instance numbers across real processes: claimed lowest first, reused
// after a process ends, never shared by processes that start at once, a
// sixtieth process ended at attach, and a fifty-ninth never, whatever the
// others survey.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "RegistryBlocks.h"
#include "RegistryHelpers.h"
#include "SimClient.h"

namespace {

// Instance numbers 1 to count.
std::vector<int> Numbers(int count)
{
    std::vector<int> numbers(count);
    std::iota(numbers.begin(), numbers.end(), 1);
    return numbers;
}

class InstanceNumbers : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        // Detach asks every driver; none present keeps the runs short.
        sim::SetDrivers(0);
        ASSERT_TRUE(registry::ExistingBlocks().empty()) << "a block of an earlier run is alive";
    }
};

TEST_F(InstanceNumbers, LowestFreeFirstAndReusedAfterTheOwnerEnds)
{
    InstanceHolder a, b, c;
    ASSERT_TRUE(a.StartAndWait());
    ASSERT_TRUE(b.StartAndWait());
    ASSERT_TRUE(c.StartAndWait());
    EXPECT_EQ(registry::ExistingBlocks(), (std::vector<int>{1, 2, 3}));

    EXPECT_EQ(b.Finish(), 2u);
    EXPECT_EQ(registry::ExistingBlocks(), (std::vector<int>{1, 3}));

    InstanceHolder d;
    ASSERT_TRUE(d.StartAndWait());
    EXPECT_EQ(d.Finish(), 2u);
    EXPECT_EQ(a.Finish(), 1u);
    EXPECT_EQ(c.Finish(), 3u);
    EXPECT_TRUE(registry::ExistingBlocks().empty());
}

TEST_F(InstanceNumbers, FiftyNineAtOnceShareNoNumberAndTheSixtiethIsEnded)
{
    TestEvent go;
    std::vector<std::unique_ptr<InstanceHolder>> holders;
    for (int i = 0; i < 59; ++i) {
        holders.push_back(std::make_unique<InstanceHolder>());
        ASSERT_TRUE(holders.back()->Start(L"go=" + go.name()));
    }
    go.Set();
    for (auto &holder : holders)
        ASSERT_TRUE(holder->WaitReady());

    const std::vector<int> all = Numbers(59);
    EXPECT_EQ(registry::ExistingBlocks(), all);

    // FatalAppExitW inside DllMain ends the process with exit code 1.
    EXPECT_EQ(RunLibraryApplication(), 1u);
    // Its text, which Wine shows only in its debug output.
    ChildResult sixtieth = RunChild(SiblingProgram(L"core_registry_holder.exe"), L"fatal=print");
    EXPECT_EQ(sixtieth.exitCode, 1u);
    EXPECT_EQ(OutputValues(sixtieth.output, "fatal"),
              (std::vector<std::string>{"The maximum count of Tarnivelle instances has been reached!"}));

    std::vector<int> numbers;
    for (auto &holder : holders)
        numbers.push_back(static_cast<int>(holder->Finish()));
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(numbers, all);

    // With a number free again the library loads.
    EXPECT_EQ(RunLibraryApplication() & ~0xFFu, kLibraryReport);
}

// A survey of the instances (every usage test, initialisation and detach
// makes one) reads only the blocks that exist: a block that it made for its
// moment looked taken to a newcomer, which then ended as if all 59 lived.
TEST_F(InstanceNumbers, WhileOthersSurveyTheFiftyNinthIsNeverTurnedAway)
{
    constexpr int kSurveyors = 8;
    constexpr int kNewcomers = 80;
    TestEvent go, survey;
    std::vector<std::unique_ptr<InstanceHolder>> holders;
    for (int i = 0; i < 58; ++i) {
        holders.push_back(std::make_unique<InstanceHolder>());
        std::wstring arguments = L"go=" + go.name();
        if (i < kSurveyors)
            arguments += L" survey=" + survey.name();
        ASSERT_TRUE(holders.back()->Start(arguments));
    }
    go.Set();
    for (auto &holder : holders)
        ASSERT_TRUE(holder->WaitReady());
    ASSERT_EQ(registry::ExistingBlocks(), Numbers(58));

    // Each newcomer exits with its number, 1 when it was ended.
    survey.Set();
    std::vector<DWORD> otherExits;
    for (int i = 0; i < kNewcomers; ++i) {
        const DWORD newcomer =
            RunChild(SiblingProgram(L"core_registry_holder.exe"), L"fatal=print").exitCode;
        if (newcomer != 59u)
            otherExits.push_back(newcomer);
    }
    EXPECT_TRUE(otherExits.empty()) << ::testing::PrintToString(otherExits) << " of "
                                    << kNewcomers << " newcomers";

    std::vector<int> numbers;
    for (auto &holder : holders)
        numbers.push_back(static_cast<int>(holder->Finish()));
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(numbers, Numbers(58));
}

TEST_F(InstanceNumbers, WithoutTheGlobalPrivilegeTheBlockIsTheSessionsOwn)
{
    InstanceHolder local;
    ASSERT_TRUE(local.StartAndWait(L"privilege=off"));
    EXPECT_TRUE(registry::BlockExists(1, registry::Namespace::Session));
    EXPECT_FALSE(registry::BlockExists(1, registry::Namespace::Global));

    // Another process of the session finds the block and takes the next number.
    InstanceHolder global;
    ASSERT_TRUE(global.StartAndWait());
    EXPECT_TRUE(registry::BlockExists(2, registry::Namespace::Global));

    EXPECT_EQ(global.Finish(), 2u);
    EXPECT_EQ(local.Finish(), 1u);
}

TEST_F(InstanceNumbers, ABlockThatCannotBeCreatedLeavesTheProcessRunningWithoutRecord)
{
    // An object of another kind under the block's name.
    UniqueHandle squatter(CreateMutexW(nullptr, FALSE, registry::BlockName(1).c_str()));
    ASSERT_TRUE(squatter.valid());

    InstanceHolder holder;
    ASSERT_TRUE(holder.StartAndWait(L"typeflag=5 word=5:0x1"));
    EXPECT_EQ(holder.Finish(), 1u | kHolderNoRecord | kHolderChangeFailed);

    EXPECT_EQ(RunLibraryApplication(), kLibraryReport | kLibraryNoBlock);
}

}  // namespace
