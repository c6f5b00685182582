// TempDirectory.h - scratch directories of the tests and whole-file reads
// and writes. Free of the test framework, so that helper processes use them
// too.
#pragma once

#include <string>
#include <vector>

class TempDirectory {
public:
    // A new empty directory under the temporary directory, named after the
    // tag, the process and a counter; removed with its files at the end.
    explicit TempDirectory(const wchar_t *tag = L"tarni");
    ~TempDirectory();
    TempDirectory(const TempDirectory &) = delete;
    TempDirectory &operator=(const TempDirectory &) = delete;

    const std::wstring &path() const { return path_; }
    std::wstring File(const std::wstring &name) const { return path_ + L"\\" + name; }
    // The names of the files in it, in the order the system lists them.
    std::vector<std::wstring> FileNames() const;
    std::string Utf8() const;
    std::string Narrow() const;  // in the ANSI code page

private:
    std::wstring path_;
};

bool FileExists(const std::wstring &path);
// The file's bytes; empty when it cannot be read. Opened with others'
// writing allowed, as the library's own files are.
std::string ReadFileBytes(const std::wstring &path);
void WriteFileBytes(const std::wstring &path, const std::string &bytes);

// The directory of the running executable, without a trailing separator.
std::wstring ExecutableDirectory();
std::string Utf8(const std::wstring &text);
