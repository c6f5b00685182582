// LogFile.h - the API call log, Tarnivella.log in the log directory.
#pragma once

#include <string>

class LogFile {
public:
    LogFile();
    ~LogFile();
    LogFile(const LogFile &) = delete;
    LogFile &operator=(const LogFile &) = delete;

    bool IsOpen() const { return open_ != 0; }
    bool SetDirectory(const std::wstring &path);
    const std::wstring &Directory() const { return directory_; }
    bool SetOpen(bool open);
    void Close();
    bool WriteLine(const std::wstring &text);

private:
    std::wstring baseName_ = L"Tarnivella";
    std::wstring directory_;
    unsigned char open_ = 0;
};
