// trace_detach - loads trace_probe.dll, traces into a directory while the
// probe queues numbered records, and then unloads the library or ends the
// process with the trace running.
//
//   dir=PATH      the trace directory
//   end=unload    FreeLibrary, `rounds` times; each file is checked here:
//                 closed, every record written. Exit code 0x10000, or
//                 0x20000 | the round that failed.
//   end=exit      ExitProcess(0x40000) with the library loaded;
//   end=return    the same by returning 0x40000 from main.
//   fd=1          a CAN FD channel (version 2.0), else a classic one
//   records=N     queued after the start
//   delay=U       (exit, return) then about U microseconds before the end,
//                 the worker writing meanwhile
//   settle=1      (exit) first wait until the worker has written them all
//   detach=M      queued by the detach, just before it closes the channel
//   limit=C       the size limit in characters, segments off: (unload) the
//                 worker ends by itself once the lines no longer fit, about
//                 when the library is unloaded
//   segments=1    at the limit the trace goes on in a new segment
#include <windows.h>

#include <cstdio>
#include <utility>

#include "HelperArguments.h"
#include "TraceFiles.h"
#include "Wait.h"

namespace {

constexpr DWORD kUnloaded = 0x10000;
constexpr DWORD kRoundFailed = 0x20000;
constexpr DWORD kNotSettled = 0x30000;
constexpr DWORD kExited = 0x40000;
constexpr DWORD kNoProbe = 0x50000;

using StartTrace = BOOL (*)(const wchar_t *, uint32_t, BOOL, BOOL);
using QueueRecords = void (*)(uint32_t, uint32_t);
using TracePath = BOOL (*)(wchar_t *, uint32_t);

template <class Function>
Function Entry(HMODULE module, const char *name)
{
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

struct Probe {
    HMODULE module = LoadLibraryW(L"trace_probe.dll");
    StartTrace start = Entry<StartTrace>(module, "ProbeStartTrace");
    QueueRecords queue = Entry<QueueRecords>(module, "ProbeQueue");
    QueueRecords queueAtDetach = Entry<QueueRecords>(module, "ProbeQueueAtDetach");
    TracePath path = Entry<TracePath>(module, "ProbeTracePath");

    bool Usable() const { return module && start && queue && queueAtDetach && path; }
};

// Every record, or with a limit those that fit: the lines are all of one
// length, so the first one that does not fit ends the file.
std::wstring CheckWrittenCount(const TraceFileContent &file, size_t queued, uint32_t limit)
{
    const size_t written = file.records.size();
    const size_t characters = TraceCharacters(file.lines);
    if (limit != 0 && written < queued && !file.lines.empty() && characters <= limit &&
        characters + file.lines.back().size() >= limit)
        return std::wstring();
    if (written == queued && (limit == 0 || characters <= limit))
        return std::wstring();
    return std::to_wstring(written) + L" records written in " + std::to_wstring(characters) +
           L" characters";
}

// Without a sleep, whose granularity is a millisecond or more.
void SpinFor(uint32_t microseconds)
{
    LARGE_INTEGER frequency, start, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    do {
        QueryPerformanceCounter(&now);
    } while ((now.QuadPart - start.QuadPart) * 1000000 < static_cast<LONGLONG>(microseconds) * frequency.QuadPart);
}

}  // namespace

int main()
{
    std::wstring directory, end;
    uint32_t rounds = 1, records = 0, detach = 0, settle = 0, limit = 0, fd = 0, segments = 0, delay = 0;
    const std::pair<const wchar_t *, uint32_t *> numbers[] = {
        {L"rounds", &rounds}, {L"records", &records}, {L"detach", &detach},     {L"settle", &settle},
        {L"limit", &limit},   {L"fd", &fd},           {L"segments", &segments}, {L"delay", &delay},
    };
    for (const HelperArgument &a : ReadHelperArguments()) {
        if (a.key == L"dir")
            directory = a.value;
        else if (a.key == L"end")
            end = a.value;
        for (const auto &[key, value] : numbers) {
            if (a.key == key)
                *value = a.Number();
        }
    }

    for (uint32_t round = 1; round <= rounds; ++round) {
        Probe probe;
        wchar_t path[MAX_PATH];
        if (!probe.Usable() || !probe.start(directory.c_str(), limit, fd != 0, segments != 0) ||
            !probe.path(path, MAX_PATH))
            return static_cast<int>(kNoProbe);
        probe.queue(0, records);

        if (end == L"exit" || end == L"return") {
            const size_t written = (fd ? kHeaderV2Lines : kHeaderV1Lines) + records;
            if (settle &&
                !WaitUntil([&] { return FileLines(path).size() >= written; }, 30000, 5))
                return static_cast<int>(kNotSettled);
            probe.queueAtDetach(records, detach);
            SpinFor(delay);
            if (end == L"return")
                return static_cast<int>(kExited);
            ExitProcess(kExited);
        }

        probe.queueAtDetach(records, detach);
        FreeLibrary(probe.module);
        // A trace without records leaves an empty file.
        const bool empty = records + detach == 0;
        TraceFileContent file = ReadTraceFile(path, fd != 0);
        std::wstring problem = empty ? std::wstring() : file.problem;
        if (empty && !file.lines.empty())
            problem = L"lines in a trace without records";
        if (problem.empty() && !FileIsClosed(path))
            problem = L"the file is still open";
        if (problem.empty())
            problem = CheckNumberedRecords(file.records, 0);
        if (problem.empty())
            problem = CheckWrittenCount(file, records + detach, limit);
        if (!problem.empty()) {
            std::fwprintf(stderr, L"round %u: %ls\n", round, problem.c_str());
            return static_cast<int>(kRoundFailed | round);
        }
    }
    return static_cast<int>(kUnloaded);
}
