// RecordRing.h - an unbounded first-in first-out queue of fixed-size
// records in one ring of slots that doubles when full: no allocation per
// record once the ring has grown to the backlog. Not synchronised; the
// trace queues put a lock around it. The capacity is always a power of
// two, so that an index wraps with a mask.
#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>

template <class Record>
class RecordRing {
    static_assert(std::is_trivially_copyable_v<Record>, "records are copied as bytes");

public:
    bool empty() const { return count_ == 0; }
    size_t size() const { return count_; }
    size_t capacity() const { return capacity_; }

    // Throws std::bad_alloc when the ring cannot grow; it is unchanged then.
    void PushBack(const Record &record)
    {
        if (count_ == capacity_)
            Grow();
        slots_[(head_ + count_) & (capacity_ - 1)] = record;
        ++count_;
    }

    bool PopFront(Record &record)
    {
        if (count_ == 0)
            return false;
        record = slots_[head_];
        head_ = (head_ + 1) & (capacity_ - 1);
        --count_;
        return true;
    }

private:
    static constexpr size_t kFirstCapacity = 64;

    void Grow()
    {
        size_t capacity = capacity_ ? capacity_ * 2 : kFirstCapacity;
        std::unique_ptr<Record[]> slots(new Record[capacity]);
        for (size_t i = 0; i < count_; ++i)
            slots[i] = slots_[(head_ + i) & (capacity_ - 1)];
        slots_ = std::move(slots);
        capacity_ = capacity;
        head_ = 0;
    }

    std::unique_ptr<Record[]> slots_;
    size_t capacity_ = 0;
    size_t head_ = 0;
    size_t count_ = 0;
};
