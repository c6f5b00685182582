#include "base/OneByteText.h"

namespace {

bool AppendBytes(std::wstring_view text, std::string &bytes, bool fileLineFeeds)
{
    for (wchar_t c : text) {
        // wchar_t is unsigned on Windows, 32-bit signed natively.
        if (static_cast<unsigned long>(c) > 0xFF)
            return false;
        if (fileLineFeeds && c == L'\n')
            bytes += '\r';
        bytes += static_cast<char>(static_cast<unsigned char>(c));
    }
    return true;
}

}  // namespace

bool AppendOneByteChars(std::wstring_view text, std::string &bytes)
{
    return AppendBytes(text, bytes, false);
}

bool AppendOneByteText(std::wstring_view text, std::string &bytes)
{
    return AppendBytes(text, bytes, true);
}
