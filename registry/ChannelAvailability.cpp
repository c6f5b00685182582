#include "registry/ChannelAvailability.h"

#include "base/ChannelHandle.h"

uint8_t TestChannelAvailability(const UsageMask &mask, DeviceType deviceType, uint8_t index)
{
    if (index > ChannelsPerType(deviceType))
        return kChannelInvalid;
    return mask.Test(deviceType, index) ? kChannelInUse : kChannelFree;
}

void AddInstanceRecord(ChannelUsageRecord &merged, const ChannelUsageRecord &record)
{
    for (int t = 0; t < UsageMask::kWords; ++t)
        merged.mask.words[t] |= record.mask.words[t];
    merged.typeFlags |= record.typeFlags;
    if (record.identifiedChannel != 0)
        merged.identifiedChannel = record.identifiedChannel;
}

bool CountClientTag(ChannelUsageRecord &merged, DeviceType deviceType, uint32_t tag,
                    uint8_t &index)
{
    if (tag == 0)
        return false;
    uint8_t channel = static_cast<uint8_t>(tag & 0xFF);
    if (TestChannelAvailability(merged.mask, deviceType, channel) != kChannelFree)
        return false;
    merged.mask.Set(deviceType, channel);
    index = channel;
    return true;
}
