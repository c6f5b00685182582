#include "api/parameters/ParameterCopy.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "base/OneByteText.h"

ParameterValue ParameterValue::Unsigned(uint32_t value)
{
    ParameterValue v;
    v.number = value;
    return v;
}

ParameterValue ParameterValue::Signed(int32_t value)
{
    ParameterValue v;
    v.number = static_cast<uint64_t>(static_cast<int64_t>(value));
    return v;
}

ParameterValue ParameterValue::Unsigned64(uint64_t value)
{
    ParameterValue v;
    v.kind = Kind::Number64;
    v.number = value;
    return v;
}

ParameterValue ParameterValue::Text(std::wstring text)
{
    ParameterValue v;
    v.kind = Kind::Text;
    v.text = std::move(text);
    return v;
}

ParameterValue ParameterValue::AnsiText(std::wstring text)
{
    ParameterValue v;
    v.kind = Kind::AnsiText;
    v.text = std::move(text);
    return v;
}

ParameterValue ParameterValue::Records(std::vector<ChannelInformation> records)
{
    ParameterValue v;
    v.kind = Kind::Records;
    v.records = std::move(records);
    return v;
}

uint32_t ValueByteWidth(uint64_t value)
{
    if (value < 0x100)
        return 1;
    if (value < 0x10000)
        return 2;
    if (value < 0x100000000ull)
        return 4;
    return 8;
}

namespace {

void PutLittleEndian(uint8_t *out, uint64_t value, uint32_t size)
{
    for (uint32_t i = 0; i < size; ++i)
        out[i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

ResultCode CopyNumber(CallerBuffer &buffer, uint32_t bufferLength, uint64_t value,
                      bool sixtyFourBit)
{
    if (ValueByteWidth(value) > bufferLength)
        return ZEKO_ERROR_ILLPARAMVAL;
    uint8_t bytes[8];
    const uint32_t count = std::min<uint32_t>(bufferLength, sixtyFourBit ? 8 : 4);
    PutLittleEndian(bytes, value, count);
    buffer.Zero(bufferLength);
    buffer.Write(0, bytes, count);
    return ZEKO_ERROR_OK;
}

ResultCode CopyText(CallerBuffer &buffer, uint32_t bufferLength, size_t length,
                    std::string_view narrow)
{
    if (static_cast<int64_t>(length) > static_cast<int32_t>(bufferLength))
        return ZEKO_ERROR_ILLPARAMVAL;
    buffer.Zero(bufferLength);
    // A conversion that stopped early leaves the rest of the text zero.
    const size_t count = std::min(length, narrow.size());
    buffer.Write(0, narrow.data(), static_cast<uint32_t>(count));
    return ZEKO_ERROR_OK;
}

ResultCode CopyRecords(CallerBuffer &buffer, uint32_t bufferLength,
                       const std::vector<ChannelInformation> &records)
{
    constexpr uint32_t kSize = sizeof(ChannelInformation);
    if (static_cast<uint64_t>(records.size()) * kSize > bufferLength)
        return ZEKO_ERROR_ILLPARAMVAL;
    uint32_t offset = 0;
    for (const ChannelInformation &r : records) {
        uint8_t field[4];
        PutLittleEndian(field, r.channel_handle, 2);
        buffer.Write(offset + offsetof(ChannelInformation, channel_handle), field, 2);
        buffer.Write(offset + offsetof(ChannelInformation, device_type), &r.device_type, 1);
        buffer.Write(offset + offsetof(ChannelInformation, controller_number),
                     &r.controller_number, 1);
        PutLittleEndian(field, r.device_features, 4);
        buffer.Write(offset + offsetof(ChannelInformation, device_features), field, 4);
        char name[ZEKO_MAX_LENGTH_HARDWARE_NAME];
        const size_t nameLength = strnlen(r.device_name, ZEKO_MAX_LENGTH_HARDWARE_NAME - 1);
        std::memcpy(name, r.device_name, nameLength);
        name[nameLength] = '\0';
        buffer.Write(offset + offsetof(ChannelInformation, device_name), name,
                     static_cast<uint32_t>(nameLength + 1));
        PutLittleEndian(field, r.device_id, 4);
        buffer.Write(offset + offsetof(ChannelInformation, device_id), field, 4);
        PutLittleEndian(field, r.channel_condition, 4);
        buffer.Write(offset + offsetof(ChannelInformation, channel_condition), field, 4);
        offset += kSize;
    }
    return ZEKO_ERROR_OK;
}

std::string LocaleNarrow(std::wstring_view text)
{
    std::string narrow;
    narrow.reserve(text.size());
    AppendOneByteChars(text, narrow);
    return narrow;
}

uint64_t ReadNumber(CallerBuffer &buffer, uint32_t length, uint32_t width)
{
    uint8_t bytes[8] = {};
    const uint32_t count = std::min(length, std::min<uint32_t>(width, 8));
    buffer.Read(bytes, count);
    uint64_t value = 0;
    for (uint32_t i = 0; i < count; ++i)
        value |= static_cast<uint64_t>(bytes[i]) << (8 * i);
    return value;
}
