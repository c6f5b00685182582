// ApiState.h - the library's one process-wide object: the channels this
// process has initialised, its instance slot, the API call log, the presets
// for channels not yet initialised, identification, the API lock and the
// module handle. Built at load, filled at attach, emptied at detach and
// destroyed at unload.
#pragma once

#include <windows.h>

#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "api/Identification.h"
#include "api/InstanceSlot.h"
#include "api/Types.h"
#include "api/UsageMask.h"
#include "logtrace/LogFile.h"

class CanChannel;

// Where the loader stands while detach runs: trace workers must not be
// waited for in a way that locks against the loader lock.
enum class DetachKind : uint8_t {
    None,           // not detaching
    Unloading,      // FreeLibrary: the loader lock is held, other threads run
    ProcessEnding,  // ExitProcess: the other threads are gone already
};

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

    // The lines of the API call log.
    void LogEntry(const wchar_t *functionName);
    void LogExit(const wchar_t *functionName, ResultCode result);
    void LogParameters(const wchar_t *functionName, const std::wstring &parameterText);
    void LogException(const wchar_t *functionName, uint32_t errorCode);
    void LogBanner(const std::wstring &text);
    bool ReadLogSettings();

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
};

extern ApiState g_api;

// The attach work; false when a step failed (the load goes on regardless).
bool InitApiState();
// The terminate handler: an exception line, then the process ends with -1.
[[noreturn]] void OnTerminate();
