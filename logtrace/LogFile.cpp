// Placeholder until the API call log is built: the log never opens.
#include "logtrace/LogFile.h"

LogFile::LogFile() {}
LogFile::~LogFile() { Close(); }
bool LogFile::SetDirectory(const std::wstring &path)
{
    if (open_)
        return false;
    directory_ = path;
    return true;
}
bool LogFile::SetOpen(bool open) { return !open; }
void LogFile::Close() { open_ = 0; }
bool LogFile::WriteLine(const std::wstring &) { return false; }
