// The exports that take no channel handle: result-code texts and the
// channel look-up.
#include "api/AnsiText.h"
#include "api/ExportFrame.h"

TARNI_STATUS TARNI_API CAN_GetErrorText(TARNI_STATUS error, TARNI_WORD language, char *buffer)
{
    return RunExport(L"CAN_GetErrorText", [&]() -> ResultCode {
        g_api.LogParameters(L"CAN_GetErrorText",
                            FormatWide(L"Error: 0x%08X, Language: %d, Buffer: 0x%08X", error,
                                       language, AddressText(buffer)));
        return ZEKO_ERROR_ILLPARAMVAL;
    });
}

TARNI_STATUS TARNI_API CAN_LookUpChannel(const char *parameters, TARNI_HANDLE *foundChannel)
{
    return RunExport(L"CAN_LookUpChannel", [&]() -> ResultCode {
        std::string criteria = ReadCallerText(parameters);
        g_api.LogParameters(L"CAN_LookUpChannel",
                            FormatWide(L"Parameters: %s, FoundChannel: 0x%08X",
                                       AnsiToWide(criteria).c_str(), AddressText(foundChannel)));
        if (!foundChannel)
            return ZEKO_ERROR_ILLPARAMVAL;
        TARNI_HANDLE none = 0;
        WriteCaller(foundChannel, &none, sizeof(none));
        return ZEKO_ERROR_ILLPARAMVAL;
    });
}
