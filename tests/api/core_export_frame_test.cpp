// The export frame and the API lock holder, through the library's
// internal interface.
#include <windows.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "api/ApiState.h"
#include "base/CriticalSectionEx.h"
#include "api/ExportFrame.h"

namespace {

// Exercises the lock holder CriticalSectionEx, the wrappers RunExport and InnerGuard, and the
// presets and detach of ApiState by calling them directly. The environment below attaches the
// library before the first test, so that g_api.apiLock exists for every test that goes through
// RunExport or LockIsFree. The tests of the holder itself bring their own critical section or
// none, while the tests of the frame share the lock in g_api, which each call must therefore leave
// free.
class ApiStateEnvironment : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_TRUE(InitApiState()); }
};
// Static initialisation registers the environment before the tests are run. googletest takes
// ownership of the object and deletes it, so nothing here may do so.
const auto *const kEnvironment = ::testing::AddGlobalTestEnvironment(new ApiStateEnvironment);

// True when another thread can take the API lock right now.
bool LockIsFree()
{
    bool free = false;
    // A critical section lets its owner enter again, so a try on the calling thread would succeed
    // even while it holds the lock. The join also makes it sound to capture and read the local by
    // reference.
    std::thread([&] {
        free = TryEnterCriticalSection(g_api.apiLock.get()) != FALSE;
        if (free)
            LeaveCriticalSection(g_api.apiLock.get());
    }).join();
    return free;
}

TEST(CriticalSectionEx, LocksOnceAndUnlocksOnce)
{
    CRITICAL_SECTION cs;
    InitializeCriticalSection(&cs);
    {
        // The results follow a count that is -1 while the lock is not held and 0 while it is.
        // Lock, Lock, Unlock therefore reads 0, 0, -1, where a nesting count would read 0, 1, 0.
        CriticalSectionEx holder(&cs, GetCurrentThreadId());
        EXPECT_EQ(holder.Unlock(), -1);  // not held
        EXPECT_EQ(holder.Lock(), 0);
        EXPECT_EQ(holder.Lock(), 0);     // held already: not entered again
        EXPECT_EQ(holder.Unlock(), -1);  // one unlock releases it
        bool free = false;
        std::thread([&] {
            free = TryEnterCriticalSection(&cs) != FALSE;
            if (free)
                LeaveCriticalSection(&cs);
        }).join();
        EXPECT_TRUE(free);
        // Taken again so that the end of the scope has a lock to release.
        EXPECT_EQ(holder.Lock(), 0);
    }
    // The holder's end released it.
    bool free = false;
    std::thread([&] {
        free = TryEnterCriticalSection(&cs) != FALSE;
        if (free)
            LeaveCriticalSection(&cs);
    }).join();
    EXPECT_TRUE(free);
    DeleteCriticalSection(&cs);
}

TEST(CriticalSectionEx, ForeignThreadThrows)
{
    CRITICAL_SECTION cs;
    InitializeCriticalSection(&cs);
    CriticalSectionEx holder(&cs, GetCurrentThreadId());
    std::string what;
    std::thread([&] {
        // The exception has to be caught on this thread, because one that leaves a std::thread's
        // function ends the program.
        try {
            holder.Lock();
        } catch (const std::exception &e) {
            what = e.what();
        }
    }).join();
    EXPECT_EQ(what, "class CriticalSectionEx: Thread cross-over error. ");
    DeleteCriticalSection(&cs);
}

TEST(CriticalSectionEx, MissingLockFailsToEnter)
{
    CriticalSectionEx holder(nullptr, GetCurrentThreadId());
    // Failure is the smallest int32_t, distinct from the 0 of a held lock and the -1 of one not
    // held. The count stays at -1, so a failed Lock leaves nothing to release.
    EXPECT_EQ(holder.Lock(), static_cast<int32_t>(0x80000000u));
    EXPECT_EQ(holder.count(), -1);
}

TEST(ExportFrame, ThrownFailureGivesUnknownAndFreesTheLock)
{
    struct Case {
        const char *name;
        void (*fail)();
    };
    // Lambdas without captures convert to plain function pointers, which lets one table hold them.
    // Address 0x10 lies in the lowest part of the address space, which Windows keeps unmapped, so
    // reading it raises an access violation and not a C++ exception.
    const Case cases[] = {
        {"runtime_error", [] { throw std::runtime_error("x"); }},
        {"bad_alloc", [] { throw std::bad_alloc(); }},
        {"caller fault", [] { ReadCallerText(reinterpret_cast<const char *>(0x10)); }},
        {"foreign holder", [] {
             // The id is one above this thread's, so Lock on this thread counts as a cross-over
             // and throws.
             CriticalSectionEx holder(g_api.apiLock.get(), GetCurrentThreadId() + 1);
             holder.Lock();
         }},
    };
    for (const Case &c : cases) {
        ResultCode r = RunExport(L"CAN_Test", [&]() -> ResultCode {
            c.fail();
            return ZEKO_ERROR_OK;
        });
        EXPECT_EQ(r, ZEKO_ERROR_UNKNOWN) << c.name;
        EXPECT_TRUE(LockIsFree()) << c.name;
    }
}

TEST(ExportFrame, InnerGuardGivesIllParamVal)
{
    // The same bad address without the inner guard ends as ZEKO_ERROR_UNKNOWN in the test above.
    // Here the guard turns the fault into a result before the frame sees it.
    ResultCode r = RunExport(L"CAN_Test", [&]() -> ResultCode {
        return InnerGuard([]() -> ResultCode {
            char buffer[4];
            ReadCaller(buffer, reinterpret_cast<const void *>(0x10), sizeof(buffer));
            return ZEKO_ERROR_OK;
        });
    });
    EXPECT_EQ(r, ZEKO_ERROR_ILLPARAMVAL);
    EXPECT_TRUE(LockIsFree());
}

TEST(ExportFrame, CallsOfAllThreadsRunOneAfterAnother)
{
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 50; ++i) {
                RunExport(L"CAN_Test", [&]() -> ResultCode {
                    // fetch_add returns the value before the addition, so anything but 0 means
                    // that another thread is inside the body at the same time.
                    if (inside.fetch_add(1) != 0)
                        ++overlaps;
                    // Gives up the time slice inside the body, so that a missing lock would have a
                    // real chance to show among the 400 calls.
                    Sleep(0);
                    inside.fetch_sub(1);
                    return ZEKO_ERROR_OK;
                });
            }
        });
    }
    for (auto &t : threads)
        t.join();
    EXPECT_EQ(overlaps.load(), 0);
}

TEST(ApiState, PresetsAfterAttach)
{
    // Receive status reads 1 for every channel, the other two 0; indexes
    // outside a type's channels answer false without reading the mask.
    for (DeviceType t : {2u, 3u, 4u, 5u, 6u, 8u}) {
        // Channels count from 1, so 0 and the count plus one are the nearest indexes outside.
        for (uint8_t i = 1; i <= ChannelsPerType(t); ++i) {
            EXPECT_TRUE(g_api.IsReceiveStatusPreset(t, i));
            EXPECT_FALSE(g_api.IsListenOnlyPreset(t, i));
            EXPECT_FALSE(g_api.IsBitrateAdaptingPreset(t, i));
        }
        EXPECT_FALSE(g_api.IsReceiveStatusPreset(t, 0));
        EXPECT_FALSE(g_api.IsReceiveStatusPreset(t, static_cast<uint8_t>(ChannelsPerType(t) + 1)));
    }
    EXPECT_FALSE(g_api.IsReceiveStatusPreset(7, 1));
    EXPECT_EQ(g_api.receiveStatusPresets.words[0], 0xFFFF);
    // The masks live in g_api and outlast this test. The bit is cleared first so that Set alone
    // explains the true answer, and cleared again at the end for the tests that follow.
    g_api.ClearListenOnlyPreset(5, 3);
    g_api.listenOnlyPresets.Set(5, 3);
    EXPECT_TRUE(g_api.IsListenOnlyPreset(5, 3));
    g_api.ClearListenOnlyPreset(5, 3);
    EXPECT_FALSE(g_api.IsListenOnlyPreset(5, 3));
}

TEST(ApiState, SecondDetachDoesNothing)
{
    // A local state, because a real detach of g_api would take the lock away from the other tests.
    ApiState state;
    state.apiLock = std::make_unique<CRITICAL_SECTION>();
    InitializeCriticalSection(state.apiLock.get());
    // The flag alone decides: with 1 the lock survives the call, with 0 Detach frees it and sets
    // the flag to 1 itself.
    state.detached = 1;
    state.Detach(false);
    EXPECT_TRUE(state.apiLock != nullptr);  // detach returned at once
    state.detached = 0;
    state.Detach(false);
    EXPECT_TRUE(state.apiLock == nullptr);
    EXPECT_EQ(state.detached, 1);
}

}  // namespace
