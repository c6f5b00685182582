// ChannelInitialization.cpp - the initialising calls build a channel and
// attach it; around the attachment they keep the machine's bookkeeping.
#include "api/ChannelInitialization.h"

#include <optional>
#include <string>

#include "base/AnsiText.h"
#include "api/ApiState.h"
#include "channel/CanChannel.h"
#include "channel/CanChannelSearch.h"
#include "base/ChannelHandle.h"
#include "channel/ChannelProbe.h"
#include "base/StringTable.h"
#include "channel/FdBitTiming.h"
#include "channel/HardwareQueries.h"
#include "api/Identification.h"
#include "registry/InstanceSlot.h"
#include "channel/QuillmoreNames.h"
#include "driverclient/Utilities.h"
#include "driverclient/DriverClient.h"

namespace {

// What parameter 96 does lies in the drivers: it is turned off while this
// library uses a device type and back on when nobody does.
constexpr uint16_t kTypeDriverParam = 96;

// The device types whose stale nets are removed, whose flags are shared and
// whose parameter 96 is restored; LAN (8) is never cleaned.
constexpr DeviceType kFirstCleanedType = 1;
constexpr DeviceType kLastCleanedType = 6;

void TagClient(DeviceType deviceType, uint8_t client, uint32_t index)
{
    ZekoClientTagRecord tag = ClientTagRecord(client, index);
    ZEKO_SetParam(deviceType, &tag);
}

// Sets or clears the channel's bit in the own record; false when the
// record is not mapped.
bool ChangeOwnMark(DeviceType deviceType, uint8_t index, bool set)
{
    return UpdateOwnRecord(g_api.instanceSlot.get(), [&](ChannelUsageRecord &record) {
        if (set)
            record.mask.Set(deviceType, index);
        else
            record.mask.Clear(deviceType, index);
        return true;
    });
}

// Two processes that initialise the same channel at once could both find
// it free: the test and the mark are separate steps with the attachment in
// between, and the instance mutex must not be held around driver requests.
// So the channel is claimed before the attachment, under the stale-nets
// lock, which every removal of stale nets and every probe holds as well: a
// channel that a client tag or another instance's record names is taken;
// otherwise it is reserved in the own record, in one hold of the instance
// mutex that also reads the other records, and the first reservation wins.
// A process without an own record cannot reserve: its channel shows only
// by its client tag, so it keeps the lock until the tag is written. The
// reservation goes again when the attachment fails.
class ChannelClaim {
public:
    ChannelClaim(DeviceType deviceType, uint8_t index) : deviceType_(deviceType), index_(index)
    {
        lock_.emplace();
        outcome_ = ReserveChannel(g_api.instanceSlot.get(), deviceType, index);
        if (outcome_ != Reservation::NoRecord)
            lock_.reset();
    }
    ~ChannelClaim()
    {
        if (outcome_ != Reservation::Reserved || kept_)
            return;
        try {
            ChangeOwnMark(deviceType_, index_, false);
        } catch (...) {
        }
    }
    ChannelClaim(const ChannelClaim &) = delete;
    ChannelClaim &operator=(const ChannelClaim &) = delete;

    bool Taken() const { return outcome_ == Reservation::Taken; }
    bool Reserved() const { return outcome_ == Reservation::Reserved; }
    // The channel is attached and shows as in use by its mark or its tag:
    // the mark stays and the lock goes.
    void Keep()
    {
        kept_ = true;
        lock_.reset();
    }

private:
    DeviceType deviceType_;
    uint8_t index_;
    std::optional<StaleNetsLock> lock_;
    Reservation outcome_ = Reservation::NoRecord;
    bool kept_ = false;
};

// Step shared by both initialising calls: 0x1C00 for an invalid channel,
// 0x4000000 for one that this or another process uses, else 0.
ResultCode TestAvailability(DeviceType deviceType, uint8_t index)
{
    if (ResultCode refused = TestChannelUsage(deviceType, index, ZEKO_ERROR_NOT_INITIALIZED);
        refused != ZEKO_ERROR_OK)
        return refused;
    // A process without a usage record knows its own channels by its list.
    return g_api.FindChannel(LongHandle(deviceType, index))
               ? ZEKO_ERROR_NOT_INITIALIZED
               : ZEKO_ERROR_OK;
}

void LogDriverBanner(DeviceType deviceType)
{
    std::wstring text = GetDriverVersionInfo(deviceType);
    ReplaceLineFeeds(text);
    g_api.LogBanner(text);
}

// Opens the built channel with its presets and, on success, hands it to the
// channel list with the presets consumed, parameter 96 off and the channel
// marked. A failed channel is destroyed and its presets kept.
ResultCode AttachChannel(std::unique_ptr<CanChannel> built)
{
    const DeviceType t = built->deviceType();
    const uint8_t i = built->index();

    ChannelClaim claim(t, i);
    if (claim.Taken())
        return ZEKO_ERROR_NOT_INITIALIZED;
    // Held here, so that a channel that fails is closed inside the claim.
    std::unique_ptr<CanChannel> channel = std::move(built);

    const bool bitrateAdapting = g_api.IsBitrateAdaptingPreset(t, i);
    const bool receive = g_api.IsReceiveStatusPreset(t, i);
    const bool listenOnly = g_api.IsListenOnlyPreset(t, i);
    ResultCode status = ZEKO_ERROR_OK;
    if (channel->Open(&status, listenOnly, receive, bitrateAdapting)) {
        const uint8_t client = channel->clientHandle();
        const auto mark = [&] {
            MarkChannelInUse(t, i, client);
            claim.Keep();
        };
        // Without a record the tag is all that shows the channel: it is
        // written at once, so that the lock goes as soon as it can.
        if (!claim.Reserved())
            mark();
        channel->SetWaitOnClose(true);
        g_api.ClearBitrateAdaptingPreset(t, i);
        g_api.ClearListenOnlyPreset(t, i);
        g_api.SetReceiveStatusPreset(t, i);
        ResetTypeDriverFlag(t);
        g_api.channels.push_back(std::move(channel));
        if (claim.Reserved())
            mark();
    }
    if (status == ZEKO_ERROR_OK)
        LogDriverBanner(t);
    return status;
}

}  // namespace

ResultCode InitializeChannel(ChannelHandle handle, uint16_t btr0btr1, uint8_t hardwareType,
                             uint32_t ioPort, uint16_t interrupt)
{
    RemoveStaleNets();
    const DeviceType t = HandleDeviceType(handle);
    const uint8_t i = HandleIndex(handle);
    if (ResultCode refused = TestAvailability(t, i); refused != ZEKO_ERROR_OK)
        return refused;
    return AttachChannel(
        std::make_unique<CanChannel>(t, i, btr0btr1, hardwareType, ioPort, interrupt));
}

ResultCode InitializeChannelFD(ChannelHandle handle, const std::wstring *bitrate)
{
    RemoveStaleNets();
    const DeviceType t = HandleDeviceType(handle);
    const uint8_t i = HandleIndex(handle);
    if (ResultCode refused = TestAvailability(t, i); refused != ZEKO_ERROR_OK)
        return refused;
    if (GetChannelCondition(handle) == kChannelUnavailable)
        return ZEKO_ERROR_ILLHW;
    uint32_t features = 0;
    const ResultCode probed = ProbeChannelFeatures(handle, features);
    // Another process has taken the channel since the availability test.
    if (probed == ZEKO_ERROR_NOT_INITIALIZED)
        return probed;
    if (probed != ZEKO_ERROR_OK || !(features & kFeatureCanFd))
        return ZEKO_ERROR_NOT_ALLOWED;

    // A value that is no number raises and ends the call in the outer guard.
    uint32_t keyMask = 0;
    FdBitTiming timing = ParseFdBitrate(bitrate ? *bitrate : std::wstring(), &keyMask);
    // With bit-rate adapting the net search takes whatever bit rate it finds.
    if (!g_api.IsBitrateAdaptingPreset(t, i)) {
        if (!bitrate || !CompleteFdBitrate(timing, keyMask))
            return ZEKO_ERROR_ILLPARAMVAL;
    }
    return AttachChannel(std::make_unique<CanChannel>(t, i, timing));
}

ResultCode UninitializeChannel(ChannelHandle handle)
{
    if (handle == 0) {
        while (!g_api.channels.empty()) {
            std::unique_ptr<CanChannel> channel = std::move(g_api.channels.front());
            g_api.channels.pop_front();
            SetChannelIdentifying(LongHandle(channel->deviceType(), channel->index()), false);
            ReleaseChannel(std::move(channel));
        }
        return ZEKO_ERROR_OK;
    }
    // Also for a channel of another process: identification is machine-wide.
    SetChannelIdentifying(handle, false);
    std::unique_ptr<CanChannel> channel = RemoveChannel(HandleDeviceType(handle), HandleIndex(handle));
    if (!channel)
        return ZEKO_ERROR_NOT_INITIALIZED;
    ReleaseChannel(std::move(channel));
    return ZEKO_ERROR_OK;
}

std::unique_ptr<CanChannel> RemoveChannel(DeviceType deviceType, uint8_t index)
{
    for (auto it = g_api.channels.begin(); it != g_api.channels.end(); ++it) {
        if ((*it)->deviceType() != deviceType || (*it)->index() != index)
            continue;
        std::unique_ptr<CanChannel> channel = std::move(*it);
        g_api.channels.erase(it);
        return channel;
    }
    return nullptr;
}

bool MarkChannelInUse(DeviceType deviceType, uint8_t index, uint8_t clientHandle)
{
    if (index > ChannelsPerType(deviceType))
        return false;
    // Tagged also without an own record: the tag is then all that other
    // processes see of the channel. The reservation has set the bit already.
    TagClient(deviceType, clientHandle, index);
    return ChangeOwnMark(deviceType, index, true);
}

void ReleaseChannel(std::unique_ptr<CanChannel> channel)
{
    const DeviceType t = channel->deviceType();
    const uint8_t i = channel->index();
    ChannelUsageRecord record;
    const bool recorded = CopyOwnRecordOut(g_api.instanceSlot.get(), record);
    const bool marked = recorded && TestChannelAvailability(record.mask, t, i) == kChannelInUse;
    // Without a record the tag alone marked the channel; once it is cleared
    // the lock keeps the removals of stale nets away until the close.
    std::optional<StaleNetsLock> lock;
    if (!recorded)
        lock.emplace();
    if (marked || !recorded)
        TagClient(t, channel->clientHandle(), 0);
    channel.reset();  // closes it
    if (marked)
        ChangeOwnMark(t, i, false);
}

void RemoveStaleNets()
{
    // No channel is claimed between the survey and the removals.
    StaleNetsLock lock;
    const ChannelUsageRecord merged = CollectInstanceUsage();
    for (DeviceType t = kFirstCleanedType; t <= kLastCleanedType; ++t) {
        const uint32_t channels = ChannelsPerType(t);
        if (channels == 0 || merged.mask.AnyOf(t, channels))
            continue;
        // The names of the type's nets and clients are read once for all its
        // channels: removing one object renames no other.
        const DriverObjectNames nets = DriverObjectNames::Nets(t);
        const DriverObjectNames clients = DriverObjectNames::Clients(t);
        for (uint32_t i = 1; i <= channels; ++i) {
            const uint8_t index = static_cast<uint8_t>(i);
            if (const uint8_t net = nets.Find(WideToAnsi(BuildNetName(t, index))))
                RemoveOwnNetAndClients(t, index, net);
            // The channel's clients left elsewhere, unless the net took them.
            RemoveOwnClients(t, index, clients);
        }
    }
}

void ResetTypeDriverFlag(DeviceType deviceType)
{
    const ChannelUsageRecord merged = CollectInstanceUsage();
    for (DeviceType u = kFirstCleanedType; u <= kLastCleanedType; ++u) {
        if (merged.typeFlags & (1u << (u - 1)))
            SetTypeFlag(g_api.instanceSlot.get(), u);
    }
    int32_t value = 0;
    if (ZEKO_GetDriverParam(deviceType, kTypeDriverParam, &value, sizeof(value)) !=
            ZEKO_ERROR_OK ||
        value <= 0)
        return;
    if (ZEKO_SetDriverParam(deviceType, kTypeDriverParam, 0) == ZEKO_ERROR_OK)
        SetTypeFlag(g_api.instanceSlot.get(), deviceType);
}

void RestoreTypeDriverFlags()
{
    const ChannelUsageRecord merged = CollectInstanceUsage();
    for (DeviceType t = kFirstCleanedType; t <= kLastCleanedType; ++t) {
        if (merged.mask.AnyOf(t, ChannelsPerType(t)))
            continue;
        if (!(merged.typeFlags & (1u << (t - 1))))
            continue;
        ZEKO_SetDriverParam(t, kTypeDriverParam, 1);
        ClearTypeFlag(g_api.instanceSlot.get(), t);
    }
}
