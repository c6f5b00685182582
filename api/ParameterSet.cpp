#include "api/ParameterSet.h"

#include "api/AnsiText.h"
#include "api/ExportFrame.h"
#include "api/GuardedCallerBuffer.h"
#include "api/ParameterCopy.h"
#include "api/ParameterText.h"
#include "logtrace/ApiLog.h"

namespace {

// A null buffer reads as the empty text but, with a length of 1 or more,
// faults as a number.
SetValueArg ReadValue(const ParameterInfo &info, void *buffer, uint32_t bufferLength)
{
    SetValueArg value;
    GuardedCallerBuffer caller(buffer);
    switch (info.setForm) {
    case SetForm::Number:
        value.number = ReadNumber(caller, bufferLength, 4);
        break;
    case SetForm::Number64:
        value.number = ReadNumber(caller, bufferLength, 8);
        break;
    case SetForm::Text:
        value.text = AnsiToWide(ReadCallerText(static_cast<const char *>(buffer)));
        break;
    case SetForm::NotSet:
        break;
    }
    return value;
}

// What each parameter does with its value. A row whose setting is not
// there yet answers as a number without an entry.
ResultCode Act(uint8_t number, ChannelHandle handle, const SetValueArg &value)
{
    switch (number) {
    case ZEKO_LOG_LOCATION:
        return handle != 0 ? ZEKO_ERROR_ILLCLIENT : SetLogLocation(value.text);
    case ZEKO_LOG_STATUS:
        return handle != 0 ? ZEKO_ERROR_ILLCLIENT
                           : SetLogStatus(static_cast<uint32_t>(value.number));
    case ZEKO_LOG_CONFIGURE:
        return handle != 0 ? ZEKO_ERROR_ILLCLIENT
                           : SetLogConfiguration(static_cast<uint32_t>(value.number));
    case ZEKO_LOG_TEXT:
        return handle != 0 ? ZEKO_ERROR_ILLCLIENT : SetLogText(value.text);
    default:
        return ZEKO_ERROR_ILLPARAMTYPE;
    }
}

}  // namespace

ResultCode SetParameter(const ParameterInfo &info, ChannelHandle handle, void *buffer,
                        uint32_t bufferLength, std::wstring &text)
{
    const SetValueArg value = ReadValue(info, buffer, bufferLength);
    text = SetValueNamedText(&info, handle, AddressText(buffer), value, bufferLength);
    return Act(info.number, handle, value);
}
