// CountedAllocations.h - the test program's own operator new, which counts
// the allocations made while AllocationsOf runs its call. Include it in one
// source file of a program only: it replaces the global operators.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <new>

inline std::atomic<bool> g_countingAllocations{false};
inline std::atomic<int> g_countedAllocations{0};
inline std::atomic<DWORD> g_uncountedThread{0};  // 0: no thread is left out

inline void *CountedAllocate(size_t size)
{
    if (g_countingAllocations.load(std::memory_order_relaxed) &&
        GetCurrentThreadId() != g_uncountedThread.load(std::memory_order_relaxed))
        g_countedAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void *p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void *operator new(size_t size) { return CountedAllocate(size); }
void *operator new[](size_t size) { return CountedAllocate(size); }
void operator delete(void *p) noexcept { std::free(p); }
void operator delete[](void *p) noexcept { std::free(p); }
void operator delete(void *p, size_t) noexcept { std::free(p); }
void operator delete[](void *p, size_t) noexcept { std::free(p); }

// The number of allocations that run() makes.
template <class F>
int AllocationsOf(F &&run)
{
    g_countedAllocations = 0;
    g_countingAllocations = true;
    run();
    g_countingAllocations = false;
    return g_countedAllocations.load();
}

// The number of allocations that the other threads make while run() runs
// on this one: a worker's, whatever run() itself needs to feed it.
template <class F>
int AllocationsOfOtherThreads(F &&run)
{
    g_uncountedThread = GetCurrentThreadId();
    const int allocations = AllocationsOf(run);
    g_uncountedThread = 0;
    return allocations;
}
