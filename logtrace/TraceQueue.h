// TraceQueue.h - the locks of a trace writer and its record queues: a
// record ring under its own critical section, held only to append or to
// take one record.
#pragma once

#include <windows.h>

#include "base/CriticalSectionEx.h"
#include "logtrace/RecordRing.h"

// A critical section owned for the writer's lifetime. A queue's is held
// for a record's copy at most, so a thread that finds it taken spins for it
// rather than sleeping: a producer that queues a burst then never puts the
// worker to sleep once per record.
class TraceLock {
public:
    TraceLock() { InitializeCriticalSectionAndSpinCount(&section_, 4000); }
    ~TraceLock() { DeleteCriticalSectionGuard(&section_); }
    TraceLock(const TraceLock &) = delete;
    TraceLock &operator=(const TraceLock &) = delete;

    void Enter() { EnterCriticalSection(&section_); }
    void Leave() { LeaveCriticalSection(&section_); }
    // While the process ends a thread that is gone may still own the lock.
    bool TryEnter() { return TryEnterCriticalSection(&section_) != FALSE; }
    // On a path that unwinds.
    void LeaveGuarded() { LeaveCriticalSectionGuard(&section_); }

    // Holds the lock for a scope.
    class Hold {
    public:
        explicit Hold(TraceLock &lock) : lock_(lock) { lock_.Enter(); }
        ~Hold() { lock_.Leave(); }
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;

    private:
        TraceLock &lock_;
    };

private:
    CRITICAL_SECTION section_;
};

template <class Record>
class TraceQueue {
public:
    TraceQueue() = default;
    TraceQueue(const TraceQueue &) = delete;
    TraceQueue &operator=(const TraceQueue &) = delete;

    // A ring that cannot grow raises std::bad_alloc to the producer, with
    // the lock released.
    void Push(const Record &record)
    {
        lock_.Enter();
        try {
            ring_.PushBack(record);
        } catch (...) {
            lock_.LeaveGuarded();
            throw;
        }
        lock_.Leave();
    }

    bool Pop(Record &record)
    {
        lock_.Enter();
        bool taken = ring_.PopFront(record);
        lock_.Leave();
        return taken;
    }

    // False also when the lock is taken, as for an empty queue.
    bool TryPop(Record &record)
    {
        if (!lock_.TryEnter())
            return false;
        bool taken = ring_.PopFront(record);
        lock_.Leave();
        return taken;
    }

private:
    TraceLock lock_;
    RecordRing<Record> ring_;
};
