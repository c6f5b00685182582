// ChannelInitialization.h - initialising and uninitialising channels and
// the machine-wide bookkeeping around it: stale nets, the own usage record
// with the client tags, the presets, driver parameter 96 and the banner.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "base/Types.h"

class CanChannel;

// The operations of CAN_Initialize, CAN_InitializeFD and CAN_Uninitialize
// after their handle check; the handle is in the long form.
ResultCode InitializeChannel(ChannelHandle handle, uint16_t btr0btr1, uint8_t hardwareType,
                             uint32_t ioPort, uint16_t interrupt);
// bitrate: the application's text, null when it passed none.
ResultCode InitializeChannelFD(ChannelHandle handle, const std::wstring *bitrate);
// Handle 0: every channel of the process.
ResultCode UninitializeChannel(ChannelHandle handle);

// Removes the nets and clients of this library's names that the drivers
// keep for channels that no process uses (before every initialisation and
// at detach).
void RemoveStaleNets();

// The channel's mark in the own usage record and its client's tag; without
// an own record the tag alone. False when the own record is not mapped or
// the index is invalid.
bool MarkChannelInUse(DeviceType deviceType, uint8_t index, uint8_t clientHandle);

// Takes the first channel of the list with that type and index off the
// list; none when the list has no such channel.
std::unique_ptr<CanChannel> RemoveChannel(DeviceType deviceType, uint8_t index);

// Unmarks and closes a channel taken off the list. The tag is cleared
// first, while the client is still the channel's; the close removes client
// and net while the mark in the own record (without a record, the
// stale-nets lock) still keeps other processes' removals of stale nets
// away, so that no other attachment is given the client's number before
// the close removes it; the mark goes last.
void ReleaseChannel(std::unique_ptr<CanChannel> channel);

// After a successful initialisation: the type flags of every live instance
// become this instance's too, and driver parameter 96 of the type, when
// above 0, is set to 0 and the type flagged.
void ResetTypeDriverFlag(DeviceType deviceType);
// At detach: driver parameter 96 back to 1 for each flagged type that
// nobody uses any more, and the type's flag cleared.
void RestoreTypeDriverFlags();
