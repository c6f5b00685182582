// CanChannelSearch.cpp - how a channel finds its hardware and its net in
// its driver: plug-and-play hardware by its position in the probe order,
// ISA and dongle hardware of older drivers by port and interrupt (and
// registered by the library when the driver does not know it yet); an own
// net (by its Quillmore name) is joined when its bit rate suits, else a new
// one is registered at the first free net handle.
#include "channel/CanChannel.h"
#include "channel/CanChannelSearch.h"

#include <cstring>

#include "base/AnsiText.h"
#include "channel/BitRateComparison.h"
#include "channel/QuillmoreNames.h"
#include "driverclient/Utilities.h"
#include "driverclient/DriverClient.h"

namespace {

constexpr int kHandleCount = 64;    // driver handles run from 1 to 64
constexpr uint8_t kFirstFdNet = 33; // CAN FD nets are registered from here on
constexpr int kNameBufferSize = 22;

// Name reads of the search, in bytes of the driver's text.
constexpr uint16_t kNetNameRead = 21;
constexpr uint16_t kClientNameRead = 22;
constexpr uint16_t kHardwareNameRead = 33;

// Mode word (record 154) bits of a hardware.
constexpr uint32_t kModeClassic = 0x3;
constexpr uint32_t kModeFd = 0xC;

// An 8-bit name parameter of a driver object as a wide text.
template <typename Read>
ResultCode ReadName(Read read, uint16_t length, std::wstring &name)
{
    char text[ZEKO_PARAM_DATA_SIZE] = {};
    ResultCode result = read(text, length);
    name = result == ZEKO_ERROR_OK ? AnsiToWide(text, AnsiCodePage::System) : std::wstring();
    return result;
}

ResultCode ReadNetName(DeviceType d, uint8_t net, uint16_t length, std::wstring &name)
{
    return ReadName([&](char *text, uint16_t n) { return ZEKO_GetNetParam(d, net, 3, text, n); },
                    length, name);
}

ResultCode ReadClientName(DeviceType d, uint8_t client, std::wstring &name)
{
    return ReadName(
        [&](char *text, uint16_t n) { return ZEKO_GetClientParam(d, client, 3, text, n); },
        kClientNameRead, name);
}

// The 8-bit name of a net or client as the driver holds it; empty when the
// read fails.
std::string ReadObjectName(DeviceType deviceType, NameParamRead read, uint8_t handle,
                           uint16_t length)
{
    char name[kClientNameRead + 1] = {};
    if (read(deviceType, handle, 3, name, length) != ZEKO_ERROR_OK)
        return std::string();
    return name;
}

}  // namespace

bool DriverMajorAtLeast4(DeviceType deviceType)
{
    int32_t major = -1;
    if (ZEKO_GetDriverParam(deviceType, 122, &major, sizeof(major)) != ZEKO_ERROR_OK)
        major = -1;
    return major >= 4;
}

HardwareOrder HardwareProbeOrder(DeviceType deviceType)
{
    ZekoValueRecord record{};
    record.size = 16;
    record.type = 146;
    record.kind = ZEKO_OBJECT_DRIVER;
    const bool ascending =
        (ZEKO_GetParam(deviceType, &record) == ZEKO_ERROR_OK && record.field[0] != 0) ||
        deviceType < ZEKO_PCI;
    HardwareOrder order{};
    for (int i = 0; i < kHandleCount; ++i) {
        if (ascending || i >= 16)
            order[i] = static_cast<uint8_t>(i + 1);
        else
            order[i] = static_cast<uint8_t>(16 - i);
    }
    return order;
}

ResultCode RemoveOwnNetAndClients(DeviceType deviceType, uint8_t index, uint8_t net)
{
    const std::wstring clientName = BuildClientName(deviceType, index);
    uint8_t clients[kHandleCount + 1] = {};
    if (!clientName.empty() &&
        ZEKO_GetNetParam(deviceType, net, 20, clients, sizeof(clients)) == ZEKO_ERROR_OK) {
        for (int c = 1; c <= kHandleCount; ++c) {
            std::wstring name;
            if (clients[c] != 0 &&
                ReadClientName(deviceType, static_cast<uint8_t>(c), name) == ZEKO_ERROR_OK &&
                name == clientName)
                ZEKO_RemoveClient(deviceType, static_cast<uint8_t>(c));
        }
    }
    return ZEKO_RemoveNet(deviceType, net);
}

DriverObjectNames::DriverObjectNames(DeviceType deviceType, NameParamRead read, uint16_t length)
{
    for (int h = 1; h <= kHandles; ++h)
        names_[h] = ReadObjectName(deviceType, read, static_cast<uint8_t>(h), length);
}

DriverObjectNames DriverObjectNames::Nets(DeviceType deviceType)
{
    return DriverObjectNames(deviceType, ZEKO_GetNetParam, kNetNameRead);
}

DriverObjectNames DriverObjectNames::Clients(DeviceType deviceType)
{
    return DriverObjectNames(deviceType, ZEKO_GetClientParam, kClientNameRead);
}

uint8_t DriverObjectNames::Find(const std::string &name, uint8_t after) const
{
    for (int h = after + 1; h <= kHandles; ++h) {
        if (!name.empty() && names_[h] == name)
            return static_cast<uint8_t>(h);
    }
    return 0;
}

void RemoveOwnClients(DeviceType deviceType, uint8_t index, const DriverObjectNames &clients)
{
    const std::string clientName = WideToAnsi(BuildClientName(deviceType, index));
    for (uint8_t client = clients.Find(clientName); client != 0;
         client = clients.Find(clientName, client)) {
        if (ReadObjectName(deviceType, ZEKO_GetClientParam, client, kClientNameRead) == clientName)
            ZEKO_RemoveClient(deviceType, client);
    }
}

bool CanChannel::IsOwnNetName(const std::wstring &name) const
{
    return IsOwnNetNameOf(deviceType_, index_, name);
}

bool CanChannel::FindHardware(bool bitrateAdapting)
{
    // Drivers of ISA and dongle hardware before version 4 know only the
    // cards that the library registers by port and interrupt.
    if ((deviceType_ == ZEKO_DNG && !dongleDriver4OrLater_) ||
        (deviceType_ == ZEKO_ISA && !isaDriver4OrLater_))
        return FindNonPnpHardware();

    if (FindNet(!bitrateAdapting, nullptr)) {
        lastStatus_ = ZEKO_GetNetParam(deviceType_, netHandle_, 19, &hardwareHandle_, 1);
        return lastStatus_ == ZEKO_ERROR_OK;
    }

    // The channel's index counts the hardware that the driver knows.
    int count = 0;
    for (uint8_t handle : HardwareProbeOrder(deviceType_)) {
        hardwareHandle_ = handle;
        char name[kHardwareNameRead] = {};
        lastStatus_ = ZEKO_GetHwParam(deviceType_, handle, 3, name, sizeof(name));
        if (lastStatus_ == ZEKO_ERROR_OK && ++count == index_)
            break;
    }

    if (count == index_ && count != 0) {
        ParamRecord record{};
        record.size = sizeof(record);
        record.type = 154;
        record.kind = ZEKO_OBJECT_HARDWARE;
        record.index = hardwareHandle_;
        lastStatus_ = ZEKO_GetParam(deviceType_, &record);
        // A hardware without a mode word takes any channel.
        if (lastStatus_ != ZEKO_ERROR_OK)
            return true;
        uint32_t mode = 0;
        std::memcpy(&mode, record.value, sizeof(mode));
        bool suits;
        if (canFdMode_)
            suits = (mode & kModeFd) != 0;
        else if (deviceType_ == ZEKO_LAN)
            suits = (mode & kModeFd) == 0;
        else
            suits = (mode & kModeClassic) != 0;
        if (suits) {
            lastStatus_ = ZEKO_ERROR_OK;
            return true;
        }
        lastStatus_ = ZEKO_ERROR_ILLMODE;
    }

    hardwareHandle_ = 0;
    if (lastStatus_ == ZEKO_ERROR_OK)
        lastStatus_ = ZEKO_ERROR_ILLHW;
    return false;
}

bool CanChannel::IsValidHwType() const
{
    switch (deviceType_) {
    case ZEKO_ISA:
        return hardwareType_ == 1 || hardwareType_ == 4 || hardwareType_ == 9;
    case ZEKO_DNG:
        return hardwareType_ == 2 || hardwareType_ == 3 || hardwareType_ == 5 ||
               hardwareType_ == 6;
    default:
        return false;
    }
}

bool CanChannel::FindNonPnpHardware()
{
    if (!IsValidHwType()) {
        lastStatus_ = ZEKO_ERROR_ILLPARAMVAL;
        return false;
    }

    bool found = FindNet(true, nullptr);
    if (!found && deviceType_ == ZEKO_DNG)
        found = FindDongleNet();
    if (found) {
        uint32_t port = 0;
        uint32_t interrupt = 0;
        lastStatus_ = ZEKO_GetNetParam(deviceType_, netHandle_, 19, &hardwareHandle_, 1);
        if (lastStatus_ == ZEKO_ERROR_OK)
            lastStatus_ = ReadHwParam(4, port);
        if (lastStatus_ == ZEKO_ERROR_OK)
            lastStatus_ = ReadHwParam(5, interrupt);
        if (lastStatus_ == ZEKO_ERROR_OK) {
            if (port == ioPort_ && interrupt == interrupt_)
                return true;
            lastStatus_ = ZEKO_ERROR_ILLHW;
            return false;
        }
    }

    if (FindRegisteredHardware())
        return true;
    return RegisterNonPnpHardware();
}

bool CanChannel::FindRegisteredHardware()
{
    for (uint8_t handle : HardwareProbeOrder(deviceType_)) {
        hardwareHandle_ = handle;
        uint32_t port = 0;
        uint32_t interrupt = 0;
        lastStatus_ = ReadHwParam(4, port);
        if (lastStatus_ == ZEKO_ERROR_OK)
            lastStatus_ = ReadHwParam(5, interrupt);
        if (lastStatus_ != ZEKO_ERROR_OK)
            continue;
        if (port == ioPort_ && interrupt == interrupt_)
            return true;
        lastStatus_ = ZEKO_ERROR_ILLHW;
    }
    return false;
}

bool CanChannel::RegisterNonPnpHardware()
{
    for (uint8_t handle : HardwareProbeOrder(deviceType_)) {
        hardwareHandle_ = handle;
        lastStatus_ =
            ZEKO_RegisterHardware(deviceType_, handle, hardwareType_, 0, ioPort_, interrupt_);
        if (lastStatus_ == ZEKO_ERROR_OK)
            return true;
        // The card does not answer at that port: no other handle helps.
        if (lastStatus_ == ZEKO_ERROR_REGTEST)
            return false;
    }
    return false;
}

bool CanChannel::FindNet(bool strict, uint8_t *sameRate)
{
    if (sameRate)
        *sameRate = 0;

    ResultCode lastNameRead = ZEKO_ERROR_OK;
    for (int net = 1; net <= kHandleCount; ++net) {
        netHandle_ = static_cast<uint8_t>(net);
        std::wstring name;
        lastNameRead = ReadNetName(deviceType_, netHandle_, kNetNameRead, name);
        lastStatus_ = lastNameRead;
        if (lastStatus_ != ZEKO_ERROR_OK || !IsOwnNetName(name))
            continue;

        uint16_t fdFlag = 0;
        lastStatus_ = ZEKO_GetNetParam(deviceType_, netHandle_, 127, &fdFlag, sizeof(fdFlag));
        const bool fdNet = lastStatus_ == ZEKO_ERROR_OK && fdFlag != 0;
        if (fdNet != (canFdMode_ != 0)) {
            lastStatus_ = ZEKO_ERROR_ILLMODE;
            return false;
        }

        bool same;
        if (canFdMode_) {
            ZekoFdTimingRecord record = TimingRequest(ZEKO_OBJECT_NET, netHandle_);
            lastStatus_ = ZEKO_GetParam(deviceType_, &record);
            if (lastStatus_ != ZEKO_ERROR_OK)
                return false;
            same = SameFdTiming(deviceType_, FdBitTimingFromRecord(record), fdTiming_);
        } else {
            // The net must be bound to a hardware that can be checked.
            uint32_t netHardware = 0;
            uint32_t hardwareNet = 0;
            const ResultCode netRead = ReadNetParam(19, netHardware);
            const ResultCode hardwareRead = ReadHwParam(6, hardwareNet, 2);
            if (netRead != ZEKO_ERROR_OK || hardwareRead != ZEKO_ERROR_OK ||
                (netHardware == 0 && hardwareNet == 0)) {
                lastStatus_ = ZEKO_ERROR_NOT_ALLOWED;
                return false;
            }
            uint32_t code = 0;
            lastStatus_ = ReadNetParam(7, code, 2);
            if (lastStatus_ != ZEKO_ERROR_OK)
                continue;
            same = SameBtr0Btr1Rate(deviceType_, btr0btr1_, static_cast<uint16_t>(code));
        }

        if (sameRate)
            *sameRate = same ? 1 : 0;
        if (!same && strict) {
            lastStatus_ = ZEKO_ERROR_OK;
            return false;
        }
        netName_ = name;
        return true;
    }

    netHandle_ = 0;
    if (sameRate)
        *sameRate = 1;
    lastStatus_ = lastNameRead;
    // A LAN device runs one bit rate for all its nets: a new net must suit it.
    if (deviceType_ == ZEKO_LAN) {
        FdBitTiming channel;
        FdBitTiming device;
        if (canFdMode_) {
            ZekoFdTimingRecord record = TimingRequest(ZEKO_OBJECT_HARDWARE, hardwareHandle_);
            if (ZEKO_GetParam(deviceType_, &record) == ZEKO_ERROR_OK)
                device = FdBitTimingFromRecord(record);
            channel = fdTiming_;
        } else {
            uint32_t code = 0;
            if (ReadHwParam(7, code) != ZEKO_ERROR_OK)
                code = 0;
            device = TimingOfBtr0Btr1(static_cast<uint16_t>(code));
            channel = TimingOfBtr0Btr1(btr0btr1_);
        }
        if (SameLanDeviceRate(channel, device))
            lastStatus_ = ZEKO_ERROR_OK;
        else
            lastStatus_ = strict ? ZEKO_ERROR_NOT_ALLOWED : ZEKO_ERROR_ILLFUNCTION;
    }
    return false;
}

bool CanChannel::FindDongleNet()
{
    for (int net = 1; net <= kHandleCount; ++net) {
        netHandle_ = static_cast<uint8_t>(net);
        std::wstring name;
        if (ReadNetName(deviceType_, netHandle_, kNetNameRead, name) != ZEKO_ERROR_OK ||
            !EqualsIgnoringCase(name, kDongleNetName))
            continue;
        uint32_t code = 0;
        if (ReadNetParam(7, code, 2) != ZEKO_ERROR_OK)
            continue;
        // The dongles share this one net, so another bit rate ends the search.
        if (code != btr0btr1_)
            return false;
        netName_ = name;
        return true;
    }
    netHandle_ = 0;
    return false;
}

bool CanChannel::FindOrRegisterNet(bool bitrateAdapting)
{
    uint8_t sameRate = 0;
    if (!netName_.empty()) {
        // The hardware search chose the net; only its rate is to be noted.
        FindNet(!bitrateAdapting, &sameRate);
        if (!sameRate && bitrateAdapting)
            lastStatus_ = ZEKO_ERROR_IRREGULARITIES;
        return true;
    }

    if (FindNet(!bitrateAdapting, &sameRate)) {
        if (!sameRate)
            lastStatus_ = ZEKO_ERROR_IRREGULARITIES;
        return true;
    }
    if (lastStatus_ == ZEKO_ERROR_ILLMODE || lastStatus_ == ZEKO_ERROR_NOT_ALLOWED)
        return false;
    // An own net of another rate that may not be joined makes way for a
    // new one, unless clients still use it.
    if (!sameRate) {
        lastStatus_ = ZEKO_RemoveNet(deviceType_, netHandle_);
        if (lastStatus_ != ZEKO_ERROR_OK)
            return false;
    }
    const bool regular = sameRate && lastStatus_ != ZEKO_ERROR_ILLFUNCTION;

    for (int net = canFdMode_ ? kFirstFdNet : 1; net <= kHandleCount; ++net) {
        netHandle_ = static_cast<uint8_t>(net);
        uint32_t hardware = 0;
        // Only a handle that the driver reports as no net is free.
        if (ReadNetParam(19, hardware) != ZEKO_ERROR_ILLNET)
            continue;
        char name[kNameBufferSize] = {};
        if (!WideToNarrow(NetName().c_str(), name, sizeof(name))) {
            lastStatus_ = ZEKO_ERROR_UNKNOWN;
            continue;
        }
        lastStatus_ = ZEKO_RegisterNet(deviceType_, netHandle_, name, hardwareHandle_, btr0btr1_);
        if (lastStatus_ != ZEKO_ERROR_OK)
            continue;
        if (canFdMode_) {
            ZekoFdTimingRecord record = fdTiming_.ToParamRecord();
            record.kind = ZEKO_OBJECT_NET;
            record.index = netHandle_;
            lastStatus_ = ZEKO_SetParam(deviceType_, &record);
            if (lastStatus_ != ZEKO_ERROR_OK) {
                // A net without the channel's timing must not stay behind
                // under the channel's name.
                ZEKO_RemoveNet(deviceType_, netHandle_);
                continue;
            }
        }
        if (!regular)
            lastStatus_ = ZEKO_ERROR_IRREGULARITIES;
        return true;
    }

    // Close removes the channel's net: no handle of another's may stay here.
    netHandle_ = 0;
    if (lastStatus_ == ZEKO_ERROR_OK)
        lastStatus_ = ZEKO_ERROR_RESOURCE;
    return false;
}
