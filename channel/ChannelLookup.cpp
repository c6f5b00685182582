#include "channel/ChannelLookup.h"

#include <cstring>
#include <exception>
#include <stdexcept>

#include "base/AnsiText.h"
#include "channel/CanChannelSearch.h"
#include "base/ChannelHandle.h"
#include "channel/ChannelProbe.h"
#include "channel/HardwareQueries.h"
#include "channel/LookupCriteria.h"
#include "channel/QuillmoreNames.h"
#include "base/TextToNumber.h"
#include "driverclient/DriverClient.h"

namespace {

constexpr DeviceType kFirstListedType = ZEKO_ISA;
constexpr DeviceType kLastListedType = ZEKO_LAN;

constexpr uint16_t kNetOfHardware = 6;
constexpr uint16_t kNameParam = 3;
constexpr uint16_t kTextRead = 260;

// The net's name, read as a parameter record; false when the read fails.
bool ReadNetName(DeviceType deviceType, uint8_t net, std::wstring &name)
{
    ParamRecord record{};
    record.size = sizeof(record);
    record.type = kNameParam;
    record.kind = ZEKO_OBJECT_NET;
    record.index = net;
    if (ZEKO_GetParam(deviceType, &record) != ZEKO_ERROR_OK)
        return false;
    record.value[sizeof(record.value) - 1] = 0;
    name = AnsiToWide(reinterpret_cast<const char *>(record.value), AnsiCodePage::System);
    return true;
}

// The condition of a hardware that carries `net`: 1 free, 2 occupied by a
// net of a foreign name, else the condition of the channel whose net bears
// this system's name.
uint8_t ConditionOfNet(DeviceType deviceType, uint32_t net, uint8_t index)
{
    if (net == 0)
        return kChannelAvailable;
    std::wstring name;
    if (!ReadNetName(deviceType, static_cast<uint8_t>(net), name))
        return kChannelAvailable;
    if (EqualsIgnoringCase(name, BuildNetName(deviceType, index)))
        return GetChannelCondition(LongHandle(deviceType, index));
    return kChannelOccupied;
}

ChannelInformation DescribeChannel(DeviceType deviceType, uint8_t hardware, uint8_t index,
                                   uint8_t condition)
{
    ChannelInformation info;
    std::memset(&info, 0, sizeof(info));
    info.channel_handle = TraceHandle(deviceType, index);
    info.device_type = static_cast<TARNI_DEVICE>(deviceType);
    info.controller_number =
        static_cast<TARNI_BYTE>(QueryControllerNumber(deviceType, hardware, nullptr));
    info.device_features = QueryHardwareFeatures(deviceType, hardware, nullptr);
    char name[kTextRead] = {};
    // Cut to 32 characters; the record's zero terminates it.
    if (ZEKO_GetHwParam(deviceType, hardware, kNameParam, name, sizeof(name)) == ZEKO_ERROR_OK)
        std::memcpy(info.device_name, name, strnlen(name, sizeof(info.device_name) - 1));
    info.device_id = QueryDeviceId(deviceType, hardware, nullptr);
    info.channel_condition = condition;
    return info;
}

// The entries for which keep(entry) holds, in their order, replace the list.
template <class Keep>
bool KeepEntries(std::vector<LookupEntry> &entries, Keep &&keep)
{
    std::vector<LookupEntry> kept;
    for (const LookupEntry &entry : entries) {
        if (keep(entry))
            kept.push_back(entry);
    }
    entries = std::move(kept);
    return !entries.empty();
}

}  // namespace

uint32_t EnumerateChannels(std::vector<ChannelInformation> &records,
                           std::vector<uint8_t> &hardwareHandles)
{
    uint32_t listed = 0;
    for (DeviceType t = kFirstListedType; t <= kLastListedType; ++t) {
        const uint32_t maximum = ChannelsPerType(t);
        if (maximum == 0)
            continue;
        uint32_t count = 0;
        for (uint8_t hardware : HardwareProbeOrder(t)) {
            if (count >= maximum)
                break;
            uint32_t net = 0;
            if (ZEKO_GetHwParam(t, hardware, kNetOfHardware, &net, sizeof(net)) != ZEKO_ERROR_OK)
                continue;
            const uint8_t index = static_cast<uint8_t>(count + 1);
            const uint8_t condition = ConditionOfNet(t, net, index);
            if (condition == kChannelUnavailable)
                continue;
            records.push_back(DescribeChannel(t, hardware, index, condition));
            hardwareHandles.push_back(hardware);
            ++count;
        }
        listed += count;
    }
    return listed;
}

bool FilterChannels(std::vector<LookupEntry> &entries, uint32_t criterion,
                    const std::wstring &value, ResultCode &status)
{
    status = ZEKO_ERROR_OK;
    try {
        switch (criterion) {
        case kCriterionDeviceType: {
            const DeviceType type = DeviceTypeFromText(value);
            if (type == 0)
                throw std::invalid_argument("Invalid ZEKO device type");
            return KeepEntries(entries, [&](const LookupEntry &e) {
                return e.information.device_type == type;
            });
        }
        case kCriterionDeviceId: {
            const uint32_t id = TextToNumber(value);
            return KeepEntries(entries,
                               [&](const LookupEntry &e) { return e.information.device_id == id; });
        }
        case kCriterionControllerNumber: {
            const uint8_t number = static_cast<uint8_t>(TextToNumber(value));
            return KeepEntries(entries, [&](const LookupEntry &e) {
                return e.information.controller_number == number;
            });
        }
        case kCriterionIpAddress: {
            const bool usable = IsUsableIpAddress(value);
            return KeepEntries(entries, [&](const LookupEntry &e) {
                if (!usable)
                    return false;
                const DeviceType type = e.information.device_type;
                return EqualsIgnoringCase(QueryIpAddress(type, e.hardwareHandle, nullptr), value);
            });
        }
        case kCriterionHardwareHandle: {
            const uint8_t handle = static_cast<uint8_t>(TextToNumber(value));
            return KeepEntries(entries,
                               [&](const LookupEntry &e) { return e.hardwareHandle == handle; });
        }
        default:
            status = ZEKO_ERROR_ILLPARAMTYPE;
            return false;
        }
    } catch (const std::exception &) {
        // No device type, no number, or no memory: the list stays as it was.
        status = ZEKO_ERROR_ILLPARAMVAL;
        return false;
    }
}

ResultCode LookUpChannel(const std::wstring &text, ChannelHandle &found)
{
    found = 0;
    if (text.empty())
        return ZEKO_ERROR_ILLPARAMVAL;
    const LookupCriteria criteria = ParseLookupCriteria(text);
    if (criteria.mask == 0)
        return ZEKO_ERROR_ILLPARAMVAL;

    std::vector<ChannelInformation> records;
    std::vector<uint8_t> hardwareHandles;
    if (EnumerateChannels(records, hardwareHandles) == 0)
        return ZEKO_ERROR_ILLPARAMVAL;
    std::vector<LookupEntry> entries(records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        entries[i].hardwareHandle = hardwareHandles[i];
        entries[i].information = records[i];
    }

    ResultCode status = ZEKO_ERROR_OK;
    for (uint32_t criterion : kLookupCriteria) {
        if ((criteria.mask & criterion) &&
            !FilterChannels(entries, criterion, criteria.Value(criterion), status))
            break;
    }
    if (status == ZEKO_ERROR_OK && !entries.empty())
        found = entries.front().information.channel_handle;
    return status;
}
