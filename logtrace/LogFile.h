// LogFile.h - the API call log, Tarnivella.log in the log directory: kept
// open for appending while the log is on, readable but not writable by
// other openers, every line written through at once, and only whole lines:
// a line that the disk refuses is cut off again.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "base/UniqueHandle.h"

class LogFile {
public:
    LogFile() = default;
    // The closing banner when open.
    ~LogFile();
    LogFile(const LogFile &) = delete;
    LogFile &operator=(const LogFile &) = delete;

    bool IsOpen() const { return open_ != 0; }
    const std::wstring &Directory() const { return directory_; }

    // Only while closed. The empty path is the current directory; the path
    // must be an existing directory. Trailing backslashes are dropped.
    bool SetDirectory(const std::wstring &path);
    // Opens with the opening banner or closes with the closing banner; true
    // when the log is then in the state asked for.
    bool SetOpen(bool open);
    void Close();
    // One timestamped line; false when closed or when the time cannot be
    // put into text.
    bool WriteLine(const std::wstring &text);

private:
    // A banner line without time stamp; only while the file is open.
    void WriteIndented(const std::wstring &text);
    void WriteText(const std::wstring &line);

    UniqueHandle stream_;
    uint64_t end_ = 0;  // of the whole lines in the file
    int32_t timeResult_ = 0;
    std::wstring baseName_ = L"Tarnivella";
    std::wstring directory_;
    uint8_t open_ = 0;
};

// The process's current directory (up to 260 characters).
std::wstring CurrentDirectory();
