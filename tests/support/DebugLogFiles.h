// DebugLogFiles.h - what the driver client's debug-log tests share: a
// scratch directory, Mirvane.log read back as lines with the time stamp and
// thread id masked, and the settings key in the registry.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "TempDirectory.h"


// The lines of a file that ends each line with CR LF; "Www Mmm dd
// hh:mm:ss.mmm [tid] " at the start of a line becomes "T [TID] ". A line
// feed without its carriage return shows as a line "<LF without CR>".
std::vector<std::string> ReadLogLines(const std::wstring &path);
// One line's prefix masked the same way.
std::string MaskLine(const std::string &line);

// A line as ReadLogLines gives it: "T [TID] " and the text.
std::string Masked(const std::string &text);
// The start banner of the log of process pid (image file name `image`),
// with a "Continued from" line when continuedFrom is not empty.
std::vector<std::string> ExpectedStartBanner(int level, unsigned long pid, const std::string &image,
                                             const std::string &continuedFrom = "");
// The end banner, with the empty line that ends it.
std::vector<std::string> ExpectedEndBanner();

// The driver client's texts among a process's debugger output, "Mirvane - "
// and the line feed that ends each taken off, masked like the file's lines;
// other texts are left out.
std::vector<std::string> DebuggerLines(const std::vector<std::string> &output);

// The driver client's settings key under a root (HKEY_CURRENT_USER or
// HKEY_LOCAL_MACHINE of the test prefix).
void DeleteMirvaneSettings(HKEY root);
void SetMirvaneDword(HKEY root, const wchar_t *name, DWORD value);
void SetMirvaneString(HKEY root, const wchar_t *name, const std::wstring &value,
                      DWORD type = REG_SZ);

// Removes the settings of both roots on construction and destruction.
class MirvaneSettingsScope {
public:
    MirvaneSettingsScope() { Clear(); }
    ~MirvaneSettingsScope() { Clear(); }
    MirvaneSettingsScope(const MirvaneSettingsScope &) = delete;
    MirvaneSettingsScope &operator=(const MirvaneSettingsScope &) = delete;

private:
    static void Clear()
    {
        DeleteMirvaneSettings(HKEY_CURRENT_USER);
        DeleteMirvaneSettings(HKEY_LOCAL_MACHINE);
    }
};
