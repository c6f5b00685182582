#include "api/parameters/ParameterRead.h"

#include "base/AnsiText.h"
#include "api/ApiState.h"
#include "channel/CanChannel.h"
#include "base/ChannelHandle.h"
#include "channel/ChannelProbe.h"
#include "api/parameters/GuardedCallerBuffer.h"
#include "registry/InstanceSlot.h"
#include "api/parameters/ParameterCopy.h"
#include "api/parameters/ParameterValues.h"

namespace {

ParameterRead Answer(ResultCode result) { return {result, ParameterValue{}}; }

// The read of a free channel's parameter from the hardware that probing it
// finds (the device types of the row; the others answer the row's code).
ParameterRead ReadByProbe(const ParameterInfo &info, DeviceType type, uint8_t index)
{
    if (type >= 16 || !(info.probeTypes & (1u << type)))
        return Answer(info.excludedResult);
    uint8_t hardware = 0;
    ResultCode status = ZEKO_ERROR_OK;
    if (!ProbeChannel(type, index, &hardware, status))
        return Answer(status);
    return ReadHardwareValue(info.number, type, hardware);
}

// Whatever the tentative opening reports, the hardware it found is read.
ParameterRead ReadByTemporaryChannel(const ParameterInfo &info, DeviceType type, uint8_t index)
{
    const uint8_t hardware =
        ProbeHardware(type, index, info.readScope == ReadScope::OwnElseTemporaryFD);
    return ReadTemporaryHardwareValue(info.number, type, hardware);
}

ParameterRead ReadByFeaturesProbe(ChannelHandle handle)
{
    uint32_t features = 0;
    const ResultCode result = ProbeChannelFeatures(handle, features);
    if (result != ZEKO_ERROR_OK)
        return Answer(result);
    return {ZEKO_ERROR_OK, ParameterValue::Unsigned(features)};
}

// The channel's device must be there; it need not be initialised anywhere.
ParameterRead ReadIdentification(const ParameterInfo &info, ChannelHandle handle)
{
    if (GetChannelCondition(handle) == kChannelUnavailable)
        return Answer(ZEKO_ERROR_ILLHW);
    return ReadHandleValue(info.number, handle);
}

// Under an own-else scope, a channel that this process has not initialised.
ParameterRead ReadOtherChannel(const ParameterInfo &info, ChannelHandle handle)
{
    if (info.readScope == ReadScope::OwnElseFeatures)
        return ReadByFeaturesProbe(handle);  // it makes its own usage test

    const DeviceType type = HandleDeviceType(handle);
    const uint8_t index = HandleIndex(handle);
    if (ResultCode refused = TestChannelUsage(type, index,
                                              info.readScope == ReadScope::OwnElsePreset
                                                  ? ZEKO_ERROR_HWINUSE
                                                  : ZEKO_ERROR_NOT_INITIALIZED);
        refused != ZEKO_ERROR_OK)
        return Answer(refused);

    switch (info.readScope) {
    case ReadScope::OwnElsePreset:
        return {ZEKO_ERROR_OK, ParameterValue::Flag(g_api.IsPreset(info.preset, type, index))};
    case ReadScope::OwnElseProbe:
        return ReadByProbe(info, type, index);
    default:
        return ReadByTemporaryChannel(info, type, index);
    }
}

ParameterRead ReadInScope(const ParameterInfo &info, ChannelHandle handle)
{
    switch (info.readScope) {
    case ReadScope::NotRead:
        return Answer(ZEKO_ERROR_ILLPARAMTYPE);
    case ReadScope::AnyHandle:
        return ReadHandleValue(info.number, handle);
    case ReadScope::Library:
        if (handle != 0)
            return Answer(ZEKO_ERROR_ILLCLIENT);
        return ReadHandleValue(info.number, handle);
    default:
        break;
    }

    // Every other scope names a channel.
    if (handle == 0)
        return Answer(ZEKO_ERROR_ILLCLIENT);
    switch (info.readScope) {
    case ReadScope::AnyChannel:
        return ReadHandleValue(info.number, handle);
    case ReadScope::UsbIdentification:
        if (HandleDeviceType(handle) != ZEKO_USB)
            return Answer(ZEKO_ERROR_ILLPARAMTYPE);
        return ReadIdentification(info, handle);
    default:
        break;
    }
    if (CanChannel *channel = g_api.FindChannel(handle))
        return ReadChannelValue(info.number, *channel);
    if (info.readScope == ReadScope::Own)
        return Answer(ZEKO_ERROR_NOT_INITIALIZED);
    return ReadOtherChannel(info, handle);
}

ResultCode CopyValue(CallerBuffer &buffer, uint32_t bufferLength, const ParameterValue &value)
{
    using Kind = ParameterValue::Kind;
    switch (value.kind) {
    case Kind::Number:
        return CopyNumber(buffer, bufferLength, value.number, false);
    case Kind::Number64:
        return CopyNumber(buffer, bufferLength, value.number, true);
    case Kind::Text:
        return CopyText(buffer, bufferLength, value.text.size(), LocaleNarrow(value.text));
    case Kind::AnsiText:
        return CopyText(buffer, bufferLength, value.text.size(),
                        WideToAnsi(value.text, AnsiCodePage::System));
    case Kind::Records:
        return CopyRecords(buffer, bufferLength, value.records);
    }
    return ZEKO_ERROR_UNKNOWN;
}

}  // namespace

ResultCode ReadParameter(const ParameterInfo &info, ChannelHandle handle, void *buffer,
                         uint32_t bufferLength)
{
    ParameterRead read = ReadInScope(info, handle);
    if (read.result != ZEKO_ERROR_OK)
        return read.result;
    GuardedCallerBuffer caller(buffer);
    return CopyValue(caller, bufferLength, read.value);
}
