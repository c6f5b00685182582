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

    // Holds the lock for a scope; with `tryOnly` only when it is free: while
    // the process ends, a thread that is gone may own it.
    class Hold {
    public:
        explicit Hold(TraceLock &lock, bool tryOnly = false)
            : lock_(lock), held_(tryOnly ? lock.TryEnter() : (lock.Enter(), true))
        {
        }
        ~Hold()
        {
            if (held_)
                lock_.Leave();
        }
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;

    private:
        TraceLock &lock_;
        const bool held_;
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

    // The worker's one holding of the lock per record: the record it has
    // done with leaves the queue (`dropFront`), and the next one is copied
    // out but stays until its line is written.
    bool Next(bool dropFront, Record &record)
    {
        lock_.Enter();
        if (dropFront)
            ring_.DropFront();
        const bool found = ring_.Front(record);
        lock_.Leave();
        return found;
    }

    uint64_t FrontSequence()
    {
        lock_.Enter();
        const uint64_t sequence = ring_.frontSequence();
        lock_.Leave();
        return sequence;
    }

    // While the process ends: the lock is kept from here on when it is
    // free; a thread that is gone may own it, and the records are then read
    // without it (a producer or a worker that is gone changes nothing more).
    void TakeOver() { lock_.TryEnter(); }
    bool At(uint64_t sequence, Record &record) const { return ring_.At(sequence, record); }

private:
    TraceLock lock_;
    RecordRing<Record> ring_;
};
