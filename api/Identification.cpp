#include "api/Identification.h"

#include "api/ApiState.h"
#include "channel/CanChannel.h"
#include "base/ChannelHandle.h"
#include "channel/ChannelProbe.h"
#include "registry/InstanceSlot.h"
#include "driverclient/DriverClient.h"

namespace {

constexpr uint16_t kProductCodeParam = 2;
constexpr uint16_t kIdentifyParam = 58;
constexpr uint16_t kGenerationParam = 59;
constexpr uint16_t kRevisionParam = 60;

// Values of the identification parameter.
constexpr uint32_t kStartSelfBlinking = 3;
constexpr uint32_t kBlinkOnce = 1;
constexpr uint32_t kStopSelfBlinking = 0xFFFFFFFFu;

// A reset stops the self-blinking of whatever device sits at the upper
// sixteen handles, since the device of the lost channel is not known.
constexpr uint8_t kResetFirstHardware = 64;
constexpr uint8_t kResetLastHardware = 49;

bool ReadHwNumber(uint8_t hardware, uint16_t param, uint32_t &value)
{
    return ZEKO_GetHwParam(ZEKO_USB, hardware, param, &value, sizeof(value)) == ZEKO_ERROR_OK;
}

bool IsSelfBlinkingDevice(uint8_t hardware, uint32_t productCode)
{
    switch (productCode) {
    case 0x202:
    case 0x204:
    case 0x206:
    case 0x207:
    case 0x208:
    case 0x209:
        return true;
    case 0x201: {
        // Only the later generations of this product blink by themselves.
        uint32_t generation = 0;
        uint32_t revision = 0;
        if (!ReadHwNumber(hardware, kGenerationParam, generation) ||
            !ReadHwNumber(hardware, kRevisionParam, revision))
            return false;
        return generation >= 6 && generation <= 8 && revision <= 4;
    }
    default:
        return false;
    }
}

VOID CALLBACK IdentifyTimerTick(PVOID context, BOOLEAN fired)
{
    const IdentifyState &state = *static_cast<const IdentifyState *>(context);
    if (fired && state.active && !state.selfBlinking)
        ZEKO_SetHwParam(ZEKO_USB, state.hardware, kIdentifyParam, kBlinkOnce);
}

// Makes a hardware the device of the identification; false while another
// one is identified or when its product code cannot be read. A device that
// is not being identified is read anew: another one may have been plugged
// in at its handle since.
bool SelectIdentifyDevice(IdentifyState &state, uint8_t hardware)
{
    if (state.active)
        return hardware == state.hardware;
    state.hardware = hardware;
    uint16_t code = 0;
    if (ZEKO_GetHwParam(ZEKO_USB, hardware, kProductCodeParam, &code, sizeof(code)) !=
        ZEKO_ERROR_OK)
        code = 0;
    state.productCode = code;
    return state.productCode > 0;
}

// Whether the identification is in the asked state afterwards.
bool SwitchIdentifying(IdentifyState &state, bool on)
{
    if ((state.active != 0) == on)
        return true;
    if (on) {
        if (state.productCode == 0)
            return false;
        state.timer.reset();
        state.selfBlinking = IsSelfBlinkingDevice(state.hardware, state.productCode) ? 1 : 0;
        if (state.selfBlinking) {
            state.active = ZEKO_SetHwParam(ZEKO_USB, state.hardware, kIdentifyParam,
                                           kStartSelfBlinking) == ZEKO_ERROR_OK;
        } else if (ZEKO_SetHwParam(ZEKO_USB, state.hardware, kIdentifyParam, kBlinkOnce) ==
                   ZEKO_ERROR_OK) {
            // Active before the timer exists: its first tick comes at once.
            // The tick runs on the timer thread itself, never on a pool thread
            // that may still have to be started: a starting thread needs the
            // loader lock, which an unload holds while it waits for the tick.
            state.active = 1;
            if (!CreateTimerQueueTimer(state.timer.put(), nullptr, IdentifyTimerTick, &state, 0,
                                       state.period, WT_EXECUTEINTIMERTHREAD))
                state.active = 0;
        } else {
            state.active = 0;
        }
    } else {
        state.timer.reset();
        state.active = 0;
        if (state.selfBlinking)
            ZEKO_SetHwParam(ZEKO_USB, state.hardware, kIdentifyParam, kStopSelfBlinking);
    }
    return (state.active != 0) == on;
}

// This process and its record identify nothing.
void ClearIdentifyingChannel()
{
    UpdateOwnRecord(g_api.instanceSlot.get(), [](ChannelUsageRecord &record) {
        g_api.identifiedChannel = 0;
        record.identifiedChannel = 0;
        return true;
    });
}

// The identification of a channel that has gone (its process ended, its
// device was unplugged) is forgotten.
void ResetIdentification(IdentifyState &state)
{
    state.timer.reset();
    if (state.active && state.selfBlinking) {
        for (uint8_t hw = kResetFirstHardware; hw >= kResetLastHardware; --hw)
            ZEKO_SetHwParam(ZEKO_USB, hw, kIdentifyParam, kStopSelfBlinking);
    }
    state.selfBlinking = 0;
    state.productCode = 0;
    state.hardware = 0;
    state.active = 0;
    ClearIdentifyingChannel();
}

}  // namespace

void StopIdentifying(bool processEnding)
{
    IdentifyState &state = g_api.identify;
    if (!state.active)
        return;
    state.timer.reset(!processEnding);
    state.active = 0;
    if (state.selfBlinking)
        ZEKO_SetHwParam(ZEKO_USB, state.hardware, kIdentifyParam, kStopSelfBlinking);
}

ResultCode SetChannelIdentifying(ChannelHandle handle, bool on)
{
    if (HandleDeviceType(handle) != ZEKO_USB)
        return ZEKO_ERROR_ILLPARAMTYPE;
    IdentifyState &state = g_api.identify;

    // A process that identifies nothing has no channel that is available.
    if (CollectInstanceUsage().identifiedChannel != 0 &&
        (g_api.identifiedChannel == 0 ||
         GetChannelCondition(g_api.identifiedChannel) == kChannelUnavailable)) {
        ResetIdentification(state);
        return ZEKO_ERROR_IRREGULARITIES;
    }

    const ChannelHandle identified = CollectInstanceUsage().identifiedChannel;
    if (identified != 0 && !(identified == handle && identified == g_api.identifiedChannel))
        return ZEKO_ERROR_NOT_ALLOWED;

    if (CanChannel *channel = g_api.FindChannel(handle)) {
        if (!SelectIdentifyDevice(state, channel->GetNetHardware()))
            return ZEKO_ERROR_NOT_ALLOWED;
    } else {
        if (GetChannelCondition(handle) == kChannelUnavailable)
            return ZEKO_ERROR_ILLHW;
        // A device without a product code is refused by the switch-on alone:
        // switching off finds nothing to stop.
        SelectIdentifyDevice(state, ProbeHardware(ZEKO_USB, HandleIndex(handle), false));
    }

    if (!SwitchIdentifying(state, on))
        return ZEKO_ERROR_NOT_ALLOWED;

    if (!on) {
        ClearIdentifyingChannel();
        return ZEKO_ERROR_OK;
    }
    UpdateOwnRecord(g_api.instanceSlot.get(), [&](ChannelUsageRecord &record) {
        if (record.identifiedChannel != 0)
            return false;
        g_api.identifiedChannel = handle;
        record.identifiedChannel = handle;
        return true;
    });
    return ZEKO_ERROR_OK;
}

bool IsIdentifiedChannel(ChannelHandle handle)
{
    return CollectInstanceUsage().identifiedChannel == handle;
}
