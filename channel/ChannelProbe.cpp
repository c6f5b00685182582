// ChannelProbe.cpp - probing channels with a temporary channel object.
#include "channel/ChannelProbe.h"

#include "base/AnsiText.h"
#include "channel/CanChannel.h"
#include "channel/CanChannelSearch.h"
#include "registry/ChannelAvailability.h"
#include "base/ChannelHandle.h"
#include "channel/HardwareQueries.h"
#include "registry/InstanceSlot.h"
#include "channel/QuillmoreNames.h"
#include "driverclient/DriverClient.h"

namespace {

uint8_t ConditionOfProbeStatus(ResultCode status)
{
    switch (status) {
    case ZEKO_ERROR_NETINUSE:
        return kChannelOwnNetOnHardware;
    case ZEKO_ERROR_NODRIVER:
    case ZEKO_ERROR_ILLHW:
    case ZEKO_ERROR_ILLPARAMVAL:
        return kChannelUnavailable;
    case ZEKO_ERROR_HWINUSE:
    case ZEKO_ERROR_ILLNET:
    case ZEKO_ERROR_ILLMODE:
    case ZEKO_ERROR_NOT_INITIALIZED:
        return kChannelOccupied;
    default:
        return kChannelAvailable;
    }
}

}  // namespace

bool CanChannel::ConnectHardwareNet(uint8_t *found)
{
    if (found)
        *found = 0;
    lastStatus_ = ZEKO_GetHwParam(deviceType_, hardwareHandle_, 6, &netHandle_, 1);
    if (lastStatus_ != ZEKO_ERROR_OK)
        return false;
    if (netHandle_ == 0)
        return FindOrRegisterNet(true);

    char text[22] = {};
    lastStatus_ = ZEKO_GetNetParam(deviceType_, netHandle_, 3, text, sizeof(text));
    if (found)
        *found = 1;
    // An unreadable name is the empty text, which is never an own name.
    const std::wstring name =
        lastStatus_ == ZEKO_ERROR_OK ? AnsiToWide(text, AnsiCodePage::System) : std::wstring();
    // Another application's net is its configuration, idle or not: the
    // probe does not hold it, so its close leaves it in the driver.
    if (!IsLibraryNetName(deviceType_, name))
        netHandle_ = 0;
    return IsOwnNetName(name);
}

bool CanChannel::ProbeOpen(ResultCode *status, uint8_t *hardware)
{
    if (connected_)
        Close();
    // Under the stale-nets lock no initialisation of another process claims
    // the channel and no removal of stale nets runs, so the probe's client
    // and net stay its own until its close removes them. A channel that is
    // claimed already (in use, or being attached) keeps its markers, client
    // and net to itself: the probe only finds its hardware.
    StaleNetsLock lock;
    const bool claimed = IsChannelClaimed(deviceType_, index_);
    lastStatus_ = ZEKO_OpenDevice(deviceType_);
    if (lastStatus_ == ZEKO_ERROR_OK && FindHardware(true)) {
        if (claimed) {
            netHandle_ = 0;
            lastStatus_ = ZEKO_ERROR_NOT_INITIALIZED;
        } else if (RegisterClient()) {
            uint8_t found = 0;
            if (!ConnectHardwareNet(&found))
                lastStatus_ = ZEKO_ERROR_ILLNET;
            else if (found)
                lastStatus_ = ZEKO_ERROR_NETINUSE;
        }
    }
    if (hardware)
        *hardware = hardwareHandle_;
    // Close removes the probe's client and asks the driver to remove the
    // net it holds (one it registered or one of this library's names),
    // which the driver keeps while other clients use it.
    const ResultCode result = lastStatus_;
    Close();
    lastStatus_ = result;
    if (status)
        *status = result;
    return result == ZEKO_ERROR_OK || result == ZEKO_ERROR_IRREGULARITIES;
}

bool CanChannel::ProbeOpenFD(ResultCode *status, uint8_t *hardware)
{
    canFdMode_ = 1;
    return ProbeOpen(status, hardware);
}

bool ProbeChannel(DeviceType deviceType, uint8_t index, uint8_t *hardware, ResultCode &status)
{
    CanChannel probe(deviceType, index, kProbeBtr0Btr1, 0, 0, 0);
    bool ok = probe.ProbeOpen(&status, hardware);
    if (!ok && status != ZEKO_ERROR_NETINUSE)
        ok = probe.ProbeOpenFD(&status, hardware);
    return ok;
}

uint8_t ProbeHardware(DeviceType deviceType, uint8_t index, bool canFd)
{
    CanChannel probe(deviceType, index, kProbeBtr0Btr1, 0, 0, 0);
    uint8_t hardware = 0;
    ResultCode ignored = ZEKO_ERROR_OK;
    if (canFd)
        probe.ProbeOpenFD(&ignored, &hardware);
    else
        probe.ProbeOpen(&ignored, &hardware);
    return hardware;
}

uint8_t GetChannelCondition(ChannelHandle handle)
{
    const DeviceType type = HandleDeviceType(handle);
    const uint8_t index = HandleIndex(handle);
    const bool isaDriver4 = DriverMajorAtLeast4(ZEKO_ISA);
    const bool dongleDriver4 = DriverMajorAtLeast4(ZEKO_DNG);

    const uint8_t availability = TestChannelAvailability(CollectInstanceUsage().mask, type, index);
    // Invalid reads as unavailable (0) and in use as occupied (2).
    if (availability != kChannelFree)
        return availability;
    // Older ISA and dongle drivers know no hardware before it is registered.
    if ((type == ZEKO_DNG && !dongleDriver4) || (type == ZEKO_ISA && !isaDriver4))
        return kChannelAvailable;

    ResultCode status = 0;
    ProbeChannel(type, index, nullptr, status);
    return ConditionOfProbeStatus(status);
}

ResultCode ProbeChannelFeatures(ChannelHandle handle, uint32_t &features)
{
    const DeviceType type = HandleDeviceType(handle);
    const uint8_t index = HandleIndex(handle);

    if (ResultCode refused = TestChannelUsage(type, index, ZEKO_ERROR_NOT_INITIALIZED);
        refused != ZEKO_ERROR_OK)
        return refused;
    if (type == ZEKO_ISA || type == ZEKO_DNG) {
        features = 0;
        return ZEKO_ERROR_NOT_ALLOWED;
    }

    CanChannel probe(type, index, kProbeBtr0Btr1, 0, 0, 0);
    ResultCode status = 0;
    uint8_t hardware = 0;
    probe.ProbeOpen(&status, &hardware);
    if (status == ZEKO_ERROR_ILLMODE)
        probe.ProbeOpenFD(&status, &hardware);
    if (hardware == 0)
        return status;
    features = QueryHardwareFeatures(type, hardware, nullptr);
    return ZEKO_ERROR_OK;
}
