#include "api/ParameterRead.h"

#include "api/ApiState.h"
#include "api/CanChannel.h"
#include "api/ChannelHandle.h"
#include "api/GuardedCallerBuffer.h"
#include "api/InstanceSlot.h"
#include "api/ParameterCopy.h"
#include "api/Utilities.h"

namespace {

// What a reader is handed: the rewritten handle and, under the own scopes,
// the channel of this process.
struct ReadTarget {
    ChannelHandle handle;
    CanChannel *channel;
};

struct ParameterRead {
    ResultCode result;
    ParameterValue value;
};

ParameterRead Answer(ResultCode result) { return {result, ParameterValue{}}; }

// The number has a row but its value is not read yet: it answers as a
// number that is not served.
ParameterRead NotReadYet() { return Answer(ZEKO_ERROR_ILLPARAMTYPE); }

// What each parameter holds, read where its scope pointed.
ParameterRead ReadValue(uint8_t number, const ReadTarget &target)
{
    switch (number) {
    case ZEKO_API_VERSION:
        return {ZEKO_ERROR_OK, ParameterValue::Text(GetFileVersionString(L"Tarnivella.dll"))};
    case ZEKO_LOG_LOCATION:
        return {ZEKO_ERROR_OK, ParameterValue::Text(GetLogDirectory())};
    case ZEKO_LOG_STATUS:
        return {ZEKO_ERROR_OK, ParameterValue::Flag(g_api.log.IsOpen())};
    case ZEKO_LOG_CONFIGURE:
        return {ZEKO_ERROR_OK, ParameterValue::Unsigned(g_api.logFlags)};
    case ZEKO_LAN_SERVICE_STATUS: {
        ResultCode ignored = 0;
        return {ZEKO_ERROR_OK,
                ParameterValue::Signed(static_cast<int32_t>(GetLanServiceStatus(&ignored)))};
    }
    default:
        return NotReadYet();
    }
}

// The variants that need channel probing; not there yet.
ParameterRead ReadByProbe(const ParameterInfo &, ChannelHandle) { return NotReadYet(); }
ParameterRead ReadByTemporaryChannel(const ParameterInfo &, ChannelHandle) { return NotReadYet(); }
ParameterRead ReadByFeaturesProbe(const ParameterInfo &, ChannelHandle) { return NotReadYet(); }
ParameterRead ReadIdentification(const ParameterInfo &, ChannelHandle) { return NotReadYet(); }

bool PresetBit(Preset preset, DeviceType type, uint8_t index)
{
    switch (preset) {
    case Preset::ListenOnly:
        return g_api.IsListenOnlyPreset(type, index);
    case Preset::ReceiveStatus:
        return g_api.IsReceiveStatusPreset(type, index);
    case Preset::BitrateAdapting:
        return g_api.IsBitrateAdaptingPreset(type, index);
    case Preset::None:
        break;
    }
    return false;
}

// Under an own-else scope, a channel that this process has not initialised.
ParameterRead ReadOtherChannel(const ParameterInfo &info, ChannelHandle handle)
{
    if (info.readScope == ReadScope::OwnElseFeatures)
        return ReadByFeaturesProbe(info, handle);  // it makes its own usage test

    const DeviceType type = HandleDeviceType(handle);
    const uint8_t index = HandleIndex(handle);
    const ChannelUsageRecord usage = CollectInstanceUsage();
    switch (TestChannelAvailability(usage.mask, type, index)) {
    case 0:
        return Answer(ZEKO_ERROR_ILLCLIENT);
    case 1:
        break;
    default:
        return Answer(info.readScope == ReadScope::OwnElsePreset ? ZEKO_ERROR_HWINUSE
                                                                 : ZEKO_ERROR_NOT_INITIALIZED);
    }

    switch (info.readScope) {
    case ReadScope::OwnElsePreset:
        return {ZEKO_ERROR_OK, ParameterValue::Flag(PresetBit(info.preset, type, index))};
    case ReadScope::OwnElseProbe:
        if (type >= 16 || !(info.probeTypes & (1u << type)))
            return Answer(info.excludedResult);
        return ReadByProbe(info, handle);
    default:
        return ReadByTemporaryChannel(info, handle);
    }
}

ParameterRead ReadInScope(const ParameterInfo &info, ChannelHandle handle)
{
    switch (info.readScope) {
    case ReadScope::NotRead:
        return Answer(ZEKO_ERROR_ILLPARAMTYPE);
    case ReadScope::AnyHandle:
        return ReadValue(info.number, {handle, nullptr});
    case ReadScope::Library:
        if (handle != 0)
            return Answer(ZEKO_ERROR_ILLCLIENT);
        return ReadValue(info.number, {handle, nullptr});
    default:
        break;
    }

    // Every other scope names a channel.
    if (handle == 0)
        return Answer(ZEKO_ERROR_ILLCLIENT);
    switch (info.readScope) {
    case ReadScope::AnyChannel:
        return ReadValue(info.number, {handle, nullptr});
    case ReadScope::UsbIdentification:
        if (HandleDeviceType(handle) != ZEKO_USB)
            return Answer(ZEKO_ERROR_ILLPARAMTYPE);
        return ReadIdentification(info, handle);
    default:
        break;
    }
    if (CanChannel *channel = g_api.FindChannel(handle))
        return ReadValue(info.number, {handle, channel});
    if (info.readScope == ReadScope::Own)
        return Answer(ZEKO_ERROR_NOT_INITIALIZED);
    return ReadOtherChannel(info, handle);
}

// The system's ANSI code page (not the thread's): the firmware version and
// the part number reach the caller so.
std::string WideToAnsiCodePage(const std::wstring &text)
{
    if (text.empty())
        return std::string();
    const int length = static_cast<int>(text.size());
    int n = WideCharToMultiByte(CP_ACP, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<size_t>(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_ACP, 0, text.data(), length, narrow.data(), n, nullptr, nullptr);
    return narrow;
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
        return CopyText(buffer, bufferLength, value.text.size(), WideToAnsiCodePage(value.text));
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
