// simctl - sets the simulated driver up for demos and manual use, and shows
// what is in it.
//
//   simctl reset                     everything back to the start state
//   simctl demo                      reset, then the demo set-up (below)
//   simctl load NAME...              add named hardware: usb, pci-fd, isa, lan
//   simctl show                      hardware, nets and clients of every driver
//   simctl status DRIVER HW BITS     the bus status of a hardware (0, 4, 8, 0x10, 0x40000)
//   simctl error DRIVER HW           an error frame on a hardware
//   simctl frame DRIVER HW ID [BYTE...]  a frame from a node outside the library
//   simctl noclose                   a closed handle's clients stay (until reset)
//
// DRIVER is a device type number (5 USB) or a driver name (zeko_usb).
// The demo: a CAN FD capable USB adapter with two channels (USB hardware 1
// and 2) and a CAN FD capable PCI card with two channels (PCI hardware 1
// and 2); USB 1, USB 2 and PCI 1 hang on bus 1, PCI 2 on bus 2.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "sim/SimControl.h"

namespace {

const char *const kDriverNames[SIM_DRIVER_COUNT] = {"", ZEKO_DRIVER_NAME_LIST(ZEKO_NARROW)};

class ControlDevice {
public:
    ControlDevice()
        : handle_(CreateFileA(SIMCTL_DEVICE_PATH, GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              OPEN_EXISTING, 0, nullptr))
    {
    }
    ~ControlDevice()
    {
        if (open())
            CloseHandle(handle_);
    }
    ControlDevice(const ControlDevice &) = delete;
    ControlDevice &operator=(const ControlDevice &) = delete;

    bool open() const { return handle_ != INVALID_HANDLE_VALUE; }

    bool Call(uint32_t function, const void *in, uint32_t inLength, void *out = nullptr,
              uint32_t outLength = 0) const
    {
        DWORD returned = 0;
        if (DeviceIoControl(handle_, SIMCTL_IOCTL(function), const_cast<void *>(in), inLength, out,
                            outLength, &returned, nullptr))
            return true;
        std::fprintf(stderr, "simctl: control function 0x%X failed, error %lu\n", function,
                     GetLastError());
        return false;
    }

private:
    HANDLE handle_;
};

bool ParseNumber(const char *text, uint32_t *value)
{
    char *end = nullptr;
    unsigned long number = std::strtoul(text, &end, 0);
    if (!end || *end || end == text)
        return false;
    *value = static_cast<uint32_t>(number);
    return true;
}

bool ParseDriver(const char *text, uint32_t *driver)
{
    for (uint32_t d = 1; d < SIM_DRIVER_COUNT; d++) {
        if (_stricmp(text, kDriverNames[d]) == 0) {
            *driver = d;
            return true;
        }
    }
    return ParseNumber(text, driver) && *driver >= 1 && *driver < SIM_DRIVER_COUNT;
}

SimHardwareProps Props(const char *name, uint32_t bus)
{
    SimHardwareProps props{};
    props.present = 1;
    props.bus = bus;
    std::snprintf(props.name, sizeof(props.name), "%s", name);
    props.btr0btr1 = 0x001C;
    props.modeWord = 0x1;
    props.firmware[0] = 4;
    props.firmware[1] = 2;
    props.firmware[2] = 7;
    return props;
}

void MakeFd(SimHardwareProps *props)
{
    props->fdCapable = 1;
    props->modeWord = 0x5;
    props->interframeMax = 1023;
    ZekoFdTimingRecord &t = props->fdTiming;
    t.fClock = 80000000;
    t.nomBrp = 10;
    t.nomTseg1 = 12;
    t.nomTseg2 = 3;
    t.nomSjw = 1;
    t.dataBrp = 4;
    t.dataTseg1 = 7;
    t.dataTseg2 = 2;
    t.dataSjw = 1;
}

bool SetHardware(const ControlDevice &device, uint32_t driver, uint32_t hw,
                 const SimHardwareProps &props)
{
    SimHardwareConfig config{driver, hw, props};
    return device.Call(SIMCTL_FN_SET_HARDWARE, &config, sizeof(config));
}

bool LoadUsb(const ControlDevice &device, uint32_t bus)
{
    bool ok = true;
    for (uint32_t channel = 1; channel <= 2; channel++) {
        SimHardwareProps props = Props("USB FD adapter", bus);
        MakeFd(&props);
        props.productCode = 0x204;
        props.controllerNumber = channel - 1;
        props.deviceId = 0x10;
        props.digitalIo = 1;
        std::snprintf(props.partNumber, sizeof(props.partNumber), "ZK-USB-2CH");
        ok = SetHardware(device, 5, channel, props) && ok;
    }
    return ok;
}

bool LoadPciFd(const ControlDevice &device, uint32_t bus1, uint32_t bus2)
{
    bool ok = true;
    for (uint32_t channel = 1; channel <= 2; channel++) {
        SimHardwareProps props = Props("PCI CAN FD card", channel == 1 ? bus1 : bus2);
        MakeFd(&props);
        props.controllerNumber = channel - 1;
        props.deviceId = 0x20;
        std::snprintf(props.partNumber, sizeof(props.partNumber), "ZK-PCI-FD-2CH");
        ok = SetHardware(device, 4, channel, props) && ok;
    }
    return ok;
}

bool LoadIsa(const ControlDevice &device)
{
    SimCardConfig card{};
    card.driver = 2;
    card.slot = 0;
    card.hwType = 4;
    card.props = Props("ISA card", 0);
    card.props.ioPort = 0x300;
    card.props.interrupt = 10;
    return device.Call(SIMCTL_FN_SET_CARD, &card, sizeof(card));
}

bool LoadLan(const ControlDevice &device)
{
    SimHardwareProps props = Props("LAN gateway", 0);
    MakeFd(&props);
    props.modeWord = 0x4;  // configured for CAN FD
    std::snprintf(props.ipAddress, sizeof(props.ipAddress), "192.168.1.10");
    std::snprintf(props.partNumber, sizeof(props.partNumber), "ZK-LAN-FD");
    return SetHardware(device, 8, 1, props);
}

bool Load(const ControlDevice &device, const std::string &name)
{
    if (name == "usb")
        return LoadUsb(device, 1);
    if (name == "pci-fd")
        return LoadPciFd(device, 1, 2);
    if (name == "isa")
        return LoadIsa(device);
    if (name == "lan")
        return LoadLan(device);
    std::fprintf(stderr, "simctl: no configuration named '%s' (usb, pci-fd, isa, lan)\n",
                 name.c_str());
    return false;
}

template <typename State>
bool Get(const ControlDevice &device, uint32_t function, uint32_t driver, uint32_t handle,
         State *state)
{
    SimObjectSelector selector{driver, handle};
    return device.Call(function, &selector, sizeof(selector), state, sizeof(*state));
}

bool Show(const ControlDevice &device)
{
    for (uint32_t d = 1; d < SIM_DRIVER_COUNT; d++) {
        std::vector<std::string> lines;
        char line[256];
        for (uint32_t h = 1; h <= SIM_HANDLE_MAX; h++) {
            SimHardwareState hw{};
            if (!Get(device, SIMCTL_FN_GET_HARDWARE, d, h, &hw))
                return false;
            if (!hw.props.present)
                continue;
            std::snprintf(line, sizeof(line),
                          "  hardware %2u  %-20s bus %u  net %u  status 0x%X  %s%s", h,
                          hw.props.name, hw.props.bus, hw.net, hw.busStatus,
                          hw.props.fdCapable ? "CAN FD" : "classic",
                          hw.props.listenOnly ? "  listen-only" : "");
            lines.push_back(line);
        }
        for (uint32_t n = 1; n <= SIM_HANDLE_MAX; n++) {
            SimNetState net{};
            if (!Get(device, SIMCTL_FN_GET_NET, d, n, &net))
                return false;
            if (!net.used)
                continue;
            std::snprintf(line, sizeof(line), "  net      %2u  %-20s hardware %u  BTR0BTR1 0x%04X%s  "
                          "%u clients", n, net.name, net.hw, net.btr0btr1,
                          net.fd ? "  CAN FD" : "", net.clients);
            lines.push_back(line);
        }
        for (uint32_t c = 1; c <= SIM_HANDLE_MAX; c++) {
            SimClientState client{};
            if (!Get(device, SIMCTL_FN_GET_CLIENT, d, c, &client))
                return false;
            if (!client.used)
                continue;
            std::string nets;
            for (uint32_t n = 1; n <= SIM_HANDLE_MAX; n++) {
                if ((client.nets >> n) & 1)
                    nets += (nets.empty() ? "" : ",") + std::to_string(n);
            }
            std::snprintf(line, sizeof(line),
                          "  client   %2u  %-20s nets %s  process %u  tag %u  queued %u%s", c,
                          client.name, nets.empty() ? "-" : nets.c_str(), client.process,
                          client.tag, client.queued, client.fdMode ? "  CAN FD" : "");
            lines.push_back(line);
        }
        if (lines.empty())
            continue;
        std::printf("%s (%u)\n", kDriverNames[d], d);
        for (const std::string &text : lines)
            std::printf("%s\n", text.c_str());
    }
    return true;
}

bool Inject(const ControlDevice &device, const SimInjection &injection)
{
    return device.Call(SIMCTL_FN_INJECT, &injection, sizeof(injection));
}

int Usage()
{
    std::fprintf(stderr,
                 "usage: simctl reset | demo | load NAME... | show | noclose\n"
                 "       simctl status DRIVER HW BITS | error DRIVER HW | frame DRIVER HW ID [BYTE...]\n");
    return 2;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 2)
        return Usage();
    ControlDevice device;
    if (!device.open()) {
        std::fprintf(stderr, "simctl: the simulated driver is not running (error %lu)\n",
                     GetLastError());
        return 1;
    }
    std::string command = argv[1];
    bool ok;
    if (command == "reset") {
        ok = device.Call(SIMCTL_FN_RESET, nullptr, 0);
    } else if (command == "demo") {
        ok = device.Call(SIMCTL_FN_RESET, nullptr, 0) && LoadUsb(device, 1) &&
             LoadPciFd(device, 1, 2);
        if (ok)
            std::printf("simctl: USB adapter and PCI card, two CAN FD channels each, ready; "
                        "USB 1, USB 2 and PCI 1 share bus 1\n");
    } else if (command == "load" && argc > 2) {
        ok = true;
        for (int i = 2; i < argc && ok; i++)
            ok = Load(device, argv[i]);
    } else if (command == "show") {
        ok = Show(device);
    } else if (command == "noclose") {
        SimOptions options{0};
        ok = device.Call(SIMCTL_FN_SET_OPTIONS, &options, sizeof(options));
    } else if ((command == "status" && argc == 5) || (command == "error" && argc == 4) ||
               (command == "frame" && argc >= 5 && argc <= 13)) {
        SimInjection injection{};
        if (!ParseDriver(argv[2], &injection.driver) || !ParseNumber(argv[3], &injection.hw))
            return Usage();
        if (command == "status") {
            injection.event = SIM_EVENT_BUS_STATUS;
            if (!ParseNumber(argv[4], &injection.status))
                return Usage();
        } else if (command == "error") {
            injection.event = SIM_EVENT_ERROR_FRAME;
            injection.data[2] = 0x01;
        } else {
            injection.event = SIM_EVENT_FRAME;
            injection.kind = ZEKO_RECORD_DATA;
            if (!ParseNumber(argv[4], &injection.id))
                return Usage();
            if (injection.id > 0x7FF)
                injection.flags = ZEKO_RECFLAG_EXTENDED;
            for (int i = 5; i < argc; i++) {
                uint32_t byte;
                if (!ParseNumber(argv[i], &byte) || byte > 0xFF)
                    return Usage();
                injection.data[injection.dlc++] = static_cast<uint8_t>(byte);
            }
        }
        ok = Inject(device, injection);
    } else {
        return Usage();
    }
    return ok ? 0 : 1;
}
