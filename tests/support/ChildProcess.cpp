#include "ChildProcess.h"

#include <atomic>
#include <vector>

#include "TempDirectory.h"

PROCESS_INFORMATION StartProgram(const std::wstring &program, const std::wstring &arguments,
                                 const StandardHandles *handles, DWORD flags,
                                 const wchar_t *currentDirectory)
{
    std::wstring commandLine = L"\"" + program + L"\" " + arguments;
    std::vector<wchar_t> line(commandLine.begin(), commandLine.end());
    line.push_back(L'\0');
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    if (handles) {
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = handles->input;
        startup.hStdOutput = handles->output;
        startup.hStdError = handles->error;
    }
    PROCESS_INFORMATION info{};
    // Wine's process creation now and then fails with ERROR_INTERNAL_ERROR:
    // the new process died in its start-up, before its program ran (about
    // once in 800 starts while both test beds were busy). A few more tries.
    for (int attempt = 1;; ++attempt) {
        if (CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, handles != nullptr,
                           flags, nullptr, currentDirectory, &startup, &info))
            return info;
        if (GetLastError() != ERROR_INTERNAL_ERROR || attempt == 3)
            return PROCESS_INFORMATION{};
    }
}

bool ChildProcess::Start(const std::wstring &program, const std::wstring &arguments,
                         UniqueHandle *output)
{
    Terminate();
    PROCESS_INFORMATION info = output ? StartWithOutput(SiblingProgram(program), arguments, output)
                                      : StartProgram(SiblingProgram(program), arguments);
    if (!info.hProcess)
        return false;
    CloseHandle(info.hThread);
    process_.reset(info.hProcess);
    return true;
}

bool ChildProcess::Adopt(DWORD processId)
{
    Terminate();
    process_.reset(OpenProcess(PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE,
                               FALSE, processId));
    return process_.valid();
}

std::optional<DWORD> ChildProcess::Wait(DWORD timeoutMs)
{
    if (!process_ || WaitForSingleObject(process_.get(), timeoutMs) != WAIT_OBJECT_0)
        return std::nullopt;
    DWORD code = 0;
    GetExitCodeProcess(process_.get(), &code);
    return code;
}

void ChildProcess::Terminate()
{
    if (!process_)
        return;
    if (WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT) {
        TerminateProcess(process_.get(), 0xDEAD);
        WaitForSingleObject(process_.get(), 10000);
    }
    process_.reset();
}

TestEvent::TestEvent()
{
    static std::atomic<unsigned> counter{0};
    name_ = L"TarniTest_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
            std::to_wstring(++counter);
    event_.reset(CreateEventW(nullptr, TRUE, FALSE, name_.c_str()));
}

bool TestEvent::WaitWhile(const ChildProcess &child, DWORD timeoutMs) const
{
    HANDLE handles[2] = {event_.get(), child.handle()};
    DWORD count = child.handle() ? 2 : 1;
    return WaitForMultipleObjects(count, handles, FALSE, timeoutMs) == WAIT_OBJECT_0;
}

bool SignalNamedEvent(const std::wstring &name)
{
    UniqueHandle event(OpenEventW(EVENT_MODIFY_STATE, FALSE, name.c_str()));
    return event && SetEvent(event.get());
}

bool WaitNamedEvent(const std::wstring &name, DWORD timeoutMs)
{
    UniqueHandle event(OpenEventW(SYNCHRONIZE, FALSE, name.c_str()));
    return event && WaitForSingleObject(event.get(), timeoutMs) == WAIT_OBJECT_0;
}

PROCESS_INFORMATION StartWithOutput(const std::wstring &program, const std::wstring &arguments,
                                    UniqueHandle *output, DWORD flags, DWORD pipeSize)
{
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    HANDLE readHandle = nullptr, writeHandle = nullptr;
    if (!CreatePipe(&readHandle, &writeHandle, &inherit, pipeSize))
        return PROCESS_INFORMATION{};
    UniqueHandle readEnd(readHandle), writeEnd(writeHandle);
    SetHandleInformation(readEnd.get(), HANDLE_FLAG_INHERIT, 0);
    const StandardHandles handles{GetStdHandle(STD_INPUT_HANDLE), writeEnd.get(),
                                  GetStdHandle(STD_ERROR_HANDLE)};
    PROCESS_INFORMATION info = StartProgram(program, arguments, &handles, flags);
    if (info.hProcess)
        *output = std::move(readEnd);
    return info;
}

namespace {

// The text of an OUTPUT_DEBUG_STRING_EVENT, as UTF-8.
std::string ReadDebugString(HANDLE process, const OUTPUT_DEBUG_STRING_INFO &info)
{
    size_t units = info.nDebugStringLength;
    SIZE_T got = 0;
    if (info.fUnicode) {
        std::wstring text(units, L'\0');
        ReadProcessMemory(process, info.lpDebugStringData, text.data(), units * sizeof(wchar_t),
                          &got);
        text.resize(got / sizeof(wchar_t));
        while (!text.empty() && text.back() == L'\0')
            text.pop_back();
        return Utf8(text);
    }
    std::string text(units, '\0');
    ReadProcessMemory(process, info.lpDebugStringData, text.data(), units, &got);
    text.resize(got);
    while (!text.empty() && text.back() == '\0')
        text.pop_back();
    return text;
}

}  // namespace

std::string ReadToEnd(HANDLE pipe)
{
    std::string text;
    char chunk[4096];
    DWORD got = 0;
    while (ReadFile(pipe, chunk, sizeof(chunk), &got, nullptr) && got > 0)
        text.append(chunk, got);
    return text;
}

std::string ReadLine(HANDLE pipe)
{
    std::string line;
    char c = 0;
    DWORD got = 0;
    while (ReadFile(pipe, &c, 1, &got, nullptr) && got == 1 && c != '\n')
        line += c;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

std::wstring SiblingProgram(const std::wstring &name)
{
    return ExecutableDirectory() + L"\\" + name;
}

ChildResult RunChild(const std::wstring &program, const std::wstring &args, DWORD timeoutMs)
{
    ChildResult result;
    UniqueHandle readEnd;
    PROCESS_INFORMATION info = StartWithOutput(program, args, &readEnd);
    if (!info.hProcess)
        return result;
    UniqueHandle process(info.hProcess), thread(info.hThread);

    // Read until the child closes its end, so that a full pipe never blocks it.
    result.output = ReadToEnd(readEnd.get());
    if (WaitForSingleObject(process.get(), timeoutMs) != WAIT_OBJECT_0)
        return result;
    GetExitCodeProcess(process.get(), &result.exitCode);
    return result;
}

DebuggedChildResult RunChildDebugged(const std::wstring &program, const std::wstring &args,
                                     DWORD timeoutMs)
{
    DebuggedChildResult result;
    UniqueHandle readEnd;
    // The output is read after the end: the pipe holds all of it.
    PROCESS_INFORMATION info =
        StartWithOutput(program, args, &readEnd, DEBUG_ONLY_THIS_PROCESS, 1 << 16);
    if (!info.hProcess)
        return result;
    UniqueHandle process(info.hProcess), thread(info.hThread);

    const DWORD start = GetTickCount();
    for (bool exited = false; !exited;) {
        DEBUG_EVENT event{};
        if (!WaitForDebugEvent(&event, 1000)) {
            if (GetTickCount() - start > timeoutMs) {
                TerminateProcess(process.get(), 1);
                return result;
            }
            continue;
        }
        DWORD status = DBG_CONTINUE;
        switch (event.dwDebugEventCode) {
        case CREATE_PROCESS_DEBUG_EVENT:
            UniqueHandle(event.u.CreateProcessInfo.hFile).reset();
            break;
        case LOAD_DLL_DEBUG_EVENT:
            UniqueHandle(event.u.LoadDll.hFile).reset();
            break;
        case OUTPUT_DEBUG_STRING_EVENT:
            result.debugOutput.push_back(ReadDebugString(process.get(), event.u.DebugString));
            break;
        case EXCEPTION_DEBUG_EVENT:
            if (event.u.Exception.ExceptionRecord.ExceptionCode != EXCEPTION_BREAKPOINT)
                status = DBG_EXCEPTION_NOT_HANDLED;
            break;
        case EXIT_PROCESS_DEBUG_EVENT:
            // Its own child's end only: a start that failed and was tried
            // again may leave the end of its dead process.
            if (event.dwProcessId == info.dwProcessId) {
                result.exitCode = event.u.ExitProcess.dwExitCode;
                exited = true;
            }
            break;
        default:
            break;
        }
        ContinueDebugEvent(event.dwProcessId, event.dwThreadId, status);
    }
    result.output = ReadToEnd(readEnd.get());
    return result;
}

std::vector<std::string> OutputLines(const std::string &output)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < output.size()) {
        size_t end = output.find('\n', start);
        if (end == std::string::npos)
            end = output.size();
        std::string line = output.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

std::vector<std::string> OutputValues(const std::string &output, const std::string &key)
{
    std::vector<std::string> values;
    const std::string prefix = key + "=";
    for (const std::string &line : OutputLines(output)) {
        if (line.compare(0, prefix.size(), prefix) == 0)
            values.push_back(line.substr(prefix.size()));
    }
    return values;
}
