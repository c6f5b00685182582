// LogFiles.h - what the tests of the API call log need around the log file:
// fresh directories, the file's bytes with the time stamps masked, golden
// texts in the file's encoding, the registry key read at attach and the
// helper processes.
#pragma once

#include <windows.h>

#include <string>

#include "TempDirectory.h"

namespace logtest {


using ::FileExists;
using ::ReadFileBytes;
using ::TempDirectory;

// Replaces every `from` in text by `to`.
void Replace(std::string &text, const std::string &from, const std::string &to);

// A buffer's address as the parameter texts of the log show it.
std::string Hex8(const void *p);

// Replaces each time stamp "Sat Dec  5 13:08:55.042 - " by "<time> - ".
std::string MaskTimes(const std::string &bytes);

// A golden text written in UTF-8 with LF line ends, as the log file holds
// it: one byte per character, CR LF line ends. "{tid}" becomes the thread
// id in four digits at least, "{version}" the library's file version.
std::string LogBytes(const std::string &utf8, DWORD threadId);

// The system's message text of an error code as an EXCEPTION line carries
// it (its own line end included), in UTF-8 as the golden texts are; empty
// when the system has none.
std::string SystemText(DWORD code);

// The file version text of Tarnivella.dll, read from its version resource.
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

// How a helper process runs: its current directory (null: the test's) and
// where its main thread's id goes.
struct HelperRun {
    const wchar_t *currentDirectory = nullptr;
    DWORD *threadId = nullptr;
};

// The table that resource language 0 picks for this process: the primary
// language of the user interface when it is one of the five stored (0x07,
// 0x09, 0x0A, 0x0C, 0x10), else English. The platform takes it from the
// process's locale, which the test bed pins (TARNI_LC_ALL).
LANGID ProcessTableLanguage();

// Runs a helper program of the test executables' directory with the
// arguments; returns its exit code (0xFFFFFFFF when it did not start).
DWORD RunHelper(const wchar_t *name, const std::wstring &arguments, const HelperRun &run = {});

}  // namespace logtest
