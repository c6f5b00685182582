// InstanceSlot.cpp - the instance slot: claiming a number, opening and
// reading blocks, and the whole-record copies under the instance mutex.
#include "registry/InstanceSlot.h"

#include <string>

#include "registry/GlobalObjects.h"
#include "base/GuardedCopy.h"

namespace {

const wchar_t kObjectPrefix[] = L"HRX_TARNI_";
const wchar_t kTooManyInstances[] = L"The maximum count of Tarnivelle instances has been reached!";

std::wstring BlockName(int32_t instanceNumber)
{
    return kObjectPrefix + std::to_wstring(instanceNumber);
}

uint8_t TypeFlagBit(DeviceType deviceType)
{
    // Device type 8 is bit 7; anything beyond falls off the byte.
    return deviceType >= 1 && deviceType <= 8 ? static_cast<uint8_t>(1u << (deviceType - 1)) : 0;
}

bool ChangeTypeFlag(InstanceSlot *own, DeviceType deviceType, bool set)
{
    const uint8_t bit = TypeFlagBit(deviceType);
    return UpdateOwnRecord(own, [&](ChannelUsageRecord &record) {
        record.typeFlags =
            static_cast<uint8_t>(set ? record.typeFlags | bit : record.typeFlags & ~bit);
        return true;
    });
}

void FatalAppExitWithText(const wchar_t *text) { FatalAppExitW(0, text); }

// Block n mapped for reading when it exists; a reader never creates a block
// (InstanceSlot.h says why). None when the block does not exist, may not be
// opened or cannot be mapped.
UniqueMapView MapExistingBlock(int32_t instanceNumber)
{
    bool denied = false;
    UniqueHandle mapping = OpenMapping(BlockName(instanceNumber), denied);
    if (!mapping)
        return UniqueMapView();
    return UniqueMapView(MapViewOfFile(mapping.get(), FILE_MAP_READ, 0, 0, 0));
}

// ORs the records of the blocks that exist, block `except` left out (0:
// none), into `merged`; each copied under its own hold of `mutex`, or
// without one when it is null. A block that cannot be read adds nothing.
void AddExistingRecords(ChannelUsageRecord &merged, HANDLE mutex, int32_t except)
{
    for (int32_t n = 1; n <= kMaxInstances; ++n) {
        UniqueMapView view = n == except ? UniqueMapView() : MapExistingBlock(n);
        if (!view)
            continue;
        ChannelUsageRecord record;
        if (mutex) {
            MutexLock lock(mutex);
            if (!lock.held() || !GuardedRead(&record, view.get(), sizeof(record)))
                continue;
        } else if (!GuardedRead(&record, view.get(), sizeof(record))) {
            continue;
        }
        AddInstanceRecord(merged, record);
    }
}

UniqueHandle CreateRegistryMutex(const wchar_t *name)
{
    bool existed = false;
    return CreateGlobalMutex(kObjectPrefix + std::wstring(name), existed);
}

}  // namespace

FatalAppExitStep g_fatalAppExit = FatalAppExitWithText;

bool OpenInstanceSlot(InstanceSlot &slot)
{
    // Objects of an earlier opening go before their successors are made.
    bool existed = false;
    slot.mutex.reset();
    slot.mutex = CreateRegistryMutex(L"Mutex");
    if (!slot.mutex)
        return false;

    slot.view.reset();
    slot.mapped = 0;
    slot.mapping.reset();
    slot.mapping = CreateOrOpenMapping(BlockName(slot.instanceNumber), slot.recordSize, existed);
    slot.existed = existed;
    if (!slot.mapping)
        return false;

    slot.view.reset(MapViewOfFile(slot.mapping.get(), FILE_MAP_WRITE, 0, 0, 0));
    slot.mapped = slot.view ? 1 : 0;
    return slot.mapped;
}

void CloseInstanceSlot(InstanceSlot &slot)
{
    slot.view.reset();
    slot.mapping.reset();
    slot.mutex.reset();
    slot.mapped = 0;
    slot.existed = 0;
}

void AddLiveInstanceRecords(ChannelUsageRecord &merged)
{
    // Without the instance mutex no record can be copied: nothing is added.
    UniqueHandle mutex = CreateRegistryMutex(L"Mutex");
    if (mutex)
        AddExistingRecords(merged, mutex.get(), 0);
}

void ClaimInstanceNumber(InstanceSlot &slot)
{
    // Creating the block and keeping it open is the claim itself: of two
    // processes that create one block at once, the later one is told that
    // it existed and goes on to the next number. A block that may not be
    // opened is somebody's too, not a number to keep without a record.
    for (int32_t n = 1; n <= kMaxInstances; ++n) {
        slot.instanceNumber = n;
        OpenInstanceSlot(slot);
        if (!slot.existed)
            return;
        CloseInstanceSlot(slot);
    }
    g_fatalAppExit(kTooManyInstances);
}

StaleNetsLock::StaleNetsLock() : mutex_(CreateRegistryMutex(L"StaleNets")), lock_(mutex_.get()) {}

bool CopyRecordOut(const InstanceSlot &slot, ChannelUsageRecord &record)
{
    if (!slot.mapped)
        return false;
    ChannelUsageRecord copy;
    {
        MutexLock lock(slot.mutex.get());
        if (!lock.held() || !GuardedRead(&copy, slot.view.get(), sizeof(copy)))
            return false;
    }
    record = copy;
    return true;
}

Reservation ReserveChannel(InstanceSlot *own, DeviceType deviceType, uint8_t index)
{
    // The channel of a process without record shows by its tag alone.
    if (ClientTagNames(deviceType, index))
        return Reservation::Taken;
    if (own && own->mapped) {
        MutexLock lock(own->mutex.get());
        if (lock.held()) {
            if (RecordedChannels(own->instanceNumber).Test(deviceType, index))
                return Reservation::Taken;
            ChannelUsageRecord record;
            if (GuardedRead(&record, own->view.get(), sizeof(record))) {
                record.mask.Set(deviceType, index);
                if (GuardedWrite(own->view.get(), &record, sizeof(record)))
                    return Reservation::Reserved;
            }
        }
    }
    // Nothing to reserve in: the other records are read all the same.
    return RecordedChannels().Test(deviceType, index) ? Reservation::Taken : Reservation::NoRecord;
}

UsageMask RecordedChannels(int32_t except)
{
    ChannelUsageRecord merged;
    AddExistingRecords(merged, nullptr, except);
    return merged.mask;
}

bool CopyRecordBack(InstanceSlot &slot, const ChannelUsageRecord &record)
{
    if (!slot.mapped)
        return false;
    MutexLock lock(slot.mutex.get());
    if (!lock.held())
        return false;
    return GuardedWrite(slot.view.get(), &record, sizeof(record));
}

bool CopyOwnRecordOut(const InstanceSlot *own, ChannelUsageRecord &record)
{
    return own && CopyRecordOut(*own, record);
}

bool CopyOwnRecordBack(InstanceSlot *own, const ChannelUsageRecord &record)
{
    return own && CopyRecordBack(*own, record);
}

bool SetTypeFlag(InstanceSlot *own, DeviceType deviceType)
{
    return ChangeTypeFlag(own, deviceType, true);
}

bool ClearTypeFlag(InstanceSlot *own, DeviceType deviceType)
{
    return ChangeTypeFlag(own, deviceType, false);
}
