// SimClient.h - the tests' side of the simulated driver's control device.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "sim/SimControl.h"
#include "driverclient/ZekoWire.h"

namespace sim {

// Every call fails the running test when the control request fails.
void Reset();
void SetDrivers(uint32_t presentMask);
void SetHandshake(uint32_t driver, SimHandshakeMode mode);
SimDriverStats Stats(uint32_t driver);
SimCapturedRequest LastRequest(uint32_t driver, uint32_t function);
uint32_t RequestCount(uint32_t driver, uint32_t function);
void ScriptReply(uint32_t driver, uint32_t function, int32_t ntStatus, const void *reply,
                 uint32_t length, uint32_t information);
// A scripted reply of the status word alone.
void ScriptStatus(uint32_t driver, uint32_t function, uint32_t status);
void ClearStats();
// Any other control function (those of the device model).
bool Control(uint32_t function, const void *in, uint32_t inLength, void *out, uint32_t outLength,
             DWORD *returned = nullptr);
// Control, failing the running test when the request fails.
void MustControl(uint32_t function, const void *in, uint32_t inLength, void *out = nullptr,
                 uint32_t outLength = 0);

// Bit of a driver in SetDrivers' mask.
constexpr uint32_t Driver(uint32_t deviceType) { return 1u << deviceType; }

// Polls until the driver shows `count` open handles (CLOSE can arrive
// after CloseHandle returned); false after the timeout.
bool WaitForOpenHandles(uint32_t driver, uint32_t count, DWORD timeoutMs = 3000);

}  // namespace sim

// A test that starts from a freshly reset simulated driver. The reset runs
// in the constructor, before a derived fixture's members open devices: the
// test that ran before in the same prefix may have left a driver missing.
class SimTest : public ::testing::Test {
protected:
    SimTest() { sim::Reset(); }
};
