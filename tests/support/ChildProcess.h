// ChildProcess.h - helper processes of a test and the named events that
// pace them. A child that is still running when its owner goes is ended,
// so that no helper outlives its test and leaves objects behind.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/UniqueHandle.h"

// The standard handles that a started program gets.
struct StandardHandles {
    HANDLE input;
    HANDLE output;
    HANDLE error;
};

// Starts `program` (a full path) with the command-line arguments
// `arguments` (already quoted as needed). With `handles` the program gets
// them as its standard handles and inherits the inheritable handles. Every
// helper process of the tests starts here. The process handle is null when
// it cannot be started; otherwise the caller closes both handles.
PROCESS_INFORMATION StartProgram(const std::wstring &program, const std::wstring &arguments,
                                 const StandardHandles *handles = nullptr, DWORD flags = 0,
                                 const wchar_t *currentDirectory = nullptr);

// StartProgram with the standard output into a new pipe (of `pipeSize`
// bytes, 0: the default), whose read end lands in `output`; standard input
// and error are the test's.
PROCESS_INFORMATION StartWithOutput(const std::wstring &program, const std::wstring &arguments,
                                    UniqueHandle *output, DWORD flags = 0, DWORD pipeSize = 0);

class ChildProcess {
public:
    ChildProcess() = default;
    ChildProcess(ChildProcess &&other) noexcept = default;
    ChildProcess &operator=(ChildProcess &&other) noexcept
    {
        Terminate();
        process_ = std::move(other.process_);
        return *this;
    }
    ~ChildProcess() { Terminate(); }

    // Starts `program` (a file name beside the running test) with the
    // command-line arguments `arguments`; false when it cannot be started.
    // With `output` the child's standard output goes into a pipe whose read
    // end lands there.
    bool Start(const std::wstring &program, const std::wstring &arguments,
               UniqueHandle *output = nullptr);
    // Takes charge of a process that another helper started; false when it
    // cannot be opened.
    bool Adopt(DWORD processId);
    // The exit code once the child ended, nothing after the timeout.
    std::optional<DWORD> Wait(DWORD timeoutMs = 60000);
    void Terminate();
    HANDLE handle() const { return process_.get(); }

private:
    UniqueHandle process_;
};

// A manual-reset named event with a name that no other test run uses.
class TestEvent {
public:
    TestEvent();

    const std::wstring &name() const { return name_; }
    void Set() { SetEvent(event_.get()); }
    // Waits for the event, or until `child` ended; true when the event is set.
    bool WaitWhile(const ChildProcess &child, DWORD timeoutMs = 60000) const;

private:
    std::wstring name_;
    UniqueHandle event_;
};

// The helper side: opens an event that the test created by name.
bool SignalNamedEvent(const std::wstring &name);
bool WaitNamedEvent(const std::wstring &name, DWORD timeoutMs = INFINITE);

// A helper run to its end with its standard output collected.
struct ChildResult {
    DWORD exitCode = 0xFFFFFFFF;  // 0xFFFFFFFF: not started or timed out
    std::string output;
};

// What a pipe gives until its write end is closed.
std::string ReadToEnd(HANDLE pipe);
// One line of a pipe, without its line end; empty when the pipe ends first.
std::string ReadLine(HANDLE pipe);

// The full path of a program in the test executable's directory.
std::wstring SiblingProgram(const std::wstring &name);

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

// The lines of a child's output, without their line ends.
std::vector<std::string> OutputLines(const std::string &output);
// The values of the "key=value" lines of a child's output, in order.
std::vector<std::string> OutputValues(const std::string &output, const std::string &key);
