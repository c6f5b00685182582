#include "logtrace/MessageText.h"

#include "api/WideFormat.h"

namespace {

// Bytes of data that a DLC stands for; a DLC above 15 follows the same
// arithmetic, which never gives more than 64.
unsigned CanFdDataLength(unsigned dlc)
{
    if (dlc <= 8)
        return dlc;
    if (dlc <= 12)
        return 4 * ((dlc & 7) + 2);
    return 4 * (3 * (dlc & 3) + (dlc & 7));
}

}  // namespace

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
    if (!flags.empty() && flags.back() == L'|')
        flags.pop_back();
    if (!flags.empty())
        flags = L"[" + flags + L"]";

    const unsigned length = (type & ZEKO_MSGTYPE_FD) ? CanFdDataLength(dlc) : (dlc < 8 ? dlc : 8);
    // The flag text holds no percent sign, so it may lead the format.
    std::wstring head = flags + L" ID=0x%0" +
                        ((type & ZEKO_MSGTYPE_EXTENDED) ? L"8X, DLC= %d, Len=%d, "
                                                        : L"4X, DLC=%d, Len=%d, ");
    std::wstring text = FormatWide(head.c_str(), static_cast<unsigned>(message->ID), dlc, length);
    if (type & ZEKO_MSGTYPE_RTR)
        return text + L"RTR";
    if (length > 0)
        text += L"Data=";
    for (unsigned i = 0; i < length; ++i)
        text += FormatWide(L"0x%02X ", static_cast<unsigned>(message->DATA[i]));
    return text;
}
