/*
 * Builds the log text of a CAN FD frame from left to right: flags in brackets, identifier, DLC and
 * length, then either "RTR" or the data bytes. A null message gives an empty text.
 */
#include "logtrace/MessageText.h"

#include <algorithm>

#include "base/WideFormat.h"
#include "driverclient/DriverRecordConversion.h"

std::wstring MessageFDToText(const CanMessageFD *message)
{
    if (!message)
        return std::wstring();
    const unsigned type = message->MSGTYPE;
    const unsigned dlc = message->DLC;

    std::wstring flags;
    if (type & ZEKO_MSGTYPE_FD)
        flags += L"FD|";
    if (type & ZEKO_MSGTYPE_BRS)
        flags += L"BRS|";
    if (type & ZEKO_MSGTYPE_ESI)
        flags += L"ESI";
    // FD and BRS bring their own bar, so without ESI one is left over: "FD|BRS|" becomes "FD|BRS".
    if (!flags.empty() && flags.back() == L'|')
        flags.pop_back();
    if (!flags.empty())
        flags = L"[" + flags + L"]";

    // Without the FD flag the length stops at 8, while the text still shows the raw DLC: 12 prints
    // as DLC=12, Len=8.
    const unsigned length = (type & ZEKO_MSGTYPE_FD) ? FdDataLength(message->DLC) : std::min(dlc, 8u);
    // The flag text holds no percent sign, so it may lead the format.
    std::wstring head = flags + L" ID=0x%0" +
                        ((type & ZEKO_MSGTYPE_EXTENDED) ? L"8X, DLC= %d, Len=%d, "
                                                        : L"4X, DLC=%d, Len=%d, ");
    std::wstring text = FormatWide(head.c_str(), static_cast<unsigned>(message->ID), dlc, length);
    if (type & ZEKO_MSGTYPE_RTR)
        return text + L"RTR";
    if (length == 0)
        return text;
    // "0x%02X " per byte, without a formatter call for each of up to 64.
    static const wchar_t kHexDigits[] = L"0123456789ABCDEF";
    // Five characters for "Data=" and five per byte, as in "0x1F "; the blank after the last byte
    // stays.
    text.reserve(text.size() + 5 + 5 * length);
    text += L"Data=";
    for (unsigned i = 0; i < length; ++i) {
        const unsigned byte = message->DATA[i];
        text += L"0x";
        text += kHexDigits[byte >> 4];
        text += kHexDigits[byte & 0xF];
        text += L' ';
    }
    return text;
}
