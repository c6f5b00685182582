#include "api/parameters/ParameterSet.h"

#include "base/AnsiText.h"
#include "api/ApiState.h"
#include "channel/CanChannel.h"
#include "base/ChannelHandle.h"
#include "api/parameters/GuardedCallerBuffer.h"
#include "api/Identification.h"
#include "registry/InstanceSlot.h"
#include "api/parameters/ParameterCopy.h"
#include "api/parameters/ParameterText.h"
#include "api/parameters/TraceParameters.h"
#include "driverclient/Utilities.h"
#include "driverclient/DriverClient.h"
#include "api/ApiLog.h"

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

bool IsFlag(uint64_t value) { return value <= 1; }

// The settings that can open or close the log, or change its flags, while
// the call runs.
bool ChangesLog(uint8_t number)
{
    switch (number) {
    case ZEKO_LOG_LOCATION:
    case ZEKO_LOG_STATUS:
    case ZEKO_LOG_CONFIGURE:
    case ZEKO_LOG_TEXT:
        return true;
    default:
        return false;
    }
}

// The rows that act on a channel of this process: handle 0, no such
// channel, then the row's check of the value, then the action, whose status
// is the result.
template <class Action>
ResultCode OnChannel(ChannelHandle handle, bool valueOk, Action action)
{
    if (handle == 0)
        return ZEKO_ERROR_ILLCLIENT;
    CanChannel *channel = g_api.FindChannel(handle);
    if (!channel)
        return ZEKO_ERROR_NOT_INITIALIZED;
    if (!valueOk)
        return ZEKO_ERROR_ILLPARAMVAL;
    return action(*channel);
}

// A setting method of the channel, called with its status place.
template <class Method, class... Args>
ResultCode StatusOf(CanChannel &channel, Method method, Args... args)
{
    ResultCode status = ZEKO_ERROR_OK;
    (channel.*method)(args..., &status);
    return status;
}

// A setting kept for the next initialisation of a channel that this
// process has not initialised; refused while another instance uses it.
ResultCode SetPreset(Preset preset, ChannelHandle handle, bool on)
{
    const DeviceType type = HandleDeviceType(handle);
    const uint8_t index = HandleIndex(handle);
    if (ResultCode refused = TestChannelUsage(type, index, ZEKO_ERROR_HWINUSE);
        refused != ZEKO_ERROR_OK)
        return refused;
    g_api.SetPresetBit(preset, type, index, on);
    return ZEKO_ERROR_OK;
}

ResultCode SetMessageFilter(CanChannel &channel, bool open)
{
    ResultCode status = ZEKO_ERROR_OK;
    if (open)
        channel.OpenFilter(&status);
    else
        channel.CloseFilter(&status);
    return status;
}

// Switching the reset on while the controller is bus-off resets it at once.
ResultCode SetBusOffAutoReset(CanChannel &channel, bool on)
{
    const bool switchedOn = on && !channel.busOffAutoReset();
    channel.SetBusOffAutoReset(on);
    if (switchedOn) {
        ResultCode word = ZEKO_ERROR_OK;
        if (channel.GetStatus(&word) && (word & ZEKO_ERROR_BUSOFF))
            ZEKO_ResetHardware(channel.deviceType(), channel.hardwareHandle());
    }
    return ZEKO_ERROR_OK;
}

// The client is reset in any case, which empties its receive queue.
ResultCode SetReceiveStatus(CanChannel &channel, bool on)
{
    if (channel.receiveEnabled() != on) {
        channel.SetReceiveEnabled(on);
        // A disabled channel's event must not be signalled by the driver.
        channel.SetReceiveEvent(on ? channel.receiveEvent() : 0);
    }
    channel.Reset(nullptr);
    return ZEKO_ERROR_OK;
}

ResultCode SetReceiveEvent(CanChannel &channel, uint64_t event)
{
    ResultCode status = ZEKO_ERROR_OK;
    if (channel.SetReceiveEvent(event, &status))
        channel.SetReceiveEventHandle(event);
    return status;
}

// A filter that admits everything is closed first, so that the acceptance
// filter alone decides.
ResultCode SetAcceptanceFilter(CanChannel &channel, uint64_t value, bool extended)
{
    ResultCode status = ZEKO_ERROR_OK;
    if (!channel.CloseFullyOpenFilter(&status))
        return status;
    return StatusOf(channel, &CanChannel::SetAcceptanceFilter, value, extended);
}

ResultCode SetUseHardwareStatus(CanChannel &channel, bool on)
{
    // A CAN FD channel always uses the hardware's status.
    if (channel.canFdMode()) {
        channel.SetLastStatus(ZEKO_ERROR_NOT_ALLOWED);
        return ZEKO_ERROR_NOT_ALLOWED;
    }
    channel.SetUseHardwareStatus(on);
    channel.SetLastStatus(ZEKO_ERROR_OK);
    return ZEKO_ERROR_OK;
}

// Listen-only mode and receive status: a channel of this process is set at
// once, any other channel gets a preset.
ResultCode SetOwnOrPreset(ChannelHandle handle, uint64_t value, Preset preset,
                          ResultCode (*own)(CanChannel &, bool))
{
    if (handle == 0)
        return ZEKO_ERROR_ILLCLIENT;
    if (!IsFlag(value))
        return ZEKO_ERROR_ILLPARAMVAL;
    if (CanChannel *channel = g_api.FindChannel(handle))
        return own(*channel, value == 1);
    return SetPreset(preset, handle, value == 1);
}

ResultCode SetListenOnlyNow(CanChannel &channel, bool on)
{
    return StatusOf(channel, &CanChannel::SetListenOnly, on);
}

ResultCode SetBitrateAdapting(ChannelHandle handle, uint64_t value)
{
    if (handle == 0)
        return ZEKO_ERROR_ILLCLIENT;
    // The bit rate of an initialised channel is settled.
    if (g_api.FindChannel(handle))
        return ZEKO_ERROR_NOT_ALLOWED;
    if (!IsFlag(value))
        return ZEKO_ERROR_ILLPARAMVAL;
    return SetPreset(Preset::BitrateAdapting, handle, value == 1);
}

ResultCode SetIdentifying(ChannelHandle handle, uint64_t value)
{
    if (handle == 0)
        return ZEKO_ERROR_ILLCLIENT;
    if (!IsFlag(value))
        return ZEKO_ERROR_ILLPARAMVAL;
    return SetChannelIdentifying(handle, value == 1);
}

ResultCode SetLibraryParameter(uint8_t number, ChannelHandle handle, const SetValueArg &value)
{
    if (handle != 0)
        return ZEKO_ERROR_ILLCLIENT;
    const uint32_t number32 = static_cast<uint32_t>(value.number);
    switch (number) {
    case ZEKO_LOG_LOCATION:
        return SetLogLocation(value.text);
    case ZEKO_LOG_STATUS:
        return SetLogStatus(number32);
    case ZEKO_LOG_CONFIGURE:
        return SetLogConfiguration(number32);
    default:
        return SetLogText(value.text);
    }
}

// What each parameter does with its value.
ResultCode Act(uint8_t number, ChannelHandle handle, const SetValueArg &value)
{
    const uint64_t v = value.number;
    const uint32_t v32 = static_cast<uint32_t>(v);
    const bool on = v == 1;
    switch (number) {
    case ZEKO_DEVICE_ID:
        return OnChannel(handle, true, [&](CanChannel &c) {
            return StatusOf(c, &CanChannel::SetDeviceId, v32);
        });
    case ZEKO_5VOLTS_POWER:
        return OnChannel(handle, IsFlag(v), [&](CanChannel &c) {
            return StatusOf(c, &CanChannel::SetFiveVoltsPower, on);
        });
    case ZEKO_RECEIVE_EVENT:
        return OnChannel(handle, true, [&](CanChannel &c) { return SetReceiveEvent(c, v); });
    case ZEKO_MESSAGE_FILTER:
        return OnChannel(handle, IsFlag(v), [&](CanChannel &c) { return SetMessageFilter(c, on); });
    case ZEKO_BUSOFF_AUTORESET:
        return OnChannel(handle, IsFlag(v), [&](CanChannel &c) { return SetBusOffAutoReset(c, on); });
    case ZEKO_LISTEN_ONLY:
        return SetOwnOrPreset(handle, v, Preset::ListenOnly, SetListenOnlyNow);
    case ZEKO_LOG_LOCATION:
    case ZEKO_LOG_STATUS:
    case ZEKO_LOG_CONFIGURE:
    case ZEKO_LOG_TEXT:
        return SetLibraryParameter(number, handle, value);
    case ZEKO_RECEIVE_STATUS:
        return SetOwnOrPreset(handle, v, Preset::ReceiveStatus, SetReceiveStatus);
    case ZEKO_TRACE_LOCATION:
    case ZEKO_TRACE_STATUS:
    case ZEKO_TRACE_SIZE:
    case ZEKO_TRACE_CONFIGURE:
        // Each checks its own value.
        return OnChannel(handle, true, [&](CanChannel &c) {
            return SetTraceParameter(number, c, v32, value.text);
        });
    case ZEKO_CHANNEL_IDENTIFYING:
        return SetIdentifying(handle, v);
    case ZEKO_BITRATE_ADAPTING:
        return SetBitrateAdapting(handle, v);
    case ZEKO_ALLOW_STATUS_FRAMES:
        return OnChannel(handle, IsFlag(v), [&](CanChannel &c) {
            return StatusOf(c, &CanChannel::SetAllowStatusFrames, on);
        });
    case ZEKO_ALLOW_RTR_FRAMES:
        return OnChannel(handle, IsFlag(v), [&](CanChannel &c) {
            return StatusOf(c, &CanChannel::SetAllowRtrFrames, on);
        });
    case ZEKO_ALLOW_ERROR_FRAMES:
        return OnChannel(handle, IsFlag(v), [&](CanChannel &c) {
            return StatusOf(c, &CanChannel::SetAllowErrorFrames, on);
        });
    case ZEKO_INTERFRAME_DELAY:
        // Negative as a signed number.
        return OnChannel(handle, v32 < 0x80000000u, [&](CanChannel &c) {
            return StatusOf(c, &CanChannel::SetInterframeDelay, v32);
        });
    case ZEKO_ACCEPTANCE_FILTER_11BIT:
    case ZEKO_ACCEPTANCE_FILTER_29BIT:
        return OnChannel(handle, true, [&](CanChannel &c) {
            return SetAcceptanceFilter(c, v, number == ZEKO_ACCEPTANCE_FILTER_29BIT);
        });
    case ZEKO_IO_DIGITAL_CONFIGURATION:
        return OnChannel(handle, true, [&](CanChannel &c) {
            return StatusOf(c, &CanChannel::SetDigitalIoConfiguration, v32);
        });
    case ZEKO_IO_DIGITAL_VALUE:
        return OnChannel(handle, true, [&](CanChannel &c) {
            return StatusOf(c, &CanChannel::SetDigitalIoValue, v32);
        });
    case ZEKO_IO_DIGITAL_SET:
        return SetDigitalIoBits(handle, v32);
    case ZEKO_IO_DIGITAL_CLEAR:
        return OnChannel(handle, true, [&](CanChannel &c) {
            return StatusOf(c, &CanChannel::ClearDigitalIoBits, v32);
        });
    case ZEKO_ALLOW_ECHO_FRAMES:
        return SetEchoFrames(handle, v32, true);
    case ZEKO_ALLOW_ECHO_FRAMES_NOCHECK:
        return SetEchoFrames(handle, v32, false);
    case ZEKO_USE_HARDWARE_STATUS:
        return OnChannel(handle, IsFlag(v), [&](CanChannel &c) { return SetUseHardwareStatus(c, on); });
    default:
        return ZEKO_ERROR_ILLPARAMTYPE;
    }
}

}  // namespace

ResultCode SetEchoFrames(ChannelHandle handle, uint32_t value, bool checkDriverVersion)
{
    if (handle == 0)
        return ZEKO_ERROR_ILLCLIENT;
    // Before the look-up: it also answers for channels of other processes.
    if (checkDriverVersion && !IsDriverVersion43OrLater(HandleDeviceType(handle)))
        return ZEKO_ERROR_ILLPARAMTYPE;
    CanChannel *channel = g_api.FindChannel(handle);
    if (!channel)
        return ZEKO_ERROR_NOT_INITIALIZED;
    if (!IsFlag(value))
        return ZEKO_ERROR_ILLPARAMVAL;
    return StatusOf(*channel, &CanChannel::SetEchoFrames, value == 1);
}

ResultCode SetDigitalIoBits(ChannelHandle handle, uint32_t bits)
{
    return OnChannel(handle, true, [&](CanChannel &c) {
        return StatusOf(c, &CanChannel::SetDigitalIoBits, bits);
    });
}

ResultCode SetParameter(const ParameterInfo &info, ChannelHandle handle, void *buffer,
                        uint32_t bufferLength, std::wstring &text)
{
    const SetValueArg value = ReadValue(info, buffer, bufferLength);
    if (g_api.WantsLine(ZEKO_LOGFLAG_PARAMETERS) || ChangesLog(info.number))
        text = SetValueNamedText(&info, handle, AddressText(buffer), value, bufferLength);
    return Act(info.number, handle, value);
}
