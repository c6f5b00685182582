#include "api/AnsiText.h"

#include <windows.h>

#include <cstring>

std::wstring AnsiToWide(const char *text)
{
    if (!text || !*text)
        return std::wstring();
    int length = static_cast<int>(std::strlen(text));
    int n = MultiByteToWideChar(CP_THREAD_ACP, 0, text, length, nullptr, 0);
    std::wstring wide(static_cast<size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0)
        MultiByteToWideChar(CP_THREAD_ACP, 0, text, length, wide.data(), n);
    return wide;
}

std::wstring AnsiToWide(const std::string &text)
{
    return AnsiToWide(text.c_str());
}

std::string WideToAnsi(const std::wstring &text)
{
    if (text.empty())
        return std::string();
    int length = static_cast<int>(text.size());
    int n = WideCharToMultiByte(CP_THREAD_ACP, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<size_t>(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_THREAD_ACP, 0, text.data(), length, narrow.data(), n, nullptr, nullptr);
    return narrow;
}
