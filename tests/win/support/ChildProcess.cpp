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
           PROCESS_INFORMATION *info)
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
    return CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, output != nullptr, 0,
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
