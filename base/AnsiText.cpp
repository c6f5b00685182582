#include "base/AnsiText.h"

#include <windows.h>

#include <cstring>

namespace {

UINT CodePage(AnsiCodePage page)
{
    return page == AnsiCodePage::System ? CP_ACP : CP_THREAD_ACP;
}

}  // namespace

std::wstring AnsiToWide(const char *text, AnsiCodePage page)
{
    if (!text || !*text)
        return std::wstring();
    const int length = static_cast<int>(std::strlen(text));
    const int n = MultiByteToWideChar(CodePage(page), 0, text, length, nullptr, 0);
    std::wstring wide(static_cast<size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0)
        MultiByteToWideChar(CodePage(page), 0, text, length, wide.data(), n);
    return wide;
}

std::wstring AnsiToWide(const std::string &text, AnsiCodePage page)
{
    return AnsiToWide(text.c_str(), page);
}

std::string WideToAnsi(const std::wstring &text, AnsiCodePage page)
{
    if (text.empty())
        return std::string();
    const int length = static_cast<int>(text.size());
    const int n =
        WideCharToMultiByte(CodePage(page), 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<size_t>(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(CodePage(page), 0, text.data(), length, narrow.data(), n, nullptr,
                            nullptr);
    return narrow;
}
