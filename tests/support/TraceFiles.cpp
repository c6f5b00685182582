#include "TraceFiles.h"

#include <windows.h>

#include <cstdio>

#include "base/UniqueHandle.h"
#include "tests/golden/TraceLines.h"


bool FileIsClosed(const std::wstring &path)
{
    UniqueHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    return file.valid();
}

std::vector<std::wstring> FileLines(const std::wstring &path, bool *complete)
{
    return SplitTraceLines(ReadFileBytes(path), complete);
}

size_t TraceCharacters(const std::vector<std::wstring> &lines)
{
    size_t n = 0;
    for (const std::wstring &line : lines)
        n += line.size() + 1;
    return n;
}

TraceFileContent ReadTraceFile(const std::wstring &path, bool canFd)
{
    const size_t headerLines = canFd ? kHeaderV2Lines : kHeaderV1Lines;
    const size_t pathLine = canFd ? 4 : 3;
    const wchar_t *version = canFd ? L";$FILEVERSION=2.0" : L";$FILEVERSION=1.1";
    // Number, offset, type and identifier lead both forms of line.
    const wchar_t *record = canFd ? L"%u %lf %*s %x" : L"%u) %lf %*s %x";

    TraceFileContent file;
    bool complete = true;
    file.lines = FileLines(path, &complete);
    if (!complete)
        file.problem = L"the last line lacks its CR LF";
    else if (file.lines.size() < headerLines)
        file.problem = L"no header";
    else if (file.lines[0] != version)
        file.problem = L"another version: " + file.lines[0];
    else if (file.lines[pathLine] != L";   " + path)
        file.problem = L"the header names another file: " + file.lines[pathLine];
    if (!file.problem.empty())
        return file;
    for (size_t i = headerLines; i < file.lines.size(); ++i) {
        RecordLine r{};
        if (swscanf(file.lines[i].c_str(), record, &r.number, &r.offset, &r.id) != 3) {
            file.problem = L"not a record line: " + file.lines[i];
            break;
        }
        file.records.push_back(r);
    }
    return file;
}

std::wstring CheckNumberedRecords(const std::vector<RecordLine> &records, uint32_t firstId)
{
    for (size_t i = 0; i < records.size(); ++i) {
        if (records[i].number != i + 1)
            return L"line number " + std::to_wstring(records[i].number) + L" at record " + std::to_wstring(i + 1);
        if (records[i].id != firstId + i)
            return L"identifier " + std::to_wstring(records[i].id) + L" at record " + std::to_wstring(i + 1);
    }
    return std::wstring();
}
