#include "base/WideFormat.h"

#include <cstdio>
#include <cwchar>
#include <vector>

namespace {

#ifndef _WIN32
// glibc reads %s of a wide format as a narrow string: give every s and c
// conversion its l length modifier.
std::wstring NativeFormat(const wchar_t *format)
{
    std::wstring out;
    for (const wchar_t *p = format; *p; ++p) {
        out += *p;
        if (*p != L'%')
            continue;
        if (p[1] == L'%') {
            out += *++p;
            continue;
        }
        ++p;
        while (*p && std::wcschr(L"-+ #0123456789.*", *p))
            out += *p++;
        bool hasLength = false;
        while (*p && std::wcschr(L"hlLqjzt", *p)) {
            hasLength = true;
            out += *p++;
        }
        if (!*p)
            break;
        if ((*p == L's' || *p == L'c') && !hasLength)
            out += L'l';
        out += *p;
    }
    return out;
}
#endif

int FormatInto(wchar_t *buffer, size_t size, const wchar_t *format, va_list args)
{
#ifdef _WIN32
    // msvcrt's formatter: %s is a wide string here.
    return _vsnwprintf(buffer, size, format, args);
#else
    std::wstring native = NativeFormat(format);
    return std::vswprintf(buffer, size, native.c_str(), args);
#endif
}

}  // namespace

std::wstring FormatWideV(const wchar_t *format, va_list args, size_t maxLength)
{
    wchar_t small[512];
    va_list copy;
    va_copy(copy, args);
    int n = FormatInto(small, 512, format, copy);
    va_end(copy);
    if (n >= 0 && n < 512)
        return std::wstring(small, static_cast<size_t>(n));

    // Too long for the stack buffer: grow until it fits or reaches the cap.
    for (size_t size = 2048;; size *= 2) {
        if (size > maxLength + 1)
            size = maxLength + 1;
        std::vector<wchar_t> buffer(size);
        va_copy(copy, args);
        n = FormatInto(buffer.data(), size, format, copy);
        va_end(copy);
        if (n >= 0 && static_cast<size_t>(n) < size)
            return std::wstring(buffer.data(), static_cast<size_t>(n));
        if (size == maxLength + 1) {
            buffer[maxLength] = L'\0';
            return std::wstring(buffer.data());
        }
    }
}

std::wstring FormatWide(const wchar_t *format, ...)
{
    va_list args;
    va_start(args, format);
    std::wstring text = FormatWideV(format, args);
    va_end(args);
    return text;
}

void AppendNarrowFormat(std::string &text, const char *format, ...)
{
    char buffer[256];
    va_list args;
    va_start(args, format);
#ifdef _WIN32
    // Not MinGW's own vsnprintf, which rounds halves to even.
    int n = _vsnprintf(buffer, sizeof(buffer), format, args);
#else
    int n = std::vsnprintf(buffer, sizeof(buffer), format, args);
#endif
    va_end(args);
    // msvcrt answers -1 for a cut text, the C library the whole length.
    if (n < 0 || static_cast<size_t>(n) >= sizeof(buffer))
        n = sizeof(buffer) - 1;
    text.append(buffer, static_cast<size_t>(n));
}
