// The exports that take no channel handle: result-code texts and the
// channel look-up.
#include <string>

#include "base/AnsiText.h"
#include "channel/ChannelLookup.h"
#include "api/ErrorText.h"
#include "api/ExportFrame.h"

TARNI_STATUS TARNI_API CAN_GetErrorText(TARNI_STATUS error, TARNI_WORD language, char *buffer)
{
    return RunExport(L"CAN_GetErrorText", [&]() -> ResultCode {
        g_api.LogParametersFormat(L"CAN_GetErrorText",
                                  L"Error: 0x%08X, Language: %d, Buffer: 0x%08X", error,
                                  language, AddressText(buffer));
        // The module handle was stored at process attach and tells where the string tables are. A
        // null buffer is not tested here because CopyErrorText refuses it.
        return CopyErrorText(g_api.module, error, language, buffer);
    });
}

TARNI_STATUS TARNI_API CAN_LookUpChannel(const char *parameters, TARNI_HANDLE *foundChannel)
{
    return RunExport(L"CAN_LookUpChannel", [&]() -> ResultCode {
        const std::wstring criteria = AnsiToWide(ReadCallerText(parameters));
        g_api.LogParametersFormat(L"CAN_LookUpChannel", L"Parameters: %s, FoundChannel: 0x%08X",
                                  criteria.c_str(), AddressText(foundChannel));
        // Refused before the search, since its outcome could not be delivered.
        if (!foundChannel)
            return ZEKO_ERROR_ILLPARAMVAL;
        ChannelHandle found = 0;
        const ResultCode result = LookUpChannel(criteria, found);
        // Written whatever the result is, so a look-up that fails without setting found gives the
        // caller 0 and not the old content of its variable.
        WriteCaller(foundChannel, &found, sizeof(found));
        return result;
    });
}
