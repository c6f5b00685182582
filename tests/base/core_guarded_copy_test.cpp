// Guarded copies survive faulting caller memory on both sides and leave
// the thread able to fault again.
#include <windows.h>

#include <cstring>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "BadMemory.h"
#include "base/GuardedCopy.h"

namespace {

TEST(GuardedCopy, CopiesGoodMemory)
{
    const char source[] = "caller bytes";
    char destination[sizeof(source)] = {};
    EXPECT_TRUE(GuardedRead(destination, source, sizeof(source)));
    EXPECT_STREQ(destination, source);
    char back[sizeof(source)] = {};
    EXPECT_TRUE(GuardedWrite(back, destination, sizeof(back)));
    EXPECT_STREQ(back, source);
    EXPECT_TRUE(GuardedFill(back, 0xAB, 4));
    EXPECT_EQ(static_cast<unsigned char>(back[3]), 0xAB);
}

TEST(GuardedCopy, FaultingSourceAndDestination)
{
    BadMemory bad;
    char local[16] = {};
    struct Case {
        const char *name;
        bool (*copy)(const BadMemory &, char *);
    };
    const Case cases[] = {
        {"read from 0x10", [](const BadMemory &, char *l) { return GuardedRead(l, BadMemory::Low(), 8); }},
        {"read from no-access page", [](const BadMemory &b, char *l) { return GuardedRead(l, b.NoAccess(), 8); }},
        {"write to 0x10", [](const BadMemory &, char *l) { return GuardedWrite(BadMemory::Low(), l, 8); }},
        {"write to read-only page", [](const BadMemory &b, char *l) { return GuardedWrite(b.ReadOnly(), l, 8); }},
        {"fill read-only page", [](const BadMemory &b, char *) { return GuardedFill(b.ReadOnly(), 0, 8); }},
        {"read null", [](const BadMemory &, char *l) { return GuardedRead(l, nullptr, 8); }},
    };
    // Twice each: a caught fault must leave the guard armed for the next one.
    for (int round = 0; round < 2; ++round) {
        for (const Case &c : cases)
            EXPECT_FALSE(c.copy(bad, local)) << c.name;
    }
    size_t length = 0;
    EXPECT_FALSE(GuardedTextLength(bad.NoAccess<char>(), length));
    EXPECT_TRUE(GuardedTextLength("abc", length));
    EXPECT_EQ(length, 3u);
}

TEST(GuardedCopy, ReadStopsWhereTheCallerMemoryEnds)
{
    // A text that runs into a no-access page faults at its end.
    char *block = static_cast<char *>(VirtualAlloc(nullptr, 2 * BadMemory::kPage, MEM_RESERVE, PAGE_NOACCESS));
    ASSERT_NE(block, nullptr);
    ASSERT_NE(VirtualAlloc(block, BadMemory::kPage, MEM_COMMIT, PAGE_READWRITE), nullptr);
    std::memset(block, 'x', BadMemory::kPage);  // no terminator before the guard page
    size_t length = 0;
    EXPECT_FALSE(GuardedTextLength(block, length));
    EXPECT_THROW(ReadCallerText(block), CallerMemoryFault);
    block[BadMemory::kPage - 1] = '\0';
    EXPECT_EQ(ReadCallerText(block).size(), BadMemory::kPage - 1);
    VirtualFree(block, 0, MEM_RELEASE);
}

TEST(GuardedCopy, ThrowingFormsAndNullText)
{
    BadMemory bad;
    int value = 0;
    EXPECT_THROW(ReadCaller(&value, bad.NoAccess(), sizeof(value)), CallerMemoryFault);
    EXPECT_THROW(WriteCaller(bad.ReadOnly(), &value, sizeof(value)), CallerMemoryFault);
    EXPECT_EQ(ReadCallerText(nullptr), "");
}

TEST(GuardedCopy, EachThreadHasItsOwnGuard)
{
    BadMemory bad;
    std::vector<std::thread> threads;
    std::vector<int> failures(8, 0);
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            char local[8];
            for (int i = 0; i < 500; ++i) {
                if (GuardedRead(local, bad.NoAccess(), sizeof(local)))
                    ++failures[t];  // must have faulted
                if (!GuardedRead(local, "1234567", sizeof(local)))
                    ++failures[t];  // must have copied
            }
        });
    }
    for (auto &t : threads)
        t.join();
    for (int f : failures)
        EXPECT_EQ(f, 0);
}

}  // namespace
