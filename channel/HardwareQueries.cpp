#include "channel/HardwareQueries.h"

#include "base/AnsiText.h"
#include "channel/FdBitTiming.h"
#include "base/WideFormat.h"
#include "driverclient/DriverClient.h"

namespace {

constexpr uint16_t kTextRead = 260;

ResultCode Report(ResultCode result, ResultCode *status)
{
    if (status)
        *status = result;
    return result;
}

uint32_t ReadNumber(DeviceType d, uint8_t hardware, uint16_t param, ResultCode *status)
{
    uint32_t value = 0;
    if (Report(ZEKO_GetHwParam(d, hardware, param, &value, sizeof(value)), status) !=
        ZEKO_ERROR_OK)
        return 0;
    return value;
}

std::wstring ReadText(DeviceType d, uint8_t hardware, uint16_t param, ResultCode *status)
{
    char text[kTextRead] = {};
    if (Report(ZEKO_GetHwParam(d, hardware, param, text, sizeof(text)), status) !=
        ZEKO_ERROR_OK)
        return std::wstring();
    return AnsiToWide(text, AnsiCodePage::System);
}

}  // namespace

ZekoValueRecord DigitalIoRecord(uint16_t type, uint8_t hardware, uint32_t value)
{
    ZekoValueRecord record{};
    record.size = 20;
    record.type = type;
    record.kind = ZEKO_OBJECT_HARDWARE;
    record.index = hardware;
    record.field[1] = value;
    return record;
}

uint32_t QueryHardwareFeatures(DeviceType deviceType, uint8_t hardware, ResultCode *status)
{
    uint32_t features = 0;
    uint32_t value = 0;
    if (ZEKO_GetHwParam(deviceType, hardware, 127, &value, sizeof(value)) == ZEKO_ERROR_OK &&
        value != 0)
        features |= kFeatureCanFd;
    value = 0;
    if (ZEKO_GetHwParam(deviceType, hardware, 147, &value, sizeof(value)) == ZEKO_ERROR_OK &&
        value != 0)
        features |= kFeatureInterframeDelay;
    ZekoValueRecord record = DigitalIoRecord(kDigitalIoConfiguration, hardware);
    if (Report(ZEKO_GetParam(deviceType, &record), status) == ZEKO_ERROR_OK)
        features |= kFeatureDigitalIo;
    return features;
}

std::wstring QueryHardwareName(DeviceType deviceType, uint8_t hardware, ResultCode *status)
{
    return ReadText(deviceType, hardware, 3, status);
}

uint32_t QueryControllerNumber(DeviceType deviceType, uint8_t hardware, ResultCode *status)
{
    return ReadNumber(deviceType, hardware, 35, status);
}

uint32_t QueryDeviceId(DeviceType deviceType, uint8_t hardware, ResultCode *status)
{
    return ReadNumber(deviceType, hardware, 50, status);
}

uint32_t QueryFiveVoltsPower(DeviceType deviceType, uint8_t hardware, ResultCode *status)
{
    return ReadNumber(deviceType, hardware, 79, status);
}

uint32_t QueryHardwareBitrate(DeviceType deviceType, uint8_t hardware, ResultCode *status)
{
    return ReadNumber(deviceType, hardware, 7, status);
}

std::wstring QueryHardwareFdBitrateText(DeviceType deviceType, uint8_t hardware,
                                        ResultCode *status)
{
    ZekoFdTimingRecord record = TimingRequest(ZEKO_OBJECT_HARDWARE, hardware);
    if (Report(ZEKO_GetParam(deviceType, &record), status) != ZEKO_ERROR_OK)
        return std::wstring();
    return FdBitTimingFromRecord(record).ToText();
}

std::wstring QueryFirmwareVersionText(DeviceType deviceType, uint8_t hardware,
                                      ResultCode *status)
{
    ZekoValueRecord record{};
    record.size = sizeof(record);
    record.type = 201;
    record.kind = ZEKO_OBJECT_HARDWARE;
    record.index = hardware;
    if (Report(ZEKO_GetParam(deviceType, &record), status) != ZEKO_ERROR_OK)
        return std::wstring();
    return FormatWide(L"%d.%d.%d", static_cast<int>(record.field[0]),
                      static_cast<int>(record.field[1]), static_cast<int>(record.field[2]));
}

std::wstring QueryIpAddress(DeviceType deviceType, uint8_t hardware, ResultCode *status)
{
    return ReadText(deviceType, hardware, 128, status);
}

std::wstring QueryPartNumber(DeviceType deviceType, uint8_t hardware, ResultCode *status)
{
    return ReadText(deviceType, hardware, 130, status);
}
