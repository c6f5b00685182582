#include "api/parameters/ParameterValues.h"

#include <vector>

#include "api/ApiState.h"
#include "channel/CanChannel.h"
#include "base/ChannelHandle.h"
#include "channel/ChannelLookup.h"
#include "channel/ChannelProbe.h"
#include "channel/FdBitTiming.h"
#include "channel/HardwareQueries.h"
#include "api/Identification.h"
#include "api/parameters/TraceParameters.h"
#include "driverclient/Utilities.h"

namespace {

ParameterRead Answer(ResultCode result) { return {result, ParameterValue{}}; }

ParameterRead Value(ParameterValue value) { return {ZEKO_ERROR_OK, std::move(value)}; }

// A query's value, kept only when its status is 0.
ParameterRead Queried(ResultCode status, ParameterValue value)
{
    return {status, status == ZEKO_ERROR_OK ? std::move(value) : ParameterValue{}};
}

bool IsHardwareQuery(uint8_t number)
{
    switch (number) {
    case ZEKO_DEVICE_ID:
    case ZEKO_5VOLTS_POWER:
    case ZEKO_HARDWARE_NAME:
    case ZEKO_CONTROLLER_NUMBER:
    case ZEKO_IP_ADDRESS:
    case ZEKO_FIRMWARE_VERSION:
    case ZEKO_DEVICE_PART_NUMBER:
        return true;
    default:
        return false;
    }
}

// The timing fields that a hardware without a CAN FD timing reports as 0.
bool IsZeroTiming(const FdBitTiming &t)
{
    return t.nom_brp == 0 && t.nom_tseg1 == 0 && t.nom_tseg2 == 0 && t.nom_sjw == 0 &&
           t.data_brp == 0 && t.data_tseg1 == 0 && t.data_tseg2 == 0 && t.data_sjw == 0;
}

}  // namespace

ParameterRead ReadHardwareValue(uint8_t number, DeviceType deviceType, uint8_t hardware)
{
    ResultCode status = ZEKO_ERROR_OK;
    switch (number) {
    case ZEKO_DEVICE_ID: {
        const uint32_t id = QueryDeviceId(deviceType, hardware, &status);
        return Queried(status, ParameterValue::Unsigned(id));
    }
    case ZEKO_5VOLTS_POWER: {
        const uint32_t power = QueryFiveVoltsPower(deviceType, hardware, &status);
        return Queried(status, ParameterValue::Flag(static_cast<int32_t>(power) > 0));
    }
    case ZEKO_HARDWARE_NAME: {
        std::wstring name = QueryHardwareName(deviceType, hardware, &status);
        return Queried(status, ParameterValue::Text(std::move(name)));
    }
    case ZEKO_CONTROLLER_NUMBER: {
        const uint32_t controller = QueryControllerNumber(deviceType, hardware, &status);
        return Queried(status, ParameterValue::Unsigned(controller & 0xFF));
    }
    case ZEKO_IP_ADDRESS: {
        std::wstring address = QueryIpAddress(deviceType, hardware, &status);
        return Queried(status, ParameterValue::Text(std::move(address)));
    }
    case ZEKO_FIRMWARE_VERSION: {
        std::wstring version = QueryFirmwareVersionText(deviceType, hardware, &status);
        return Queried(status, ParameterValue::AnsiText(std::move(version)));
    }
    case ZEKO_DEVICE_PART_NUMBER: {
        std::wstring partNumber = QueryPartNumber(deviceType, hardware, &status);
        return Queried(status, ParameterValue::AnsiText(std::move(partNumber)));
    }
    default:
        return Answer(ZEKO_ERROR_ILLPARAMTYPE);
    }
}

ParameterRead ReadTemporaryHardwareValue(uint8_t number, DeviceType deviceType, uint8_t hardware)
{
    ResultCode status = ZEKO_ERROR_OK;
    switch (number) {
    case ZEKO_BITRATE_INFO: {
        // All 32 bits of the hardware's value, not only the BTR0BTR1 code.
        const uint32_t bitrate = QueryHardwareBitrate(deviceType, hardware, &status);
        return Queried(status, ParameterValue::Signed(static_cast<int32_t>(bitrate)));
    }
    case ZEKO_BITRATE_INFO_FD: {
        std::wstring text = QueryHardwareFdBitrateText(deviceType, hardware, &status);
        if (status != ZEKO_ERROR_OK)
            return Answer(status);
        // A hardware that runs no CAN FD timing answers a record of zeros.
        if (IsZeroTiming(ParseFdBitrate(text)))
            return Answer(ZEKO_ERROR_ILLMODE);
        return Value(ParameterValue::Text(std::move(text)));
    }
    default:
        return Answer(ZEKO_ERROR_ILLPARAMTYPE);
    }
}

ParameterRead ReadChannelValue(uint8_t number, CanChannel &channel)
{
    if (IsHardwareQuery(number)) {
        // These queries do not touch the channel: the read keeps their status.
        ParameterRead read = ReadHardwareValue(number, channel.deviceType(), channel.hardwareHandle());
        channel.SetLastStatus(read.result);
        return read;
    }

    ResultCode status = ZEKO_ERROR_OK;
    switch (number) {
    case ZEKO_RECEIVE_EVENT: {
        const uint64_t event = channel.GetReceiveEvent(&status);
        return Queried(status, ParameterValue::Unsigned64(event));
    }
    case ZEKO_MESSAGE_FILTER:
        return Value(ParameterValue::Unsigned(channel.GetFilterState()));
    case ZEKO_BUSOFF_AUTORESET:
        return Value(ParameterValue::Flag(channel.busOffAutoReset()));
    case ZEKO_LISTEN_ONLY: {
        const uint32_t on = channel.GetListenOnly(&status);
        return Queried(status, ParameterValue::Unsigned(on));
    }
    case ZEKO_RECEIVE_STATUS:
        return Value(ParameterValue::Flag(channel.receiveEnabled()));
    case ZEKO_TRACE_LOCATION:
    case ZEKO_TRACE_STATUS:
    case ZEKO_TRACE_SIZE:
    case ZEKO_TRACE_CONFIGURE:
        return Value(ReadTraceParameter(number, channel));
    case ZEKO_CHANNEL_FEATURES: {
        const DeviceType type = channel.deviceType();
        if (type == ZEKO_ISA || type == ZEKO_DNG)
            return Answer(ZEKO_ERROR_NOT_ALLOWED);
        // The features are what the hardware answered; a refused request
        // only leaves its bit clear.
        const uint32_t features = QueryHardwareFeatures(type, channel.hardwareHandle(), nullptr);
        channel.SetLastStatus(ZEKO_ERROR_OK);
        return Value(ParameterValue::Unsigned(features));
    }
    case ZEKO_BITRATE_ADAPTING:
        return Value(ParameterValue::Flag(false));
    case ZEKO_BITRATE_INFO: {
        const uint16_t btr0btr1 = channel.GetBitrate(&status);
        return Queried(status, ParameterValue::Unsigned(btr0btr1));
    }
    case ZEKO_BITRATE_INFO_FD: {
        std::wstring text = channel.GetFdBitrateText(&status);
        return Queried(status, ParameterValue::Text(std::move(text)));
    }
    case ZEKO_BUSSPEED_NOMINAL:
    case ZEKO_BUSSPEED_DATA: {
        const uint32_t speed = channel.GetBusSpeed(number == ZEKO_BUSSPEED_NOMINAL, &status);
        return Queried(status, ParameterValue::Signed(static_cast<int32_t>(speed)));
    }
    case ZEKO_ALLOW_STATUS_FRAMES: {
        const uint32_t on = channel.GetAllowStatusFrames(&status);
        return Queried(status, ParameterValue::Unsigned(on));
    }
    case ZEKO_ALLOW_RTR_FRAMES: {
        const uint32_t on = channel.GetAllowRtrFrames(&status);
        return Queried(status, ParameterValue::Unsigned(on));
    }
    case ZEKO_ALLOW_ERROR_FRAMES: {
        const uint32_t on = channel.GetAllowErrorFrames(&status);
        return Queried(status, ParameterValue::Unsigned(on));
    }
    case ZEKO_INTERFRAME_DELAY: {
        const uint32_t delay = channel.GetInterframeDelay(&status);
        return Queried(status, ParameterValue::Signed(static_cast<int32_t>(delay)));
    }
    case ZEKO_ACCEPTANCE_FILTER_11BIT:
    case ZEKO_ACCEPTANCE_FILTER_29BIT: {
        const uint64_t filter =
            channel.GetAcceptanceFilter(number == ZEKO_ACCEPTANCE_FILTER_29BIT, &status);
        return Queried(status, ParameterValue::Unsigned64(filter));
    }
    case ZEKO_IO_DIGITAL_CONFIGURATION: {
        const uint32_t configuration = channel.GetDigitalIoConfiguration(&status);
        return Queried(status, ParameterValue::Unsigned(configuration));
    }
    case ZEKO_IO_DIGITAL_VALUE: {
        const uint32_t value = channel.GetDigitalIoValue(&status);
        return Queried(status, ParameterValue::Unsigned(value));
    }
    case ZEKO_PARAM_IO_ANALOG_VALUE: {
        const uint32_t value = channel.GetAnalogIoValue(&status);
        return Queried(status, ParameterValue::Signed(static_cast<int32_t>(value)));
    }
    case ZEKO_ALLOW_ECHO_FRAMES:
    case ZEKO_ALLOW_ECHO_FRAMES_NOCHECK: {
        const uint32_t on = channel.GetEchoFrames(&status);
        return Queried(status, ParameterValue::Unsigned(on));
    }
    case ZEKO_USE_HARDWARE_STATUS:
        return Value(ParameterValue::Flag(channel.useHardwareStatus()));
    default:
        return Answer(ZEKO_ERROR_ILLPARAMTYPE);
    }
}

ParameterRead ReadHandleValue(uint8_t number, ChannelHandle handle)
{
    switch (number) {
    case ZEKO_API_VERSION:
        return Value(ParameterValue::Text(GetFileVersionString(L"Tarnivella.dll")));
    case ZEKO_CHANNEL_VERSION: {
        std::wstring version = GetDriverVersionInfo(HandleDeviceType(handle));
        if (version.empty())
            return Answer(ZEKO_ERROR_NODRIVER);
        return Value(ParameterValue::Text(std::move(version)));
    }
    case ZEKO_LOG_LOCATION:
        return Value(ParameterValue::Text(GetLogDirectory()));
    case ZEKO_LOG_STATUS:
        return Value(ParameterValue::Flag(g_api.log.IsOpen()));
    case ZEKO_LOG_CONFIGURE:
        return Value(ParameterValue::Unsigned(g_api.logFlags));
    case ZEKO_CHANNEL_CONDITION:
        return Value(ParameterValue::Unsigned(GetChannelCondition(handle)));
    case ZEKO_CHANNEL_IDENTIFYING:
        return Value(ParameterValue::Flag(IsIdentifiedChannel(handle)));
    case ZEKO_LAN_SERVICE_STATUS: {
        uint32_t ignored = 0;
        return Value(ParameterValue::Signed(static_cast<int32_t>(GetLanServiceStatus(&ignored))));
    }
    case ZEKO_ATTACHED_CHANNELS_COUNT:
    case ZEKO_ATTACHED_CHANNELS: {
        std::vector<ChannelInformation> records;
        std::vector<uint8_t> hardwareHandles;
        const uint32_t count = EnumerateChannels(records, hardwareHandles);
        if (number == ZEKO_ATTACHED_CHANNELS_COUNT)
            return Value(ParameterValue::Signed(static_cast<int32_t>(count)));
        return Value(ParameterValue::Records(std::move(records)));
    }
    default:
        return Answer(ZEKO_ERROR_ILLPARAMTYPE);
    }
}
