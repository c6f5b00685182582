// The parameter exports. Both write their parameters line after the
// operation; a handle that fails the frame's check, and a number that the
// call does not serve, get the fallback text.
#include "api/ExportFrame.h"
#include "api/parameters/ParameterRead.h"
#include "api/parameters/ParameterSet.h"
#include "api/parameters/ParameterTable.h"
#include "api/parameters/ParameterText.h"

TARNI_STATUS TARNI_API CAN_GetValue(TARNI_HANDLE channel, TARNI_PARAMETER parameter, void *buffer,
                                    TARNI_DWORD bufferLength)
{
    return RunExport(L"CAN_GetValue", [&]() -> ResultCode {
        ChannelHandle handle = channel;
        NormalizeChannelHandle(handle);
        // The pointer is not tested here. IsReadParameter gets it first and has to refuse a null,
        // because *info is used as soon as that check passes.
        const ParameterInfo *info = FindParameter(parameter);
        bool read = false;
        ResultCode result;
        // Only ZEKO_ERROR_ILLCLIENT stops the call, so handle 0 gets through as it does in
        // CAN_Uninitialize. WithChannel is not used, so ReadParameter also sees handles whose
        // channel is not initialised. A bad handle wins over a bad parameter number.
        if (CheckChannelHandle(handle) == ZEKO_ERROR_ILLCLIENT) {
            result = ZEKO_ERROR_ILLCLIENT;
        } else if (!IsReadParameter(info)) {
            result = ZEKO_ERROR_ILLPARAMTYPE;
        } else {
            // Set before the call because it means that the read was attempted, not that it
            // succeeded: a failed read is still logged with the named text.
            read = true;
            result = ReadParameter(*info, handle, buffer, bufferLength);
        }
        // The text does not depend on the read, so it is formed afterwards.
        g_api.LogParameters(L"CAN_GetValue", [&] {
            std::wstring text;
            if (read)
                text = GetValueNamedText(info, handle, AddressText(buffer), bufferLength);
            if (text.empty())
                text = GetValueFallbackText(handle, parameter, AddressText(buffer), bufferLength);
            return text;
        });
        return result;
    });
}

TARNI_STATUS TARNI_API CAN_SetValue(TARNI_HANDLE channel, TARNI_PARAMETER parameter, void *buffer,
                                    TARNI_DWORD bufferLength)
{
    return RunExport(L"CAN_SetValue", [&]() -> ResultCode {
        ChannelHandle handle = channel;
        NormalizeChannelHandle(handle);
        const ParameterInfo *info = FindParameter(parameter);
        // Filled by SetParameter while it works, unlike in CAN_GetValue, where the text is formed
        // afterwards. It stays empty when the handle or the number is refused, and that selects
        // the fallback text below.
        std::wstring text;
        ResultCode result;
        if (CheckChannelHandle(handle) == ZEKO_ERROR_ILLCLIENT)
            result = ZEKO_ERROR_ILLCLIENT;
        else if (!IsSetParameter(info))
            result = ZEKO_ERROR_ILLPARAMTYPE;
        else
            result = SetParameter(*info, handle, buffer, bufferLength, text);
        // Reached only if SetParameter returns. An exception from it skips this line and the exit
        // line, and RunExport answers 0x10000, as there is no InnerGuard here.
        g_api.LogParameters(L"CAN_SetValue", [&] {
            return text.empty()
                       ? SetValueUnknownText(handle, parameter, AddressText(buffer), bufferLength)
                       : text;
        });
        return result;
    });
}
