// InstanceUsage.cpp - the union of the channels in use on the machine: the
// usage records of all live instances and the client tags in the drivers.
// Nothing is cached: every caller sees the machine as it is now.
#include "registry/InstanceSlot.h"

#include "driverclient/DriverClient.h"

namespace {

// The device types that have channels, in the order they are asked.
const DeviceType kTaggedTypes[] = {ZEKO_ISA, ZEKO_DNG, ZEKO_PCI, ZEKO_USB, ZEKO_PCCARD, ZEKO_LAN};
constexpr uint32_t kClientHandles = 64;

}  // namespace

ZekoClientTagRecord ClientTagRecord(uint32_t client, uint32_t channelIndex)
{
    ZekoClientTagRecord tag{};
    tag.size = sizeof(tag);
    tag.type = ZEKO_PARAM_CLIENT_TAG;
    tag.kind = ZEKO_OBJECT_CLIENT;
    tag.client = client;
    tag.channelIndex = channelIndex;
    return tag;
}

void MergeDriverSlots(ChannelUsageRecord &record)
{
    for (DeviceType t : kTaggedTypes) {
        for (uint32_t c = 1; c <= kClientHandles; ++c) {
            // A missing driver or client fails the read and yields no tag.
            ZekoClientTagRecord tag = ClientTagRecord(c, 0);
            if (ZEKO_GetParam(t, &tag) != ZEKO_ERROR_OK)
                continue;
            uint8_t index = 0;
            if (!CountClientTag(record, t, tag.channelIndex, index))
                continue;
            // Written back as its low byte, the form that the tag holds.
            ZekoClientTagRecord back = ClientTagRecord(c, index);
            ZEKO_SetParam(t, &back);
        }
    }
}

bool ClientTagNames(DeviceType deviceType, uint8_t index)
{
    for (uint32_t c = 1; c <= kClientHandles; ++c) {
        // Counted as the union counts it, alone.
        ZekoClientTagRecord tag = ClientTagRecord(c, 0);
        ChannelUsageRecord named;
        uint8_t ignored = 0;
        if (ZEKO_GetParam(deviceType, &tag) == ZEKO_ERROR_OK &&
            CountClientTag(named, deviceType, tag.channelIndex, ignored) &&
            named.mask.Test(deviceType, index))
            return true;
    }
    return false;
}

bool IsChannelClaimed(DeviceType deviceType, uint8_t index)
{
    return ClientTagNames(deviceType, index) || RecordedChannels().Test(deviceType, index);
}

ChannelUsageRecord CollectInstanceUsage()
{
    ChannelUsageRecord merged;
    MergeDriverSlots(merged);
    AddLiveInstanceRecords(merged);
    // Tags that appeared while the records were read.
    MergeDriverSlots(merged);
    return merged;
}

ResultCode TestChannelUsage(DeviceType deviceType, uint8_t index, ResultCode inUse)
{
    switch (TestChannelAvailability(CollectInstanceUsage().mask, deviceType, index)) {
    case kChannelInvalid:
        return ZEKO_ERROR_ILLCLIENT;
    case kChannelInUse:
        return inUse;
    default:
        return ZEKO_ERROR_OK;
    }
}
