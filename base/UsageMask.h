// UsageMask.h - one bit per channel, one 16-bit word per device type 0..8.
// Shared by the three presets of ApiState and the usage records of the
// cross-process registry.
#pragma once

#include <cstdint>

#include "base/Types.h"

struct UsageMask {
    static constexpr int kWords = 9;
    uint16_t words[kWords] = {};

    // Index 0 and 1 both map to bit 0; bits above 16 fall off.
    static uint16_t Bit(uint8_t index)
    {
        return index <= 1 ? 1 : static_cast<uint16_t>(1u << (index - 1));
    }

    bool Test(DeviceType type, uint8_t index) const
    {
        return type < kWords && (words[type] & Bit(index)) != 0;
    }
    void Set(DeviceType type, uint8_t index)
    {
        if (type < kWords)
            words[type] |= Bit(index);
    }
    void Clear(DeviceType type, uint8_t index)
    {
        if (type < kWords)
            words[type] &= static_cast<uint16_t>(~Bit(index));
    }
    void Fill(uint16_t value)
    {
        for (uint16_t &w : words)
            w = value;
    }
    // Any of the first `count` channels of a type in use.
    bool AnyOf(DeviceType type, uint32_t count) const
    {
        if (type >= kWords || count == 0)
            return false;
        uint32_t bits = count >= 16 ? 0xFFFFu : (1u << count) - 1;
        return (words[type] & bits) != 0;
    }
};
static_assert(sizeof(UsageMask) == 18, "a usage mask is nine u16 words");

// The preset masks of ApiState for channels not yet initialised.
enum class Preset : uint8_t { None, ListenOnly, ReceiveStatus, BitrateAdapting };
