#include "api/ApiState.h"

#include <exception>
#include <new>

#include "channel/CanChannel.h"
#include "base/ChannelHandle.h"
#include "api/ChannelInitialization.h"

ApiState g_api;

ApiState::ApiState()
{
    // The log directory becomes the current directory at load.
    log.SetDirectory(std::wstring());
}

ApiState::~ApiState()
{
    StopIdentifying(detachKind == DetachKind::ProcessEnding);
    log.Close();
}

CanChannel *ApiState::FindChannel(ChannelHandle handle)
{
    DeviceType type = HandleDeviceType(handle);
    uint8_t index = HandleIndex(handle);
    for (auto &channel : channels) {
        if (channel->deviceType() == type && channel->index() == index)
            return channel.get();
    }
    return nullptr;
}

namespace {

bool PresetBit(const UsageMask &mask, DeviceType deviceType, uint8_t index)
{
    if (index == 0 || index > ChannelsPerType(deviceType))
        return false;
    return mask.Test(deviceType, index);
}

// The mask of a preset in a const or a changeable state; null for None.
template <class State>
auto MaskOf(State &state, Preset preset) -> decltype(&state.listenOnlyPresets)
{
    switch (preset) {
    case Preset::ListenOnly:
        return &state.listenOnlyPresets;
    case Preset::ReceiveStatus:
        return &state.receiveStatusPresets;
    case Preset::BitrateAdapting:
        return &state.bitrateAdaptingPresets;
    case Preset::None:
        break;
    }
    return nullptr;
}

}  // namespace

bool ApiState::IsListenOnlyPreset(DeviceType t, uint8_t i) const { return PresetBit(listenOnlyPresets, t, i); }
bool ApiState::IsReceiveStatusPreset(DeviceType t, uint8_t i) const { return PresetBit(receiveStatusPresets, t, i); }
bool ApiState::IsBitrateAdaptingPreset(DeviceType t, uint8_t i) const { return PresetBit(bitrateAdaptingPresets, t, i); }
void ApiState::SetReceiveStatusPreset(DeviceType t, uint8_t i) { receiveStatusPresets.Set(t, i); }
void ApiState::ClearListenOnlyPreset(DeviceType t, uint8_t i) { listenOnlyPresets.Clear(t, i); }
void ApiState::ClearBitrateAdaptingPreset(DeviceType t, uint8_t i) { bitrateAdaptingPresets.Clear(t, i); }

bool ApiState::IsPreset(Preset preset, DeviceType deviceType, uint8_t index) const
{
    const UsageMask *mask = MaskOf(*this, preset);
    return mask && PresetBit(*mask, deviceType, index);
}

void ApiState::SetPresetBit(Preset preset, DeviceType deviceType, uint8_t index, bool on)
{
    UsageMask *mask = MaskOf(*this, preset);
    if (!mask)
        return;
    if (on)
        mask->Set(deviceType, index);
    else
        mask->Clear(deviceType, index);
}

void ApiState::DeleteApiLock()
{
    if (apiLock) {
        DeleteCriticalSection(apiLock.get());
        apiLock.reset();
    }
}

bool InitApiState()
{
    try {
        auto lock = std::make_unique<CRITICAL_SECTION>();
        InitializeCriticalSection(lock.get());
        g_api.apiLock = std::move(lock);

        g_api.instanceSlot = std::make_unique<InstanceSlot>();

        g_api.detached = 0;
        g_api.logFlags = 0;
        g_api.identifiedChannel = 0;
        g_api.listenOnlyPresets.Fill(0);
        g_api.receiveStatusPresets.Fill(0xFFFF);
        g_api.bitrateAdaptingPresets.Fill(0);

        ClaimInstanceNumber(*g_api.instanceSlot);

        g_api.log.SetOpen(g_api.ReadLogSettings());
        return true;
    } catch (...) {
        return false;
    }
}

void ApiState::Detach(bool processEnding)
{
    if (detached)
        return;
    detachKind = processEnding ? DetachKind::ProcessEnding : DetachKind::Unloading;

    // Closing a channel stops its trace worker; the marks of these channels
    // stay in the own record, so their types count as in use below.
    while (!channels.empty()) {
        std::unique_ptr<CanChannel> channel = std::move(channels.front());
        channels.pop_front();
        channel->trace().SetDetachKind(detachKind);
        channel.reset();
    }

    RemoveStaleNets();
    RestoreTypeDriverFlags();

    if (instanceSlot) {
        CloseInstanceSlot(*instanceSlot);
        instanceSlot.reset();
    }
    DeleteApiLock();
    detached = 1;
}

void OnTerminate()
{
    g_api.LogException(L"term_func was called by terminate.", 0);
    ExitProcess(static_cast<UINT>(-1));
}
