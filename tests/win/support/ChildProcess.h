// ChildProcess.h - runs a helper program of the test build (next to the
// test executable) and collects its standard output.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

struct ChildResult {
    DWORD exitCode = 0xFFFFFFFF;  // 0xFFFFFFFF: not started or timed out
    std::string output;
};

// The full path of a program in the test executable's directory.
std::wstring SiblingProgram(const wchar_t *name);

// Runs `program args` (args already quoted as needed), waits at most
// timeoutMs for its end, and returns its exit code and output.
ChildResult RunChild(const std::wstring &program, const std::wstring &args,
                     DWORD timeoutMs = 30000);

// RunChild as the child's debugger: also collects what the child sent to
// the debugger output (OutputDebugString), one text per call, as UTF-8.
struct DebuggedChildResult : ChildResult {
    std::vector<std::string> debugOutput;
};
DebuggedChildResult RunChildDebugged(const std::wstring &program, const std::wstring &args,
                                     DWORD timeoutMs = 30000);

// The values of the "key=value" lines of a child's output, in order.
std::vector<std::string> OutputValues(const std::string &output, const std::string &key);

// A started child that the test ends or waits for itself.
class ChildProcess {
public:
    ChildProcess(const std::wstring &program, const std::wstring &args);
    ~ChildProcess();
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    bool started() const { return process_ != nullptr; }
    // The exit code, or 0xFFFFFFFF when the child does not end in time.
    DWORD Wait(DWORD timeoutMs = 30000);

private:
    HANDLE process_ = nullptr;
};
