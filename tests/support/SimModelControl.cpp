#include "SimModelControl.h"

#include <algorithm>
#include <cstring>

namespace sim {

namespace {

template <typename Out>
Out Get(uint32_t function, uint32_t driver, uint32_t handle)
{
    SimObjectSelector selector{driver, handle};
    Out out{};
    MustControl(function, &selector, sizeof(selector), &out, sizeof(out));
    return out;
}

}  // namespace

SimHardwareProps Hardware(const char *name, uint32_t bus)
{
    SimHardwareProps props{};
    props.present = 1;
    props.bus = bus;
    std::strncpy(props.name, name, sizeof(props.name) - 1);
    props.modeWord = 0x1;
    props.firmware[0] = 4;
    props.firmware[1] = 1;
    props.btr0btr1 = 0x001C;
    return props;
}

SimHardwareProps FdHardware(const char *name, uint32_t bus)
{
    SimHardwareProps props = Hardware(name, bus);
    props.fdCapable = 1;
    props.modeWord = 0x5;
    return props;
}

void SetHardware(uint32_t driver, uint32_t hw, const SimHardwareProps &props)
{
    SimHardwareConfig config{driver, hw, props};
    MustControl(SIMCTL_FN_SET_HARDWARE, &config, sizeof(config));
}

void RemoveHardware(uint32_t driver, uint32_t hw)
{
    SimHardwareConfig config{};
    config.driver = driver;
    config.hw = hw;
    MustControl(SIMCTL_FN_SET_HARDWARE, &config, sizeof(config));
}

void SetCard(uint32_t driver, uint32_t slot, uint32_t hwType, const SimHardwareProps &props)
{
    SimCardConfig config{driver, slot, hwType, props};
    MustControl(SIMCTL_FN_SET_CARD, &config, sizeof(config));
}

SimDriverConfig DriverConfig(uint32_t driver)
{
    SimDriverSelector selector{driver};
    SimDriverConfig config{};
    MustControl(SIMCTL_FN_GET_DRIVER, &selector, sizeof(selector), &config, sizeof(config));
    return config;
}

void SetDriverConfig(const SimDriverConfig &config)
{
    MustControl(SIMCTL_FN_SET_DRIVER, &config, sizeof(config));
}

void SetDriverMajor(uint32_t driver, uint32_t major)
{
    ChangeDriverConfig(driver, [&](SimDriverConfig &config) { config.major = major; });
}

void SetCloseRemovesClients(bool on)
{
    SimOptions options{on ? 1u : 0u};
    MustControl(SIMCTL_FN_SET_OPTIONS, &options, sizeof(options));
}

void SetPendingTx(uint32_t driver, uint32_t client, uint32_t count)
{
    SimPendingTx request{driver, client, count};
    MustControl(SIMCTL_FN_SET_PENDING_TX, &request, sizeof(request));
}

bool TryInject(const SimInjection &injection)
{
    return Control(SIMCTL_FN_INJECT, &injection, sizeof(injection), nullptr, 0);
}

namespace {

void MustInject(const SimInjection &injection)
{
    ASSERT_TRUE(TryInject(injection)) << "injection of event " << injection.event << " refused";
}

SimInjection Injection(uint32_t driver, uint32_t hw, uint32_t event)
{
    SimInjection injection{};
    injection.driver = driver;
    injection.hw = hw;
    injection.event = event;
    return injection;
}

}  // namespace

void InjectBusStatus(uint32_t driver, uint32_t hw, uint32_t status)
{
    SimInjection injection = Injection(driver, hw, SIM_EVENT_BUS_STATUS);
    injection.status = status;
    MustInject(injection);
}

void InjectErrorFrame(uint32_t driver, uint32_t hw, std::initializer_list<uint8_t> bytes)
{
    SimInjection injection = Injection(driver, hw, SIM_EVENT_ERROR_FRAME);
    std::copy(bytes.begin(), bytes.begin() + std::min<size_t>(bytes.size(), 5), injection.data);
    MustInject(injection);
}

void InjectFrame(uint32_t driver, uint32_t hw, uint16_t kind, uint16_t flags, uint32_t id,
                 uint8_t dlc, std::initializer_list<uint8_t> data)
{
    SimInjection injection = Injection(driver, hw, SIM_EVENT_FRAME);
    injection.kind = kind;
    injection.flags = flags;
    injection.id = id;
    injection.dlc = dlc;
    std::copy(data.begin(), data.begin() + std::min<size_t>(data.size(), 64), injection.data);
    MustInject(injection);
}

void InjectRecord(uint32_t driver, uint32_t hw, uint16_t kind, uint8_t first, uint8_t second)
{
    SimInjection injection = Injection(driver, hw, SIM_EVENT_RECORD);
    injection.kind = kind;
    injection.data[0] = first;
    injection.data[1] = second;
    MustInject(injection);
}

SimHardwareState HardwareState(uint32_t driver, uint32_t hw)
{
    return Get<SimHardwareState>(SIMCTL_FN_GET_HARDWARE, driver, hw);
}

SimNetState NetState(uint32_t driver, uint32_t net)
{
    return Get<SimNetState>(SIMCTL_FN_GET_NET, driver, net);
}

SimClientState ClientState(uint32_t driver, uint32_t client)
{
    return Get<SimClientState>(SIMCTL_FN_GET_CLIENT, driver, client);
}

uint8_t NetNamed(uint32_t driver, const std::string &name)
{
    for (uint32_t n = 1; n <= SIM_HANDLE_MAX; ++n) {
        const SimNetState net = NetState(driver, n);
        if (net.used && name == net.name)
            return static_cast<uint8_t>(n);
    }
    return 0;
}

uint8_t ClientNamed(uint32_t driver, const std::string &name)
{
    for (uint32_t c = 1; c <= SIM_HANDLE_MAX; ++c) {
        const SimClientState client = ClientState(driver, c);
        if (client.used && name == client.name)
            return static_cast<uint8_t>(c);
    }
    return 0;
}

}  // namespace sim
