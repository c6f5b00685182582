// LogFiles.h - what the tests of the API call log need around the log file:
// fresh directories, the file's bytes with the time stamps masked, golden
// texts in the file's encoding, the registry key read at attach and the
// helper processes.
#pragma once

#include <windows.h>

#include <string>

namespace logtest {

// A fresh empty directory under the temporary directory; removed with the
// files in it at scope exit.
class TempDirectory {
public:
    TempDirectory();
    ~TempDirectory();
    TempDirectory(const TempDirectory &) = delete;
    TempDirectory &operator=(const TempDirectory &) = delete;

    const std::wstring &path() const { return path_; }
    std::string narrow() const;  // the path in the ANSI code page
    std::wstring File(const wchar_t *name) const { return path_ + L"\\" + name; }
    std::wstring LogFile() const { return File(L"Tarnivella.log"); }

private:
    std::wstring path_;
};

// The file's bytes; empty when it does not exist.
std::string ReadFileBytes(const std::wstring &path);
bool FileExists(const std::wstring &path);

// Replaces each time stamp "Sat Dec  5 13:08:55.042 - " by "<time> - ".
std::string MaskTimes(const std::string &bytes);

// A golden text written in UTF-8 with LF line ends, as the log file holds
// it: one byte per character, CR LF line ends. "{tid}" becomes the thread
// id in four digits at least, "{version}" the library's file version.
std::string LogBytes(const std::string &utf8, DWORD threadId);

// The library's file version text, read back through CAN_GetValue.
std::string LibraryVersion();

// The blocks that open and close a log, as LogBytes takes them.
std::string OpeningBlock();
std::string ClosingBlock();

// Software\Holmvarde\Tarnivelle\Log of the current user; deleted when made
// and when destroyed, so that no later process opens a log at attach.
class LogSettingsKey {
public:
    LogSettingsKey();
    ~LogSettingsKey();
    void Create();
    void SetPath(const std::wstring &path);
    void SetPathBytes(const void *bytes, DWORD size);
    void SetFlags(DWORD flags);
};

// Runs a helper program of the test executables' directory with the
// arguments; returns its exit code (0xFFFFFFFF when it did not start).
DWORD RunHelper(const wchar_t *name, const std::wstring &arguments,
                const wchar_t *currentDirectory = nullptr, DWORD *threadId = nullptr);

}  // namespace logtest
