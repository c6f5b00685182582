// ParameterCalls.h - CAN_GetValue and CAN_SetValue as the parameter tests
// call them: numbers and texts in and out of small buffers, and the
// channels of the simulated USB driver that most of them start from.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "SimModelControl.h"
#include "Tarnivella.h"

namespace params {

// The value read into a zeroed 8-byte buffer; untouched on failure.
struct Number {
    TARNI_STATUS result;
    uint64_t value;
};
Number Get(TARNI_HANDLE handle, TARNI_PARAMETER parameter, TARNI_DWORD length = 8);
// The value's first `length` bytes, little-endian.
TARNI_STATUS Set(TARNI_HANDLE handle, TARNI_PARAMETER parameter, uint64_t value,
                 TARNI_DWORD length = 4);

struct Text {
    TARNI_STATUS result;
    std::string text;  // up to the first zero of a 300-byte buffer
};
Text GetText(TARNI_HANDLE handle, TARNI_PARAMETER parameter);

// The bytes of a buffer of `length` after the read, every byte 0xA5 before.
std::vector<unsigned char> GetBytes(TARNI_HANDLE handle, TARNI_PARAMETER parameter,
                                    TARNI_DWORD length, TARNI_STATUS *result = nullptr);

}  // namespace params

// A test that starts from a freshly reset simulated driver with only the
// drivers it names and ends with every channel of the process released.
class ParameterTest : public SimTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // The drivers of the test; the USB driver alone unless a test says so.
    virtual uint32_t Drivers() const { return sim::Driver(ZEKO_USB); }
};
