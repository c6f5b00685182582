#include "logtrace/MessageText.h"

#include "base/AnsiText.h"
#include "driverclient/DriverClient.h"

std::wstring MessageToText(DeviceType deviceType, const CanMessage *message)
{
    if (!message)
        return std::wstring();
    char text[ZEKO_MSG_TEXT_SIZE] = {};
    if (ZEKO_Msg2Text(deviceType, message, text) != ZEKO_ERROR_OK)
        return std::wstring();
    // Unlike other driver texts, the frame text of the log is read in the
    // calling thread's code page.
    return AnsiToWide(text, AnsiCodePage::Thread);
}
