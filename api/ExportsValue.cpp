// The parameter exports. Both write their parameters line after the
// operation.
#include "api/ExportFrame.h"

TARNI_STATUS TARNI_API CAN_GetValue(TARNI_HANDLE channel, TARNI_PARAMETER parameter, void *buffer,
                                    TARNI_DWORD bufferLength)
{
    return RunExport(L"CAN_GetValue", [&]() -> ResultCode {
        ChannelHandle handle = channel;
        NormalizeChannelHandle(handle);
        std::wstring text;
        ResultCode result = ZEKO_ERROR_ILLPARAMTYPE;
        if (CheckChannelHandle(handle) == ZEKO_ERROR_ILLCLIENT)
            result = ZEKO_ERROR_ILLCLIENT;
        if (text.empty())
            text = FormatWide(L"Channel: 0x%02X, Parameter: %d, Buffer: 0x%08X, BufferLength: %d",
                              handle, parameter, AddressText(buffer),
                              static_cast<int>(bufferLength));
        g_api.LogParameters(L"CAN_GetValue", text);
        return result;
    });
}

TARNI_STATUS TARNI_API CAN_SetValue(TARNI_HANDLE channel, TARNI_PARAMETER parameter, void *buffer,
                                    TARNI_DWORD bufferLength)
{
    return RunExport(L"CAN_SetValue", [&]() -> ResultCode {
        ChannelHandle handle = channel;
        NormalizeChannelHandle(handle);
        std::wstring text;
        ResultCode result = ZEKO_ERROR_ILLPARAMTYPE;
        if (CheckChannelHandle(handle) == ZEKO_ERROR_ILLCLIENT)
            result = ZEKO_ERROR_ILLCLIENT;
        if (text.empty())
            text = FormatWide(
                L"Channel: 0x%02X, Unknown Parameter: %d, Buffer: 0x%08X, BufferLength: %d",
                handle, parameter, AddressText(buffer), static_cast<int>(bufferLength));
        g_api.LogParameters(L"CAN_SetValue", text);
        return result;
    });
}
