#include "api/parameters/ParameterText.h"

#include "base/WideFormat.h"

// The parameter's name goes into the format itself; names hold no '%'.

std::wstring GetValueNamedText(const ParameterInfo *info, ChannelHandle handle,
                               uint32_t bufferAddress, uint32_t bufferLength)
{
    if (!IsReadParameter(info) || !info->readTextName)
        return std::wstring();
    std::wstring format = L"Channel: 0x%02X, Parameter: ";
    format += info->readTextName;
    format += L" (%d), Buffer: 0x%08X, BufferLength: %d";
    return FormatWide(format.c_str(), handle, info->number, bufferAddress,
                      static_cast<int32_t>(bufferLength));
}

std::wstring GetValueFallbackText(ChannelHandle handle, uint8_t parameter, uint32_t bufferAddress,
                                  uint32_t bufferLength)
{
    return FormatWide(L"Channel: 0x%02X, Parameter: %d, Buffer: 0x%08X, BufferLength: %d", handle,
                      parameter, bufferAddress, static_cast<int32_t>(bufferLength));
}

std::wstring SetValueNamedText(const ParameterInfo *info, ChannelHandle handle,
                               uint32_t bufferAddress, const SetValueArg &value,
                               uint32_t bufferLength)
{
    if (!IsSetParameter(info) || info->setField == SetValueField::None)
        return std::wstring();
    std::wstring format = L"Channel: 0x%02X, Parameter: ";
    format += info->name;
    format += L" (%d), Buffer: 0x%08X [";
    const int length = static_cast<int32_t>(bufferLength);
    const uint32_t low32 = static_cast<uint32_t>(value.number);
    switch (info->setField) {
    case SetValueField::Decimal:
        format += L"%d], BufferLength: %d";
        return FormatWide(format.c_str(), handle, info->number, bufferAddress,
                          static_cast<int32_t>(low32), length);
    case SetValueField::Hex32:
        format += L"0x%08X], BufferLength: %d";
        return FormatWide(format.c_str(), handle, info->number, bufferAddress, low32, length);
    case SetValueField::Text:
        format += L"%s], BufferLength: %d";
        return FormatWide(format.c_str(), handle, info->number, bufferAddress, value.text.c_str(),
                          length);
    case SetValueField::Hidden:
        format += L"XxXxXxX], BufferLength: %d";
        return FormatWide(format.c_str(), handle, info->number, bufferAddress, length);
    case SetValueField::None:
        break;
    }
    return std::wstring();
}

std::wstring SetValueUnknownText(ChannelHandle handle, uint8_t parameter, uint32_t bufferAddress,
                                 uint32_t bufferLength)
{
    return FormatWide(L"Channel: 0x%02X, Unknown Parameter: %d, Buffer: 0x%08X, BufferLength: %d",
                      handle, parameter, bufferAddress, static_cast<int32_t>(bufferLength));
}
