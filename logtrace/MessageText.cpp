#include "logtrace/MessageText.h"

#include "api/AnsiText.h"
#include "driverclient/DriverClient.h"

std::wstring MessageToText(DeviceType deviceType, const CanMessage *message)
{
    if (!message)
        return std::wstring();
    char text[ZEKO_MSG_TEXT_SIZE] = {};
    if (ZEKO_Msg2Text(deviceType, message, text) != ZEKO_ERROR_OK)
        return std::wstring();
    text[sizeof(text) - 1] = '\0';
    return AnsiToWide(text);
}
