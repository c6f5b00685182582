// Placeholder until the cross-process registry is built: no instance
// number, no block, no record.
#include "api/InstanceSlot.h"

#include "api/ApiState.h"
#include "api/ChannelHandle.h"

void ClaimInstanceNumber(InstanceSlot &) {}
void CloseInstanceSlot(InstanceSlot &slot)
{
    slot.view.reset();
    slot.mapping.reset();
    slot.mutex.reset();
    slot.mapped = 0;
    slot.existed = 0;
}
ChannelUsageRecord CollectInstanceUsage() { return ChannelUsageRecord{}; }
uint8_t TestChannelAvailability(const UsageMask &mask, DeviceType deviceType, uint8_t index)
{
    if (index > ChannelsPerType(deviceType))
        return 0;
    return mask.Test(deviceType, index) ? 2 : 1;
}
bool CopyOwnRecordOut(ChannelUsageRecord &) { return false; }
bool CopyOwnRecordBack(const ChannelUsageRecord &) { return false; }
bool SetTypeFlag(DeviceType) { return false; }
