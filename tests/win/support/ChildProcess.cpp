#include "ChildProcess.h"

#include <vector>

namespace {

struct Handle {
    HANDLE h = nullptr;
    ~Handle()
    {
        if (h && h != INVALID_HANDLE_VALUE)
            CloseHandle(h);
    }
};

bool Start(const std::wstring &program, const std::wstring &args, HANDLE output,
           PROCESS_INFORMATION *info, DWORD flags = 0)
{
    std::wstring commandLine = L"\"" + program + L"\" " + args;
    std::vector<wchar_t> line(commandLine.begin(), commandLine.end());
    line.push_back(L'\0');
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    if (output) {
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = output;
        startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    }
    return CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, output != nullptr, flags,
                          nullptr, nullptr, &startup, info) != FALSE;
}

}  // namespace

std::wstring SiblingProgram(const wchar_t *name)
{
    wchar_t path[MAX_PATH];
    DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring self(path, length);
    return self.substr(0, self.find_last_of(L"\\/") + 1) + name;
}

ChildResult RunChild(const std::wstring &program, const std::wstring &args, DWORD timeoutMs)
{
    ChildResult result;
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    Handle readEnd, writeEnd;
    if (!CreatePipe(&readEnd.h, &writeEnd.h, &inherit, 0))
        return result;
    SetHandleInformation(readEnd.h, HANDLE_FLAG_INHERIT, 0);
    PROCESS_INFORMATION info{};
    if (!Start(program, args, writeEnd.h, &info))
        return result;
    Handle process{info.hProcess}, thread{info.hThread};
    CloseHandle(writeEnd.h);
    writeEnd.h = nullptr;

    // Read until the child closes its end, so that a full pipe never blocks it.
    char chunk[4096];
    DWORD got = 0;
    while (ReadFile(readEnd.h, chunk, sizeof(chunk), &got, nullptr) && got > 0)
        result.output.append(chunk, got);
    if (WaitForSingleObject(process.h, timeoutMs) != WAIT_OBJECT_0)
        return result;
    GetExitCodeProcess(process.h, &result.exitCode);
    return result;
}

// The debug string of an OUTPUT_DEBUG_STRING_EVENT, as UTF-8.
std::string ReadDebugString(HANDLE process, const OUTPUT_DEBUG_STRING_INFO &info)
{
    size_t units = info.nDebugStringLength;
    if (info.fUnicode) {
        std::wstring text(units, L'\0');
        SIZE_T got = 0;
        ReadProcessMemory(process, info.lpDebugStringData, text.data(), units * sizeof(wchar_t),
                          &got);
        text.resize(got / sizeof(wchar_t));
        while (!text.empty() && text.back() == L'\0')
            text.pop_back();
        std::string utf8(text.size() * 3 + 1, '\0');
        int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()),
                                    utf8.data(), static_cast<int>(utf8.size()), nullptr, nullptr);
        utf8.resize(n > 0 ? n : 0);
        return utf8;
    }
    std::string text(units, '\0');
    SIZE_T got = 0;
    ReadProcessMemory(process, info.lpDebugStringData, text.data(), units, &got);
    text.resize(got);
    while (!text.empty() && text.back() == '\0')
        text.pop_back();
    return text;
}

DebuggedChildResult RunChildDebugged(const std::wstring &program, const std::wstring &args,
                                     DWORD timeoutMs)
{
    DebuggedChildResult result;
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    Handle readEnd, writeEnd;
    if (!CreatePipe(&readEnd.h, &writeEnd.h, &inherit, 1 << 16))
        return result;
    SetHandleInformation(readEnd.h, HANDLE_FLAG_INHERIT, 0);
    PROCESS_INFORMATION info{};
    if (!Start(program, args, writeEnd.h, &info, DEBUG_ONLY_THIS_PROCESS))
        return result;
    Handle process{info.hProcess}, thread{info.hThread};
    CloseHandle(writeEnd.h);
    writeEnd.h = nullptr;

    DWORD start = GetTickCount();
    for (;;) {
        DEBUG_EVENT event{};
        if (!WaitForDebugEvent(&event, 1000)) {
            if (GetTickCount() - start > timeoutMs) {
                TerminateProcess(process.h, 1);
                return result;
            }
            continue;
        }
        DWORD status = DBG_CONTINUE;
        switch (event.dwDebugEventCode) {
        case CREATE_PROCESS_DEBUG_EVENT:
            if (event.u.CreateProcessInfo.hFile)
                CloseHandle(event.u.CreateProcessInfo.hFile);
            break;
        case LOAD_DLL_DEBUG_EVENT:
            if (event.u.LoadDll.hFile)
                CloseHandle(event.u.LoadDll.hFile);
            break;
        case OUTPUT_DEBUG_STRING_EVENT:
            result.debugOutput.push_back(ReadDebugString(process.h, event.u.DebugString));
            break;
        case EXCEPTION_DEBUG_EVENT:
            if (event.u.Exception.ExceptionRecord.ExceptionCode != EXCEPTION_BREAKPOINT)
                status = DBG_EXCEPTION_NOT_HANDLED;
            break;
        default:
            break;
        }
        bool exited = event.dwDebugEventCode == EXIT_PROCESS_DEBUG_EVENT;
        if (exited)
            result.exitCode = event.u.ExitProcess.dwExitCode;
        ContinueDebugEvent(event.dwProcessId, event.dwThreadId, status);
        if (exited)
            break;
    }
    char chunk[4096];
    DWORD got = 0;
    while (ReadFile(readEnd.h, chunk, sizeof(chunk), &got, nullptr) && got > 0)
        result.output.append(chunk, got);
    return result;
}

std::vector<std::string> OutputValues(const std::string &output, const std::string &key)
{
    std::vector<std::string> values;
    const std::string prefix = key + "=";
    size_t start = 0;
    while (start < output.size()) {
        size_t end = output.find('\n', start);
        if (end == std::string::npos)
            end = output.size();
        std::string line = output.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.compare(0, prefix.size(), prefix) == 0)
            values.push_back(line.substr(prefix.size()));
        start = end + 1;
    }
    return values;
}

ChildProcess::ChildProcess(const std::wstring &program, const std::wstring &args)
{
    PROCESS_INFORMATION info{};
    if (Start(program, args, nullptr, &info)) {
        process_ = info.hProcess;
        CloseHandle(info.hThread);
    }
}

ChildProcess::~ChildProcess()
{
    if (process_) {
        if (WaitForSingleObject(process_, 0) != WAIT_OBJECT_0)
            TerminateProcess(process_, 1);
        CloseHandle(process_);
    }
}

DWORD ChildProcess::Wait(DWORD timeoutMs)
{
    DWORD code = 0xFFFFFFFF;
    if (process_ && WaitForSingleObject(process_, timeoutMs) == WAIT_OBJECT_0)
        GetExitCodeProcess(process_, &code);
    return code;
}
