// InstanceSlot.h - the cross-process channel registry: this process's
// instance number 1..59, the named shared-memory block with its usage
// record, the instance mutex that guards every block, and the union of all
// live instances' records with the drivers' client tags.
//
// Block n is "HRX_TARNI_n"; the mutex "Global\HRX_TARNI_Mutex". A block
// lives while some process holds a handle to it, so a dead instance's
// record stops counting and its number can be claimed again.
#pragma once

#include <cstdint>

#include "registry/ChannelAvailability.h"
#include "registry/ChannelUsageRecord.h"
#include "base/Types.h"
#include "base/UniqueHandle.h"
#include "driverclient/ZekoWire.h"

constexpr int32_t kMaxInstances = 59;

struct InstanceSlot {
    int32_t instanceNumber = 0;
    UniqueHandle mapping;
    UniqueHandle mutex;
    UniqueMapView view;
    uint32_t recordSize = sizeof(ChannelUsageRecord);
    uint8_t mapped = 0;
    uint8_t existed = 0;  // the block existed before this slot opened it
};

// Opens (or creates) the mutex and the block of the slot's number and maps
// the block; whether the view is mapped afterwards.
bool OpenInstanceSlot(InstanceSlot &slot);
// ORs the record of every live instance, this process's own included, into
// `merged`, each copied under its own hold of the instance mutex. Blocks are
// only opened, never created: one made for the moment of a read would look
// taken to a process claiming its number. A block that does not exist, may
// not be opened or cannot be read adds nothing.
void AddLiveInstanceRecords(ChannelUsageRecord &merged);
// Unmaps the view and closes the mapping and the mutex.
void CloseInstanceSlot(InstanceSlot &slot);

// Attach: claims the lowest free instance number, keeping its block open
// for the life of the process (even when the view could not be mapped:
// the process then has no usage record). A block that exists but that this
// process may not open is taken. Ends the process when all 59 are taken.
void ClaimInstanceNumber(InstanceSlot &slot);

// How a process that finds no free instance number ends: FatalAppExitW with
// the text. Under Wine the text shows only in the debug output, so tests
// replace the step to see it; a replacement must end the process as well.
using FatalAppExitStep = void (*)(const wchar_t *text);
extern FatalAppExitStep g_fatalAppExit;

// The slot's whole record under the instance mutex; false when the slot is
// not mapped or the copy failed.
bool CopyRecordOut(const InstanceSlot &slot, ChannelUsageRecord &record);
bool CopyRecordBack(InstanceSlot &slot, const ChannelUsageRecord &record);
// The same for this instance's own record, in the slot that the caller
// owns: null while the process has none, which fails every copy. A change
// is copy out, change, copy back: only this process writes its block, and
// only under the API lock or at detach, so nothing comes between the two.
bool CopyOwnRecordOut(const InstanceSlot *own, ChannelUsageRecord &record);
bool CopyOwnRecordBack(InstanceSlot *own, const ChannelUsageRecord &record);
// That change: change(record) says whether the record is to be written
// back. False when the record could not be copied out, the change declined
// or the copy back failed.
template <class Change>
bool UpdateOwnRecord(InstanceSlot *own, Change &&change)
{
    ChannelUsageRecord record;
    if (!CopyOwnRecordOut(own, record) || !change(record))
        return false;
    return CopyOwnRecordBack(own, record);
}

// How a reservation of a channel in the own record ended.
enum class Reservation : uint8_t {
    Reserved,  // the own record names the channel now
    Taken,     // another live instance's record or a client tag names it
    NoRecord,  // free, but this process has no usage record to reserve in
};
// For a caller that holds the stale-nets lock. A client tag of the channel
// (all that shows the channel of a process without record) is taken; then,
// under one hold of the instance mutex, the other live instances' records
// are read and, when none names the channel, its bit is set in the own
// record (the slot that the caller owns, null while it has none). Of
// reservations that overlap, the first wins. Nothing inside the hold
// creates an object or asks a driver. Without an own record the records
// are read without the instance mutex (see RecordedChannels).
Reservation ReserveChannel(InstanceSlot *own, DeviceType deviceType, uint8_t index);

// The channels that the records of the live instances name, instance
// `except` left out (0: none), read from the blocks that exist (nothing is
// created) and without the instance mutex, which a process without record
// may not be able to have. A record is written whole, but each write
// changes only the bits it means to, so a bit reads as it stood before or
// after each write; and under the stale-nets lock, which the caller holds,
// no reservation is made meanwhile.
UsageMask RecordedChannels(int32_t except = 0);

// The machine-wide mutex "Global\HRX_TARNI_StaleNets", held by scope for
// the whole removal of stale nets, around every channel reservation, for
// the whole of a probe, and by a process without record from its
// reservation until its client is tagged and while it releases a channel.
// A removal decides from the records and tags that a device type is
// unused and then removes its nets and clients; a channel of that type
// claimed after the decision would lose the net and client it is
// attaching. With the lock a removal sees every claim made before it, and
// later ones wait for its end; a probe sees whether its channel is claimed
// and holds its client and net only while no other party can remove them.
// Outermost after the API lock: inside it the instance mutex and the
// driver mutex are taken one at a time. One that cannot be created is
// done without.
class StaleNetsLock {
public:
    StaleNetsLock();
    StaleNetsLock(const StaleNetsLock &) = delete;
    StaleNetsLock &operator=(const StaleNetsLock &) = delete;

private:
    UniqueHandle mutex_;
    MutexLock lock_;
};

// Marks (sets) or clears bit deviceType - 1 of this instance's type flags:
// the device types whose driver parameter 96 it changed. False when the
// own record is not mapped.
bool SetTypeFlag(InstanceSlot *own, DeviceType deviceType);
bool ClearTypeFlag(InstanceSlot *own, DeviceType deviceType);

// The union of all live instances' records, this one included, and the
// drivers' client tags.
ChannelUsageRecord CollectInstanceUsage();
// The machine-wide usage test of one channel as a result code: 0x1C00 for a
// handle that names no channel, `inUse` for a channel that an instance or a
// client tag names, 0 for a free one.
ResultCode TestChannelUsage(DeviceType deviceType, uint8_t index, ResultCode inUse);
// Adds the client tags of every driver that has channels to `record`.
void MergeDriverSlots(ChannelUsageRecord &record);
// Whether a client of the device type carries a tag that names the channel.
bool ClientTagNames(DeviceType deviceType, uint8_t index);
// For a caller that holds the stale-nets lock: whether a live record or a
// client tag names the channel, so that it is in use or being attached.
bool IsChannelClaimed(DeviceType deviceType, uint8_t index);
// The client tag of a driver client for ZEKO_GetParam and ZEKO_SetParam:
// the index of the channel that the client serves, 0 for none.
ZekoClientTagRecord ClientTagRecord(uint32_t client, uint32_t channelIndex);
