// CanChannelSettings.cpp - settings of an own channel's hardware, net or
// client in the driver. Each changes the driver first and the channel's
// own copy only when the driver accepted; on a channel that is not
// connected all but SetListenOnly answer 0x4000000 without a request.
#include "channel/CanChannel.h"

#include "channel/HardwareQueries.h"
#include "driverclient/DriverClient.h"

bool CanChannel::SetDeviceId(uint32_t value, ResultCode *status)
{
    if (RefuseUnconnected(status))
        return false;
    return Store(ZEKO_SetHwParam(deviceType_, hardwareHandle_, 50, value), status);
}

bool CanChannel::SetFiveVoltsPower(bool on, ResultCode *status)
{
    if (RefuseUnconnected(status))
        return false;
    return Store(ZEKO_SetHwParam(deviceType_, hardwareHandle_, 79, on ? 1 : 0), status);
}

bool CanChannel::SetReceiveEvent(uint64_t event, ResultCode *status)
{
    if (RefuseUnconnected(status))
        return false;
    return Store(ZEKO_SetClientParam(deviceType_, clientHandle_, 26, event), status);
}

bool CanChannel::SetListenOnly(bool on, ResultCode *status)
{
    // While the channel opens it has a net but no connection yet.
    const ResultCode result = connected_
                                  ? ZEKO_SetHwParam(deviceType_, hardwareHandle_, 49, on ? 1 : 0)
                                  : ZEKO_SetNetParam(deviceType_, netHandle_, 49, on ? 1 : 0);
    return Store(result, status);
}

bool CanChannel::SetAllowStatusFrames(bool on, ResultCode *status)
{
    if (RefuseUnconnected(status))
        return false;
    if (!Store(ZEKO_SetClientParam(deviceType_, clientHandle_, 120, on ? 1 : 0), status))
        return false;
    allowStatusRecords_ = on ? 1 : 0;
    return true;
}

bool CanChannel::SetAllowRtrFrames(bool on, ResultCode *status)
{
    if (RefuseUnconnected(status))
        return false;
    if (!Store(ZEKO_SetClientParam(deviceType_, clientHandle_, 119, on ? 1 : 0), status))
        return false;
    allowRemoteFrames_ = on ? 1 : 0;
    return true;
}

bool CanChannel::SetAllowErrorFrames(bool on, ResultCode *status)
{
    if (RefuseUnconnected(status))
        return false;
    if (!Store(ZEKO_SetClientParam(deviceType_, clientHandle_, 53, on ? 1 : 0), status))
        return false;
    allowErrorFrames_ = on ? 1 : 0;
    return true;
}

bool CanChannel::SetInterframeDelay(uint32_t value, ResultCode *status)
{
    if (RefuseUnconnected(status))
        return false;
    // The hardware's largest delay; 0 when it has none.
    uint32_t largest = 0;
    if (!Store(ReadHwParam(147, largest), status))
        return false;
    if (largest == 0)
        return Store(ZEKO_ERROR_ILLPARAMTYPE, status);
    if (value > largest)
        return Store(ZEKO_ERROR_ILLPARAMVAL, status);
    return Store(ZEKO_SetClientParam(deviceType_, clientHandle_, 147, value), status);
}

bool CanChannel::SetAcceptanceFilter(uint64_t value, bool extended, ResultCode *status)
{
    if (RefuseUnconnected(status))
        return false;
    const uint32_t code = static_cast<uint32_t>(value >> 32);
    const uint32_t mask = static_cast<uint32_t>(value);
    if (!Store(ZEKO_SetClientFilter(deviceType_, clientHandle_, netHandle_, extended ? 1 : 0, code,
                                    mask),
               status))
        return false;
    // Judged by the 29-bit space whatever the flag, so an 11-bit filter with
    // mask 0x7FF counts as neither open nor closed.
    filterFullyOpen_ = (code == 0 && mask == kAllIdentifiers29) ? 1 : 0;
    filterClosed_ = (code == 0xFFFFFFFFu && mask == 0) ? 1 : 0;
    return true;
}

bool CanChannel::WriteDigitalIoRecord(uint16_t type, uint32_t value, ResultCode *status)
{
    if (RefuseUnconnected(status))
        return false;
    ZekoValueRecord record = DigitalIoRecord(type, hardwareHandle_, value);
    return Store(ZEKO_SetParam(deviceType_, &record), status);
}

bool CanChannel::SetDigitalIoConfiguration(uint32_t value, ResultCode *status)
{
    return WriteDigitalIoRecord(kDigitalIoConfiguration, value, status);
}

bool CanChannel::SetDigitalIoValue(uint32_t value, ResultCode *status)
{
    return WriteDigitalIoRecord(kDigitalIoValue, value, status);
}

bool CanChannel::SetDigitalIoBits(uint32_t value, ResultCode *status)
{
    return WriteDigitalIoRecord(kDigitalIoSetBits, value, status);
}

bool CanChannel::ClearDigitalIoBits(uint32_t value, ResultCode *status)
{
    return WriteDigitalIoRecord(kDigitalIoClearBits, value, status);
}

bool CanChannel::SetEchoFrames(bool on, ResultCode *status)
{
    if (RefuseUnconnected(status))
        return false;
    ResultCode result = ZEKO_ERROR_OK;
    if (IsOldFirmwareDevice(&result))
        return Store(ZEKO_ERROR_ILLPARAMTYPE, status);
    if (!Store(result, status))
        return false;
    if (!Store(ZEKO_SetNetParam(deviceType_, netHandle_, 29, on ? 1 : 0), status))
        return false;
    if (!Store(ZEKO_SetClientParam(deviceType_, clientHandle_, 28, on ? 1 : 0), status))
        return false;
    echoFramesAllowed_ = on ? 1 : 0;
    return true;
}
