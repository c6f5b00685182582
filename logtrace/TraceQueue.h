// TraceQueue.h - a trace writer's record queue: a record ring under its own
// critical section, held only to append or to take one record.
#pragma once

#include <windows.h>

#include "api/CriticalSectionEx.h"
#include "driverclient/UniqueHandle.h"
#include "logtrace/RecordRing.h"

template <class Record>
class TraceQueue {
public:
    TraceQueue() { InitializeCriticalSection(&lock_); }
    ~TraceQueue() { DeleteCriticalSectionGuard(&lock_); }
    TraceQueue(const TraceQueue &) = delete;
    TraceQueue &operator=(const TraceQueue &) = delete;

    // A ring that cannot grow raises std::bad_alloc to the producer, with
    // the lock released.
    void Push(const Record &record)
    {
        EnterCriticalSection(&lock_);
        try {
            ring_.PushBack(record);
        } catch (...) {
            LeaveCriticalSectionGuard(&lock_);
            throw;
        }
        LeaveCriticalSection(&lock_);
    }

    bool Pop(Record &record)
    {
        CriticalSectionLock hold(lock_);
        return ring_.PopFront(record);
    }

    // While the process ends a thread that is gone may still own the lock:
    // false then, as for an empty queue.
    bool TryPop(Record &record)
    {
        if (!TryEnterCriticalSection(&lock_))
            return false;
        bool taken = ring_.PopFront(record);
        LeaveCriticalSection(&lock_);
        return taken;
    }

private:
    CRITICAL_SECTION lock_;
    RecordRing<Record> ring_;
};
