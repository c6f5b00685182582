// CriticalSectionEx.h - the holder through which every export takes the
// API lock. It is bound to the thread that built it; used from another
// thread it throws.
#pragma once

#include <windows.h>

#include <cstdint>

class CriticalSectionEx {
public:
    CriticalSectionEx(CRITICAL_SECTION *lock, uint32_t ownerThread)
        : lock_(lock), owner_(ownerThread), count_(-1)
    {
    }
    CriticalSectionEx(const CriticalSectionEx &) = delete;
    CriticalSectionEx &operator=(const CriticalSectionEx &) = delete;
    // The unwinding path releases the lock too.
    ~CriticalSectionEx();

    // 0 once held (a second Lock does not enter again), 0x80000000 when
    // the critical section cannot be entered.
    int32_t Lock();
    // -1 when released (or not held), 0x80000000 when it cannot be left.
    int32_t Unlock();
    void UnlockAll();

    int32_t count() const { return count_; }

private:
    void CheckOwner() const;

    CRITICAL_SECTION *lock_;
    uint32_t owner_;
    volatile LONG count_;
};

// Delete, respectively leave, a critical section on an unwinding path
// (faults of a broken section are swallowed).
void DeleteCriticalSectionGuard(CRITICAL_SECTION *criticalSection) noexcept;
void LeaveCriticalSectionGuard(CRITICAL_SECTION *criticalSection) noexcept;
