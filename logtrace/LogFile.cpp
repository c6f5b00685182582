#include "logtrace/LogFile.h"

#include "driverclient/Utilities.h"
#include "logtrace/LogLine.h"
#include "logtrace/WholeLines.h"
#include "base/OneByteText.h"

namespace {

const wchar_t kSeparator[] = L"\u00AB____________________________________\u00BB";
const wchar_t kOpeningBanner[] =
    L"\u00AB           Tarnivelle Log           \u00BB <<<<< 64-Bit API V. ";
const wchar_t kOpeningBannerEnd[] = L" >>>>>";
const wchar_t kClosingMark[] = L"\u00AB            ############            \u00BB";

}  // namespace

std::wstring CurrentDirectory()
{
    wchar_t buffer[MAX_PATH];
    DWORD n = GetCurrentDirectoryW(MAX_PATH, buffer);
    if (n == 0 || n >= MAX_PATH)
        return std::wstring();
    return std::wstring(buffer, n);
}

LogFile::~LogFile() { Close(); }

bool LogFile::SetDirectory(const std::wstring &path)
{
    if (open_)
        return false;
    std::wstring directory = path.empty() ? CurrentDirectory() : path;
    // Backslashes only leave the empty directory: the root of the current
    // drive.
    size_t end = directory.find_last_not_of(L'\\');
    directory.resize(end == std::wstring::npos ? 0 : end + 1);
    if (!IsExistingDirectory(directory))
        return false;
    directory_ = std::move(directory);
    return true;
}

bool LogFile::SetOpen(bool open)
{
    if (!open) {
        Close();
        return true;
    }
    if (open_)
        return true;
    std::wstring path = directory_ + L"\\" + baseName_ + L".log";
    // Others may read the file but not write it: a second process that logs
    // into the same directory fails here and its log stays closed.
    // Written at its end; write access (not append only) lets a line that
    // the disk refused be cut off again.
    stream_.reset(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!stream_)
        return false;
    LARGE_INTEGER end{};
    if (!SetFilePointerEx(stream_.get(), end, &end, FILE_END)) {
        stream_.reset();
        return false;
    }
    end_ = static_cast<uint64_t>(end.QuadPart);
    WriteIndented(kSeparator);
    WriteIndented(kOpeningBanner + GetFileVersionString(L"Tarnivella.dll") + kOpeningBannerEnd);
    WriteIndented(kSeparator);
    open_ = 1;
    return true;
}

void LogFile::Close()
{
    if (!open_)
        return;
    WriteIndented(kSeparator);
    WriteIndented(kClosingMark);
    // The empty line ends the block.
    WriteIndented(std::wstring(kSeparator) + L"\n");
    stream_.reset();
    open_ = 0;
}

bool LogFile::WriteLine(const std::wstring &text)
{
    if (!open_)
        return false;
    SYSTEMTIME now;
    GetLocalTime(&now);
    const LocalClock clock{now.wYear, now.wMonth, now.wDayOfWeek, now.wDay,
                           now.wHour, now.wMinute, now.wSecond, now.wMilliseconds};
    std::wstring clockText;
    timeResult_ = FormatClockText(clock, clockText);
    if (timeResult_ != 0)
        return false;
    WriteText(TimestampedLine(clockText, now.wMilliseconds, text));
    return true;
}

void LogFile::WriteIndented(const std::wstring &text) { WriteText(IndentedLine(text)); }

void LogFile::WriteText(const std::wstring &line)
{
    std::string bytes;
    AppendOneByteText(line, bytes);
    // A line that the disk refuses is lost, without a report.
    if (!bytes.empty())
        AppendWholeLines(stream_.get(), bytes, end_);
}
