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

TraceFileV1 ReadTraceFileV1(const std::wstring &path)
{
    TraceFileV1 file;
    bool complete = true;
    file.lines = FileLines(path, &complete);
    if (!complete)
        file.problem = L"the last line lacks its CR LF";
    else if (file.lines.size() < kHeaderV1Lines)
        file.problem = L"no header";
    else if (file.lines[0] != L";$FILEVERSION=1.1")
        file.problem = L"not version 1.1: " + file.lines[0];
    else if (file.lines[3] != L";   " + path)
        file.problem = L"the header names another file: " + file.lines[3];
    if (!file.problem.empty())
        return file;
    for (size_t i = kHeaderV1Lines; i < file.lines.size(); ++i) {
        LineOfV1 r{};
        if (swscanf(file.lines[i].c_str(), L"%u) %*f %*s %x", &r.number, &r.id) != 2) {
            file.problem = L"not a record line: " + file.lines[i];
            break;
        }
        file.records.push_back(r);
    }
    return file;
}

std::wstring CheckNumberedRecords(const std::vector<LineOfV1> &records, uint32_t firstId)
{
    for (size_t i = 0; i < records.size(); ++i) {
        if (records[i].number != i + 1)
            return L"line number " + std::to_wstring(records[i].number) + L" at record " + std::to_wstring(i + 1);
        if (records[i].id != firstId + i)
            return L"identifier " + std::to_wstring(records[i].id) + L" at record " + std::to_wstring(i + 1);
    }
    return std::wstring();
}
