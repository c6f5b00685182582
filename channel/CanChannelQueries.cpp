// CanChannelQueries.cpp - what the driver holds for an own channel: its bit
// rate and timing, modes, frame kinds, filters, I/O and echo frames. None
// of them changes a setting in the driver.
#include "channel/CanChannel.h"

#include "channel/HardwareQueries.h"
#include "base/TextToNumber.h"
#include "driverclient/DriverClient.h"

namespace {

constexpr uint32_t kNoValue32 = 0xFFFFFFFFu;
constexpr uint64_t kNoValue64 = ~0ull;

// Its firmware before major version 4 has no echo frames.
constexpr wchar_t kOldFirmwarePartNumber[] = L"QRTZ-004410/004411";

uint32_t FlagOf(uint32_t value)
{
    return static_cast<int32_t>(value) > 0 ? 1 : 0;
}

}  // namespace

uint8_t CanChannel::GetNetHardware(ResultCode *status)
{
    if (RefuseUnconnected(status))
        return 0;
    uint32_t value = 0;
    if (!Store(ReadNetParam(19, value), status))
        return 0;
    return static_cast<uint8_t>(value);
}

uint16_t CanChannel::GetBitrate(ResultCode *status)
{
    // A net bound to a hardware runs the hardware's rate.
    const uint8_t netHardware = GetNetHardware();
    if (RefuseUnconnected(status))
        return 0;
    if (canFdMode_) {
        Store(ZEKO_ERROR_NOT_ALLOWED, status);
        return 0;
    }
    uint32_t value = 0;
    const ResultCode result = netHardware != 0 ? ReadHwParam(7, value) : ReadNetParam(7, value);
    if (!Store(result, status))
        return 0;
    btr0btr1_ = static_cast<uint16_t>(value);
    return btr0btr1_;
}

std::wstring CanChannel::GetFdBitrateText(ResultCode *status)
{
    if (RefuseUnconnected(status))
        return std::wstring();
    if (!canFdMode_) {
        Store(ZEKO_ERROR_NOT_ALLOWED, status);
        return std::wstring();
    }
    const uint8_t netHardware = GetNetHardware();
    ZekoFdTimingRecord record = netHardware != 0
                                    ? TimingRequest(ZEKO_OBJECT_HARDWARE, netHardware)
                                    : TimingRequest(ZEKO_OBJECT_NET, netHandle_);
    if (!Store(ZEKO_GetParam(deviceType_, &record), status))
        return std::wstring();
    fdTiming_ = FdBitTimingFromRecord(record);
    return fdTiming_.ToText();
}

uint32_t CanChannel::GetBusSpeed(bool nominal, ResultCode *status)
{
    FdBitTiming timing;
    if (canFdMode_) {
        GetFdBitrateText();
        timing = fdTiming_;
    } else {
        timing = TimingOfBtr0Btr1(GetBitrate());
    }
    if (status)
        *status = lastStatus_;
    if (lastStatus_ != ZEKO_ERROR_OK)
        return 0;
    return nominal ? timing.NominalBitRate() : timing.DataBitRate();
}

uint32_t CanChannel::GetListenOnly(ResultCode *status)
{
    if (RefuseUnconnected(status))
        return 0;
    uint32_t value = 0;
    if (!Store(ReadHwParam(49, value), status))
        return 0;
    return FlagOf(value);
}

uint32_t CanChannel::ReadClientFlag(uint16_t param, ResultCode *status)
{
    if (RefuseUnconnected(status))
        return 0;
    uint32_t value = 0;
    if (!Store(ReadClientParam(param, value), status))
        return 0;
    return FlagOf(value);
}

// A frame kind reaches the application only when the driver delivers it
// and the channel lets it through, and the two switches may differ: a new
// client gets error frames from the driver while the channel refuses them,
// until the first one refused switches them off there too, and another
// client may change the driver's switch behind the channel's back. So the
// value is both; the driver is still asked, for its result and its switch.
uint32_t CanChannel::ReadFrameKindSwitch(uint16_t param, uint8_t allowed, ResultCode *status)
{
    return ReadClientFlag(param, status) & allowed;
}

uint32_t CanChannel::GetAllowErrorFrames(ResultCode *status)
{
    return ReadFrameKindSwitch(53, allowErrorFrames_, status);
}

uint32_t CanChannel::GetAllowStatusFrames(ResultCode *status)
{
    return ReadFrameKindSwitch(120, allowStatusRecords_, status);
}

uint32_t CanChannel::GetAllowRtrFrames(ResultCode *status)
{
    return ReadFrameKindSwitch(119, allowRemoteFrames_, status);
}

uint32_t CanChannel::GetInterframeDelay(ResultCode *status)
{
    if (RefuseUnconnected(status))
        return kNoValue32;
    // The hardware's limit only tells whether it has a delay at all.
    uint32_t limit = 0;
    if (!Store(ReadHwParam(147, limit), status))
        return kNoValue32;
    uint32_t value = 0;
    if (!Store(ReadClientParam(147, value), status))
        return kNoValue32;
    return value;
}

uint64_t CanChannel::GetAcceptanceFilter(bool extended, ResultCode *status)
{
    if (RefuseUnconnected(status))
        return kNoValue64;
    uint32_t code = 0;
    uint32_t mask = 0;
    if (!Store(ReadClientParam(extended ? 8 : 54, code), status))
        return kNoValue64;
    if (!Store(ReadClientParam(extended ? 9 : 55, mask), status))
        return kNoValue64;
    return static_cast<uint64_t>(code) << 32 | mask;
}

uint32_t CanChannel::ReadDigitalIoRecord(uint16_t type, ResultCode *status)
{
    if (RefuseUnconnected(status))
        return kNoValue32;
    ZekoValueRecord record = DigitalIoRecord(type, hardwareHandle_);
    if (!Store(ZEKO_GetParam(deviceType_, &record), status))
        return kNoValue32;
    return record.field[1];
}

uint32_t CanChannel::GetDigitalIoConfiguration(ResultCode *status)
{
    return ReadDigitalIoRecord(kDigitalIoConfiguration, status);
}

uint32_t CanChannel::GetDigitalIoValue(ResultCode *status)
{
    return ReadDigitalIoRecord(kDigitalIoValue, status);
}

uint32_t CanChannel::GetAnalogIoValue(ResultCode *status)
{
    return ReadDigitalIoRecord(kAnalogIoValue, status);
}

uint64_t CanChannel::GetReceiveEvent(ResultCode *status)
{
    if (RefuseUnconnected(status))
        return kNoValue64;
    uint64_t event = 0;
    if (!Store(ZEKO_GetClientParam(deviceType_, clientHandle_, 26, &event, sizeof(event)),
               status))
        return kNoValue64;
    return event;
}

uint32_t CanChannel::GetEchoFrames(ResultCode *status)
{
    if (RefuseUnconnected(status))
        return 0;
    ResultCode result = ZEKO_ERROR_OK;
    if (IsOldFirmwareDevice(&result)) {
        Store(ZEKO_ERROR_ILLPARAMTYPE, status);
        return 0;
    }
    if (!Store(result, status))
        return 0;
    // Echoes need the net's and then the client's switch.
    uint32_t value = 0;
    if (!Store(ReadNetParam(29, value), status) || value == 0)
        return 0;
    if (!Store(ReadClientParam(28, value), status))
        return 0;
    return value != 0 ? 1 : 0;
}

bool CanChannel::IsOldFirmwareDevice(ResultCode *status)
{
    ResultCode result = ZEKO_ERROR_OK;
    const std::wstring partNumber = QueryPartNumber(deviceType_, hardwareHandle_, &result);
    bool old = false;
    if (result == ZEKO_ERROR_OK && partNumber == kOldFirmwarePartNumber) {
        const std::wstring firmware =
            QueryFirmwareVersionText(deviceType_, hardwareHandle_, &result);
        // A version read from the driver always begins with its major number.
        if (result == ZEKO_ERROR_OK)
            old = static_cast<int32_t>(TextToNumber(firmware.substr(0, firmware.find(L'.')))) < 4;
    }
    Store(result, status);
    return old;
}

uint8_t CanChannel::GetFilterState()
{
    if (!connected_) {
        lastStatus_ = ZEKO_ERROR_NOT_INITIALIZED;
        return 0;
    }
    return filterFullyOpen_ ? 1 : filterClosed_ ? 0 : 2;
}
