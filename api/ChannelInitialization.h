// ChannelInitialization.h - initialising and uninitialising channels and
// the machine-wide bookkeeping around it.
#pragma once

#include <string>

#include "api/Types.h"

// The operations of CAN_Initialize, CAN_InitializeFD and CAN_Uninitialize
// after their handle check; the handle is in the long form.
ResultCode InitializeChannel(ChannelHandle handle, uint16_t btr0btr1, uint8_t hardwareType,
                             uint32_t ioPort, uint16_t interrupt);
// bitrate: the application's text, null when it passed none.
ResultCode InitializeChannelFD(ChannelHandle handle, const std::string *bitrate);
// Handle 0: every channel of the process.
ResultCode UninitializeChannel(ChannelHandle handle);

// Removes the nets and clients of this library's names that the drivers
// keep for channels that no process uses (before every initialisation and
// at detach).
void RemoveStaleNets();
