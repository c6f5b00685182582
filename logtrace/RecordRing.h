// RecordRing.h - an unbounded first-in first-out queue of fixed-size
// records in one ring of slots that doubles when full: no allocation per
// record once the ring has grown to the backlog. Not synchronised; the
// trace queues put a lock around it. Every record keeps the sequence number
// it was pushed with (0, 1, 2 ...), and the capacity is always a power of
// two: a record lies in the slot of its sequence number masked, before and
// after a growth.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>

template <class Record>
class RecordRing {
    static_assert(std::is_trivially_copyable_v<Record>, "records are copied as bytes");

public:
    bool empty() const { return head_ == tail_; }
    size_t size() const { return static_cast<size_t>(tail_ - head_); }
    size_t capacity() const { return capacity_; }
    // The sequence number of the front record, and the one the next push gets.
    uint64_t frontSequence() const { return head_; }
    uint64_t endSequence() const { return tail_; }

    // Throws std::bad_alloc when the ring cannot grow; it is unchanged then.
    void PushBack(const Record &record)
    {
        if (size() == capacity_)
            Grow();
        slots_[tail_ & (capacity_ - 1)] = record;
        ++tail_;
    }

    bool PopFront(Record &record)
    {
        if (!Front(record))
            return false;
        ++head_;
        return true;
    }

    // A copy of the front record, which stays in the ring.
    bool Front(Record &record) const { return At(head_, record); }
    void DropFront()
    {
        if (!empty())
            ++head_;
    }

    // The record of a sequence number while it is in the ring.
    bool At(uint64_t sequence, Record &record) const
    {
        if (sequence < head_ || sequence >= tail_)
            return false;
        record = slots_[sequence & (capacity_ - 1)];
        return true;
    }

private:
    static constexpr size_t kFirstCapacity = 64;

    void Grow()
    {
        size_t capacity = capacity_ ? capacity_ * 2 : kFirstCapacity;
        std::unique_ptr<Record[]> slots(new Record[capacity]);
        for (uint64_t s = head_; s != tail_; ++s)
            slots[s & (capacity - 1)] = slots_[s & (capacity_ - 1)];
        slots_ = std::move(slots);
        capacity_ = capacity;
    }

    std::unique_ptr<Record[]> slots_;
    size_t capacity_ = 0;
    uint64_t head_ = 0;
    uint64_t tail_ = 0;
};
