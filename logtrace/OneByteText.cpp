#include "logtrace/OneByteText.h"

bool AppendOneByteText(const std::wstring &text, std::string &bytes)
{
    for (wchar_t c : text) {
        // wchar_t is unsigned on Windows, 32-bit signed natively.
        if (static_cast<unsigned long>(c) > 0xFF)
            return false;
        if (c == L'\n')
            bytes += '\r';
        bytes += static_cast<char>(static_cast<unsigned char>(c));
    }
    return true;
}
