// GuardedCallerBuffer.h - the caller's buffer of CAN_GetValue and
// CAN_SetValue for the copy rules, reached only through guarded copies: a
// fault throws and ends in the export's outer guard.
#pragma once

#include <cstdint>

#include "base/GuardedCopy.h"
#include "api/parameters/ParameterCopy.h"

class GuardedCallerBuffer final : public CallerBuffer {
public:
    explicit GuardedCallerBuffer(void *callerBuffer)
        : address_(reinterpret_cast<uintptr_t>(callerBuffer))
    {
    }
    void Read(void *bytes, uint32_t size) override { ReadCaller(bytes, At(0), size); }
    void Zero(uint32_t size) override { FillCaller(At(0), 0, size); }
    void Write(uint32_t offset, const void *bytes, uint32_t size) override
    {
        WriteCaller(At(offset), bytes, size);
    }

private:
    // A null buffer stays null, so that the guarded copies refuse it.
    void *At(uint32_t offset) const
    {
        return address_ ? reinterpret_cast<void *>(address_ + offset) : nullptr;
    }
    uintptr_t address_;
};
