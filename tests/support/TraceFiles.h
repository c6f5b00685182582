// TraceFiles.h - trace files as the tests read them: the lines of a file
// and the record lines of version 1.1. Free of the test framework, so that
// helper processes check files too. Directories and bytes: TempDirectory.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "TempDirectory.h"

// True when nobody else holds the file open.
bool FileIsClosed(const std::wstring &path);

// The lines of a text file, each byte one character. `complete` turns false
// when the last line lacks its CR LF.
std::vector<std::wstring> FileLines(const std::wstring &path, bool *complete = nullptr);
// The characters that the size limit counts: one per line feed.
size_t TraceCharacters(const std::vector<std::wstring> &lines);

constexpr size_t kHeaderV1Lines = 18;
constexpr size_t kHeaderV2Lines = 33;

struct RecordLine {
    unsigned number;
    double offset;  // ms
    uint32_t id;
};

// A trace file of version 1.1, or 2.0 with `canFd`: its header names
// `path`, then record lines.
struct TraceFileContent {
    std::wstring problem;  // empty when the file has that form
    std::vector<std::wstring> lines;
    std::vector<RecordLine> records;
};
TraceFileContent ReadTraceFile(const std::wstring &path, bool canFd = false);

// The problem of records numbered from 1 whose identifiers run from
// `firstId` up by one; empty when there is none.
std::wstring CheckNumberedRecords(const std::vector<RecordLine> &records, uint32_t firstId);
