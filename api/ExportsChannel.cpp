// The exports that initialise, uninitialise, reset and poll a channel.
#include "api/ChannelInitialization.h"
#include "base/AnsiText.h"
#include "api/ExportFrame.h"

TARNI_STATUS TARNI_API CAN_Initialize(TARNI_HANDLE channel, TARNI_WORD btr0btr1,
                                      TARNI_BYTE hwType, TARNI_DWORD ioPort, TARNI_WORD interrupt)
{
    // A return inside the body leaves only the lambda: RunExport still writes the exit line with
    // that code and releases the API lock.
    return RunExport(L"CAN_Initialize", [&]() -> ResultCode {
        ChannelHandle handle = channel;
        NormalizeChannelHandle(handle);
        g_api.LogParametersFormat(L"CAN_Initialize",
                                  L"Channel: 0x%02X, Baudrate: 0x%04X, HwType: 0x%02X, "
                                  L"IOPort: 0x%X, Interrupt: %d",
                                  handle, btr0btr1, hwType, ioPort, interrupt);
        // Stricter than the check in CAN_Uninitialize: whatever CheckChannelHandle reports other
        // than ZEKO_ERROR_OK, the caller gets ZEKO_ERROR_ILLCLIENT.
        if (CheckChannelHandle(handle) != ZEKO_ERROR_OK)
            return ZEKO_ERROR_ILLCLIENT;
        return InitializeChannel(handle, btr0btr1, hwType, ioPort, interrupt);
    });
}

TARNI_STATUS TARNI_API CAN_InitializeFD(TARNI_HANDLE channel, const char *bitrateFD)
{
    return RunExport(L"CAN_InitializeFD", [&]() -> ResultCode {
        ChannelHandle handle = channel;
        NormalizeChannelHandle(handle);
        // The text is needed for the parameters line, so it is read before the handle is checked.
        // An exception here ends in RunExport's handler and gives ZEKO_ERROR_UNKNOWN before
        // InitializeChannelFD is reached.
        const std::wstring text = AnsiToWide(ReadCallerText(bitrateFD));
        g_api.LogParametersFormat(L"CAN_InitializeFD", L"Channel: 0x%02X, BaudrateFD: '%s'",
                                  handle, text.c_str());
        if (CheckChannelHandle(handle) != ZEKO_ERROR_OK)
            return ZEKO_ERROR_ILLCLIENT;
        // The caller's pointer decides, not the converted text, so that InitializeChannelFD can
        // tell a missing bitrate from an empty one. The address of text is good until this body
        // returns.
        return InitializeChannelFD(handle, bitrateFD ? &text : nullptr);
    });
}

TARNI_STATUS TARNI_API CAN_Uninitialize(TARNI_HANDLE channel)
{
    return RunExport(L"CAN_Uninitialize", [&]() -> ResultCode {
        ChannelHandle handle = channel;
        NormalizeChannelHandle(handle);
        g_api.LogParametersFormat(L"CAN_Uninitialize", L"Channel: 0x%02X", handle);
        // Handle 0 passes: it means every channel of the process.
        if (CheckChannelHandle(handle) == ZEKO_ERROR_ILLCLIENT)
            return ZEKO_ERROR_ILLCLIENT;
        return UninitializeChannel(handle);
    });
}

TARNI_STATUS TARNI_API CAN_Reset(TARNI_HANDLE channel)
{
    return RunExport(L"CAN_Reset", [&]() -> ResultCode {
        ChannelHandle handle = channel;
        NormalizeChannelHandle(handle);
        g_api.LogParametersFormat(L"CAN_Reset", L"Channel: 0x%02X", handle);
        // WithChannel refuses a bad handle or a channel that this process has not initialised, so
        // the lambda runs only with a live channel. Reset reports through the pointer; the 0 set
        // beforehand is returned if it stores nothing.
        return WithChannel(handle, [](CanChannel &c) {
            ResultCode status = 0;
            c.Reset(&status);
            return status;
        });
    });
}

TARNI_STATUS TARNI_API CAN_GetStatus(TARNI_HANDLE channel)
{
    return RunExport(L"CAN_GetStatus", [&]() -> ResultCode {
        ChannelHandle handle = channel;
        NormalizeChannelHandle(handle);
        g_api.LogParametersFormat(L"CAN_GetStatus", L"Channel: 0x%02X", handle);
        // Whatever GetStatus stores becomes the return value of the export. It shares that one
        // value with the handle errors from WithChannel, so a code other than 0 does not by itself
        // mean that the call failed.
        return WithChannel(handle, [](CanChannel &c) {
            ResultCode status = 0;
            c.GetStatus(&status);
            return status;
        });
    });
}
