#include "LogFiles.h"

#include <cstdint>
#include <cstdio>
#include <regex>
#include <vector>

#include <gtest/gtest.h>

#include "ChildProcess.h"

namespace logtest {

namespace {

const wchar_t kKey[] = L"Software\\Holmvarde\\Tarnivelle\\Log";

}  // namespace

void Replace(std::string &text, const std::string &from, const std::string &to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

std::string Hex8(const void *p)
{
    char text[16];
    snprintf(text, sizeof(text), "0x%08X", static_cast<unsigned>(reinterpret_cast<uintptr_t>(p)));
    return text;
}

std::string MaskTimes(const std::string &bytes)
{
    static const std::regex stamp(
        "(Sun|Mon|Tue|Wed|Thu|Fri|Sat) (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) "
        "[ 1-3][0-9] [0-2][0-9]:[0-5][0-9]:[0-6][0-9]\\.[0-9]{3} - ");
    return std::regex_replace(bytes, stamp, "<time> - ");
}

std::string SystemText(DWORD code)
{
    wchar_t *message = nullptr;
    DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                 FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, code, LANG_USER_DEFAULT,
                             reinterpret_cast<wchar_t *>(&message), 0, nullptr);
    const std::string text = n == 0 ? std::string() : Utf8(std::wstring(message, n));
    if (message)
        LocalFree(message);
    return text;
}

std::string LibraryVersion()
{
    // By its bare name, as the library reads it: the loaded module, else the
    // file beside the test.
    const wchar_t file[] = L"Tarnivella.dll";
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeW(file, &ignored);
    std::vector<BYTE> data(size);
    if (size == 0 || !GetFileVersionInfoW(file, 0, size, data.data()))
        return std::string();
    struct Translation {
        WORD language;
        WORD codePage;
    } *translation = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation",
                        reinterpret_cast<void **>(&translation), &length))
        return std::string();
    wchar_t query[64];
    swprintf(query, 64, L"\\StringFileInfo\\%04x%04x\\FileVersion", translation->language,
             translation->codePage);
    wchar_t *value = nullptr;
    if (!VerQueryValueW(data.data(), query, reinterpret_cast<void **>(&value), &length))
        return std::string();
    std::string version;
    for (const wchar_t *p = value; p && *p; ++p)
        version += static_cast<char>(*p);
    return version;
}

std::string LogBytes(const std::string &utf8, DWORD threadId)
{
    std::string text = utf8;
    char tid[16];
    snprintf(tid, sizeof(tid), "[%04lu]", threadId);
    Replace(text, "[{tid}]", tid);
    Replace(text, "{version}", LibraryVersion());

    int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
    std::string bytes;
    for (wchar_t c : wide) {
        if (c == L'\n')
            bytes += '\r';
        bytes += static_cast<char>(static_cast<unsigned char>(c));
    }
    return bytes;
}

std::string OpeningBlock()
{
    const std::string indent(26, ' ');
    return indent + "«____________________________________»\n" + indent +
           "«           Tarnivelle Log           » <<<<< 64-Bit API V. {version} >>>>>\n" +
           indent + "«____________________________________»\n";
}

std::string ClosingBlock()
{
    const std::string indent(26, ' ');
    return indent + "«____________________________________»\n" + indent +
           "«            ############            »\n" + indent +
           "«____________________________________»\n\n";
}

LogSettingsKey::LogSettingsKey() { RegDeleteKeyW(HKEY_CURRENT_USER, kKey); }
LogSettingsKey::~LogSettingsKey() { RegDeleteKeyW(HKEY_CURRENT_USER, kKey); }

void LogSettingsKey::Create()
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

void LogSettingsKey::SetPath(const std::wstring &path)
{
    SetPathBytes(path.c_str(), static_cast<DWORD>((path.size() + 1) * sizeof(wchar_t)));
}

void LogSettingsKey::SetPathBytes(const void *bytes, DWORD size)
{
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, kKey, L"Path", REG_SZ, bytes, size),
              ERROR_SUCCESS);
}

void LogSettingsKey::SetFlags(DWORD flags)
{
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, kKey, L"Flags", REG_DWORD, &flags,
                              sizeof(flags)),
              ERROR_SUCCESS);
}

DWORD RunHelper(const wchar_t *name, const std::wstring &arguments, const HelperRun &run)
{
    PROCESS_INFORMATION process = StartProgram(SiblingProgram(std::wstring(name) + L".exe"),
                                               arguments, nullptr, 0, run.currentDirectory);
    if (!process.hProcess)
        return 0xFFFFFFFFu;
    if (run.threadId)
        *run.threadId = process.dwThreadId;
    WaitForSingleObject(process.hProcess, 60000);
    DWORD code = 0xFFFFFFFFu;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
}

LANGID ProcessTableLanguage()
{
    const LANGID primary = PRIMARYLANGID(GetUserDefaultUILanguage());
    for (LANGID stored : {0x07, 0x09, 0x0A, 0x0C, 0x10})
        if (primary == stored)
            return primary;
    return 0x09;
}

}  // namespace logtest
