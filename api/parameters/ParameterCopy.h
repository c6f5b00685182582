// ParameterCopy.h - how a parameter's value reaches the caller's buffer
// (CAN_GetValue) and how CAN_SetValue reads a number from it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/Types.h"

// The caller's buffer as the copy rules see it. The library's form reaches
// it only through guarded copies, which throw on a fault.
class CallerBuffer {
public:
    virtual void Read(void *bytes, uint32_t size) = 0;
    virtual void Zero(uint32_t size) = 0;
    virtual void Write(uint32_t offset, const void *bytes, uint32_t size) = 0;

protected:
    ~CallerBuffer() = default;
};

// A value read for CAN_GetValue, with what decides its copy.
struct ParameterValue {
    enum class Kind : uint8_t {
        Number,     // up to 4 bytes are copied
        Number64,   // up to 8 bytes are copied
        Text,       // converted as the runtime's locale does
        AnsiText,   // converted through the ANSI code page
        Records,    // ChannelInformation records
    };
    Kind kind = Kind::Number;
    uint64_t number = 0;
    std::wstring text;
    std::vector<ChannelInformation> records;

    static ParameterValue Flag(bool on) { return Unsigned(on ? 1 : 0); }
    // u8, u16 and u32: widened with zeros.
    static ParameterValue Unsigned(uint32_t value);
    // i32: widened with its sign, so a negative value counts eight bytes wide.
    static ParameterValue Signed(int32_t value);
    static ParameterValue Unsigned64(uint64_t value);
    static ParameterValue Text(std::wstring text);
    static ParameterValue AnsiText(std::wstring text);
    static ParameterValue Records(std::vector<ChannelInformation> records);
};

// 1 below 0x100, 2 below 0x10000, 4 below 0x100000000, else 8.
uint32_t ValueByteWidth(uint64_t value);

// A width above bufferLength gives 0x8000 and leaves the buffer untouched;
// otherwise all bufferLength bytes are zeroed and the lowest min(length, 4)
// bytes (min(length, 8) for a 64-bit number) are copied, least significant
// first.
ResultCode CopyNumber(CallerBuffer &buffer, uint32_t bufferLength, uint64_t value,
                      bool sixtyFourBit);

// `length` is the text's length in characters, `narrow` its 8-bit form.
// A length above bufferLength taken as signed gives 0x8000 (so 0x80000000
// or more is too small for any text); otherwise all bufferLength bytes are
// zeroed and the first `length` bytes written: a text as long as the buffer
// gets no terminator.
ResultCode CopyText(CallerBuffer &buffer, uint32_t bufferLength, size_t length,
                    std::string_view narrow);

// 52 bytes per record, written field by field; the buffer is not zeroed,
// so bytes between the fields keep what they held.
ResultCode CopyRecords(CallerBuffer &buffer, uint32_t bufferLength,
                       const std::vector<ChannelInformation> &records);

// The runtime's wide-to-multibyte conversion in the "C" locale, which the
// library never changes: a character below 256 is its byte; the conversion
// stops at the first character above.
std::string LocaleNarrow(std::wstring_view text);

// CAN_SetValue's number: the first min(length, width) bytes of the buffer
// in the lowest bytes of a zeroed value. Length 0 reads nothing.
uint64_t ReadNumber(CallerBuffer &buffer, uint32_t length, uint32_t width);
