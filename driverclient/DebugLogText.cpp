#include "driverclient/DebugLogText.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

const char *const kWeekdays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char *const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

const wchar_t kFileName[] = L"Mirvane.log";

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

bool IsDriveLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

// A path's root ("C:", "C:\", "\", "\\") and its non-empty elements.
struct PathElements {
    std::wstring root;
    std::vector<std::wstring> names;
};

PathElements Split(const std::wstring &path)
{
    PathElements out;
    size_t i = 0;
    if (path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == L':') {
        out.root = path.substr(0, 2);
        i = 2;
    }
    size_t separators = 0;
    while (i + separators < path.size() && IsSeparator(path[i + separators]))
        ++separators;
    if (separators > 0) {
        // A network path begins with two separators and no drive.
        out.root += (separators >= 2 && out.root.empty()) ? L"\\\\" : L"\\";
        i += separators;
    }
    while (i < path.size()) {
        size_t end = i;
        while (end < path.size() && !IsSeparator(path[end]))
            ++end;
        if (end > i)
            out.names.push_back(path.substr(i, end - i));
        i = end;
        while (i < path.size() && IsSeparator(path[i]))
            ++i;
    }
    return out;
}

}  // namespace

bool FormatLogTime(const LogClock &clock, char (&text)[kLogTimeTextSize])
{
    text[0] = '\0';
    if (clock.weekday > 6 || clock.month < 1 || clock.month > 12 || clock.day < 1 ||
        clock.day > 31 || clock.hour > 23 || clock.minute > 59 || clock.second > 60)
        return false;
    std::snprintf(text, sizeof(text), "%s %s %2u %.2u:%.2u:%.2u", kWeekdays[clock.weekday],
                  kMonths[clock.month - 1], static_cast<unsigned>(clock.day),
                  static_cast<unsigned>(clock.hour), static_cast<unsigned>(clock.minute),
                  static_cast<unsigned>(clock.second));
    return true;
}

void FoldLineBreaks(const char *text, char *out, size_t size)
{
    size_t length = std::strlen(text);
    while (length > 0 && (text[length - 1] == '\r' || text[length - 1] == '\n'))
        --length;
    size_t used = 0;
    for (size_t i = 0; i < length && used + 1 < size; ++i) {
        const char c = text[i];
        if (c == '\r' && text[i + 1] == '\n')
            ++i;  // CR LF is one line break
        out[used++] = (c == '\r' || c == '\n') ? ' ' : c;
    }
    out[used] = '\0';
}

std::wstring DebugLogFilePath(const std::wstring &directory)
{
    bool bareDrive = directory.size() == 2 && IsDriveLetter(directory[0]) && directory[1] == L':';
    if (directory.empty() || IsSeparator(directory.back()) || bareDrive)
        return directory + kFileName;
    return directory + L"\\" + kFileName;
}

bool SameLogDirectory(const std::wstring &a, const std::wstring &b)
{
    PathElements x = Split(a), y = Split(b);
    return x.root == y.root && x.names == y.names;
}

bool IsAbsoluteLogDirectory(const std::wstring &directory)
{
    PathElements elements = Split(directory);
    return elements.root.size() == 3 || elements.root == L"\\\\";
}
