#include "DebugLogFiles.h"

#include <cctype>
#include <cstdio>

namespace {

const wchar_t kMirvaneKey[] = L"Software\\Holmvarde\\Mirvane";
const char kDebuggerPrefix[] = "Mirvane - ";

}  // namespace

// "Sat Dec 19 13:08:55.123 [0042] ": 23 characters of time, then the
// thread id of at least four digits in brackets.
std::string MaskLine(const std::string &line)
{
    const char *shape = "Aaa Aaa 99 99:99:99.999";
    size_t i = 0;
    for (; shape[i]; ++i) {
        if (i >= line.size())
            return line;
        char c = line[i];
        bool ok = shape[i] == 'A'   ? std::isupper(static_cast<unsigned char>(c)) != 0
                  : shape[i] == 'a' ? std::islower(static_cast<unsigned char>(c)) != 0
                  : shape[i] == '9' ? (std::isdigit(static_cast<unsigned char>(c)) ||
                                       (i == 8 && c == ' '))
                                    : c == shape[i];
        if (!ok)
            return line;
    }
    if (line.compare(i, 2, " [") != 0)
        return line;
    size_t digits = i + 2;
    while (digits < line.size() && std::isdigit(static_cast<unsigned char>(line[digits])))
        ++digits;
    if (digits - (i + 2) < 4 || line.compare(digits, 2, "] ") != 0)
        return line;
    return "T [TID] " + line.substr(digits + 2);
}

std::vector<std::string> ReadLogLines(const std::wstring &path)
{
    std::vector<std::string> lines;
    const std::string content = ReadFileBytes(path);
    size_t start = 0;
    while (start < content.size()) {
        size_t lf = content.find('\n', start);
        if (lf == std::string::npos) {
            lines.push_back(MaskLine(content.substr(start)) + "<no line end>");
            break;
        }
        if (lf == start || content[lf - 1] != '\r') {
            lines.push_back(MaskLine(content.substr(start, lf - start)));
            lines.push_back("<LF without CR>");
        } else {
            lines.push_back(MaskLine(content.substr(start, lf - 1 - start)));
        }
        start = lf + 1;
    }
    return lines;
}

std::string Masked(const std::string &text) { return "T [TID] " + text; }

std::vector<std::string> ExpectedStartBanner(int level, unsigned long pid, const std::string &image,
                                             const std::string &continuedFrom)
{
    const std::string dashes(36, '-');
    std::vector<std::string> lines = {Masked(dashes), Masked("Mirvane v4.2.0.75 Debug Log start")};
    if (!continuedFrom.empty())
        lines.push_back(Masked("Continued from " + continuedFrom));
    lines.push_back(Masked("Process id=" + std::to_string(pid) + " (" + image + ")"));
    lines.push_back(Masked("LogLevel=" + std::to_string(level)));
    lines.push_back(Masked("DLL loaded statically"));
    lines.push_back(Masked(dashes));
    return lines;
}

std::vector<std::string> ExpectedEndBanner()
{
    const std::string dashes(36, '-');
    return {Masked(dashes), Masked("Mirvane Debug Log end"), Masked(dashes), ""};
}

void DeleteMirvaneSettings(HKEY root) { RegDeleteTreeW(root, kMirvaneKey); }

void SetMirvaneDword(HKEY root, const wchar_t *name, DWORD value)
{
    HKEY key;
    if (RegCreateKeyExW(root, kMirvaneKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return;
    RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE *>(&value), sizeof(value));
    RegCloseKey(key);
}

void SetMirvaneString(HKEY root, const wchar_t *name, const std::wstring &value, DWORD type)
{
    HKEY key;
    if (RegCreateKeyExW(root, kMirvaneKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return;
    RegSetValueExW(key, name, 0, type, reinterpret_cast<const BYTE *>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
}

std::vector<std::string> DebuggerLines(const std::vector<std::string> &output)
{
    std::vector<std::string> lines;
    for (std::string text : output) {
        if (text.compare(0, sizeof(kDebuggerPrefix) - 1, kDebuggerPrefix) != 0)
            continue;  // not the driver client's
        text.erase(0, sizeof(kDebuggerPrefix) - 1);
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        lines.push_back(MaskLine(text));
    }
    return lines;
}
