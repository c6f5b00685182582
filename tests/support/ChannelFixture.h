// ChannelFixture.h - tests of CanChannel against the simulated driver: a
// fixture whose drivers are the USB driver alone (unless a test asks for
// more) and small helpers that build the driver objects a test starts from.
#pragma once

#include <cstdint>
#include <string>

#include "SimModelControl.h"
#include "channel/CanChannel.h"
#include "channel/FdBitTiming.h"
#include "tests/golden/FdTestData.h"

constexpr uint16_t k500k = 0x001C;
constexpr uint16_t k250k = 0x011C;

class ChannelTest : public SimTest {
protected:
    void SetUp() override;

    // A classic channel, not yet opened.
    static CanChannel Classic(DeviceType type, uint8_t index, uint16_t btr0btr1 = k500k);

    // Requests of one function that the driver has seen so far.
    static uint32_t Requests(DeviceType type, uint32_t function)
    {
        return sim::RequestCount(type, function);
    }
    // All requests of a driver so far, handshakes included.
    static uint32_t AllRequests(DeviceType type);
};

// A net of a name on a hardware, registered behind the channel's back.
void RegisterNet(DeviceType type, uint8_t net, const char *name, uint8_t hw, uint16_t btr0btr1);
// A client of another application connected to the net of that name; its
// handle.
uint8_t ConnectOtherClient(DeviceType type, const char *netName);

// Opens a classic channel with the usual presets (receive on, neither
// listen-only nor bit-rate adapting); the status that Open reported.
ResultCode OpenChannel(CanChannel &channel, bool bitrateAdapting = false);
