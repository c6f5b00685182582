// SimModelControl.h - the tests' side of the simulated driver's device
// model: hardware, cards, driver settings, injected bus events and the
// read-back of hardware, nets and clients (control functions 0x10 up).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "SimClient.h"

namespace sim {

// A present hardware with a name, a classic mode word and firmware 4.1.0;
// everything else 0. Tests change what they need.
SimHardwareProps Hardware(const char *name, uint32_t bus = 0);
// The same, CAN FD capable (mode word classic and CAN FD).
SimHardwareProps FdHardware(const char *name, uint32_t bus = 0);

// Every call fails the running test when the control request fails.
void SetHardware(uint32_t driver, uint32_t hw, const SimHardwareProps &props);
void RemoveHardware(uint32_t driver, uint32_t hw);
void SetCard(uint32_t driver, uint32_t slot, uint32_t hwType, const SimHardwareProps &props);
SimDriverConfig DriverConfig(uint32_t driver);
void SetDriverConfig(const SimDriverConfig &config);
// The driver's settings as `change` alters them.
template <class Change>
void ChangeDriverConfig(uint32_t driver, Change &&change)
{
    SimDriverConfig config = DriverConfig(driver);
    change(config);
    SetDriverConfig(config);
}
void SetDriverMajor(uint32_t driver, uint32_t major);
void SetCloseRemovesClients(bool on);
void SetPendingTx(uint32_t driver, uint32_t client, uint32_t count);

void InjectBusStatus(uint32_t driver, uint32_t hw, uint32_t status);
void InjectErrorFrame(uint32_t driver, uint32_t hw, std::initializer_list<uint8_t> bytes);
void InjectFrame(uint32_t driver, uint32_t hw, uint16_t kind, uint16_t flags, uint32_t id,
                 uint8_t dlc, std::initializer_list<uint8_t> data);
void InjectRecord(uint32_t driver, uint32_t hw, uint16_t kind, uint8_t first, uint8_t second);
// The injection as it stands; false when the driver refuses it.
bool TryInject(const SimInjection &injection);

SimHardwareState HardwareState(uint32_t driver, uint32_t hw);
SimNetState NetState(uint32_t driver, uint32_t net);
SimClientState ClientState(uint32_t driver, uint32_t client);

// The net or client of the driver with that name; 0 for none.
uint8_t NetNamed(uint32_t driver, const std::string &name);
uint8_t ClientNamed(uint32_t driver, const std::string &name);

}  // namespace sim
