// FuzzInput.h - turns the fuzzer's bytes into wide texts. The first byte
// picks how many bytes make one character (1, 2 or 4), so that short ASCII
// texts and characters far beyond it are both within easy reach.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class FuzzInput {
public:
    FuzzInput(const uint8_t *data, size_t size) : data_(data), size_(size)
    {
        if (size_ > 0) {
            static const size_t kUnits[] = {1, 2, 4};
            unit_ = kUnits[data_[0] % 3];
            ++pos_;
        }
    }

    bool empty() const { return pos_ >= size_; }

    // The next byte, or 0 at the end.
    uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }

    // Up to `length` characters (all that is left by default).
    std::wstring Text(size_t length = SIZE_MAX)
    {
        std::wstring text;
        while (text.size() < length && pos_ + unit_ <= size_) {
            uint32_t c = 0;
            for (size_t i = 0; i < unit_; ++i)
                c |= static_cast<uint32_t>(data_[pos_ + i]) << (8 * i);
            pos_ += unit_;
            // A 16-bit wchar_t keeps the low half, as a real 16-bit text would.
            text += static_cast<wchar_t>(c);
        }
        return text;
    }

private:
    const uint8_t *data_;
    size_t size_;
    size_t pos_ = 0;
    size_t unit_ = 1;
};
