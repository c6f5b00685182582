// ApiState.h - the library's one process-wide object: the channels this
// process has initialised, its instance slot, the API call log, the presets
// for channels not yet initialised, identification, the API lock and the
// module handle. Built at load, filled at attach, emptied at detach and
// destroyed at unload.
#pragma once

#include <windows.h>

#include <concepts>
#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "api/Identification.h"
#include "base/DetachKind.h"
#include "registry/InstanceSlot.h"
#include "base/Types.h"
#include "base/UsageMask.h"
#include "base/WideFormat.h"
#include "logtrace/LogFile.h"

class CanChannel;

class ApiState {
public:
    ApiState();
    ~ApiState();
    ApiState(const ApiState &) = delete;
    ApiState &operator=(const ApiState &) = delete;

    // Process detach; a second call does nothing.
    void Detach(bool processEnding);
    void DeleteApiLock();

    // The first channel of the list with the handle's type and index.
    CanChannel *FindChannel(ChannelHandle handle);

    bool IsListenOnlyPreset(DeviceType deviceType, uint8_t index) const;
    bool IsReceiveStatusPreset(DeviceType deviceType, uint8_t index) const;
    bool IsBitrateAdaptingPreset(DeviceType deviceType, uint8_t index) const;
    void SetReceiveStatusPreset(DeviceType deviceType, uint8_t index);
    void ClearListenOnlyPreset(DeviceType deviceType, uint8_t index);
    void ClearBitrateAdaptingPreset(DeviceType deviceType, uint8_t index);
    // The same by the preset's name: Preset::None has no mask, so it reads as
    // clear and is never set.
    bool IsPreset(Preset preset, DeviceType deviceType, uint8_t index) const;
    void SetPresetBit(Preset preset, DeviceType deviceType, uint8_t index, bool on);

    // The lines of the API call log. While the log is closed each costs one
    // test; the parameter text of LogParametersFormat, or of a callable, is
    // not even formatted.
    void LogEntry(const wchar_t *functionName)
    {
        if (WantsLine(ZEKO_LOGFLAG_ENTRY))
            WriteEntryLine(functionName);
    }
    void LogExit(const wchar_t *functionName, ResultCode result)
    {
        if (WantsLine(ZEKO_LOGFLAG_EXIT))
            WriteExitLine(functionName, result);
    }
    void LogParameters(const wchar_t *functionName, const std::wstring &parameterText)
    {
        if (WantsLine(ZEKO_LOGFLAG_PARAMETERS))
            WriteParametersLine(functionName, parameterText);
    }
    template <class ParameterText>
        requires std::invocable<ParameterText &>
    void LogParameters(const wchar_t *functionName, ParameterText &&parameterText)
    {
        if (WantsLine(ZEKO_LOGFLAG_PARAMETERS))
            WriteParametersLine(functionName, parameterText());
    }
    template <class... Args>
    void LogParametersFormat(const wchar_t *functionName, const wchar_t *format, Args... args)
    {
        if (WantsLine(ZEKO_LOGFLAG_PARAMETERS))
            WriteParametersLine(functionName, FormatWide(format, args...));
    }
    // The CHANNEL line of a frame sent (ZEKO_LOGFLAG_CHANNEL_OUT, direction
    // "OUT") or received (ZEKO_LOGFLAG_CHANNEL_IN, " IN"). frameText() is
    // called only when the line is written.
    template <class FrameText>
    void LogChannelMessage(uint16_t flag, ChannelHandle handle, const wchar_t *direction,
                           FrameText &&frameText)
    {
        if (WantsLine(flag))
            WriteChannelLine(handle, direction, frameText());
    }
    // Written whenever the log is open, whatever the flags.
    void LogException(const wchar_t *functionName, uint32_t errorCode)
    {
        if (log.IsOpen())
            WriteExceptionLine(functionName, errorCode);
    }
    void LogBanner(const std::wstring &text);
    // The registry's log settings, read once at attach; the key alone opens
    // the log. True when the log is open afterwards.
    bool ReadLogSettings();
    // Format `id` of the string tables in the calling thread's language;
    // empty when the tables have none.
    std::wstring LogFormat(uint32_t id) const;

    // Sets or clears each of the five log flags as the bit of `bits` says;
    // the other bits of the word stay.
    void SetLogFlags(uint32_t bits);

    bool WantsLine(uint16_t flag) const { return log.IsOpen() && (logFlags & flag) != 0; }

    std::list<std::unique_ptr<CanChannel>> channels;
    std::unique_ptr<InstanceSlot> instanceSlot;
    LogFile log;
    uint8_t detached = 0;
    uint16_t logFlags = 0;
    UsageMask listenOnlyPresets;
    UsageMask receiveStatusPresets;
    UsageMask bitrateAdaptingPresets;
    IdentifyState identify;
    ChannelHandle identifiedChannel = 0;
    std::unique_ptr<CRITICAL_SECTION> apiLock;
    HMODULE module = nullptr;
    DetachKind detachKind = DetachKind::None;

private:
    void WriteEntryLine(const wchar_t *functionName);
    void WriteExitLine(const wchar_t *functionName, ResultCode result);
    void WriteParametersLine(const wchar_t *functionName, const std::wstring &parameterText);
    void WriteChannelLine(ChannelHandle handle, const wchar_t *direction,
                          const std::wstring &frameText);
    void WriteExceptionLine(const wchar_t *functionName, uint32_t errorCode);
};

extern ApiState g_api;

// A copy of the log directory.
std::wstring GetLogDirectory();

// The attach work; false when a step failed (the load goes on regardless).
bool InitApiState();
// The terminate handler: an exception line, then the process ends with -1.
[[noreturn]] void OnTerminate();
