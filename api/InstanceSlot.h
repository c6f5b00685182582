// InstanceSlot.h - this process's place in the cross-process channel
// registry: its instance number 1..59, the named shared-memory block with
// its usage record and the instance mutex that guards every block.
#pragma once

#include <cstdint>

#include "api/ChannelUsageRecord.h"
#include "driverclient/UniqueHandle.h"

struct InstanceSlot {
    int32_t instanceNumber = 0;
    UniqueHandle mapping;
    UniqueHandle mutex;
    UniqueMapView view;
    uint32_t recordSize = sizeof(ChannelUsageRecord);
    uint8_t mapped = 0;
    uint8_t existed = 0;
};

// Attach: claims the lowest free instance number; ends the process when
// all 59 are taken. The slot stays open for the life of the process.
void ClaimInstanceNumber(InstanceSlot &slot);
// Detach: unmaps the view and closes the mapping and the mutex.
void CloseInstanceSlot(InstanceSlot &slot);

// The union of all live instances' records and the drivers' client tags.
ChannelUsageRecord CollectInstanceUsage();
// 0 invalid, 1 free, 2 in use.
uint8_t TestChannelAvailability(const UsageMask &mask, DeviceType deviceType, uint8_t index);

// Copies of this instance's own record under the instance mutex; false
// when the slot is not mapped.
bool CopyOwnRecordOut(ChannelUsageRecord &record);
bool CopyOwnRecordBack(const ChannelUsageRecord &record);
bool SetTypeFlag(DeviceType deviceType);
