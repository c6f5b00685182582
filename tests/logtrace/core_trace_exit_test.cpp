// A trace that still runs when its process ends: the other threads are
// ended, the worker among them wherever it was, and the thread that ends
// the process writes the rest from the worker's last published progress,
// waiting for nothing. The trace files end closed with every record queued
// before the end written once, in order, in whole lines.
#include <gtest/gtest.h>

#include "ChildProcess.h"
#include "SimClient.h"
#include "TraceFiles.h"

namespace {

constexpr DWORD kExited = 0x40000;
// Wine 8 sometimes fails an assertion of its own (server_get_unix_fd) in the
// ending thread when another thread was ended while it took a file's
// descriptor from the server; a plain thread writing a file does it too.
// The process then ends with this code; its files are checked all the same.
constexpr DWORD kWineAssertion = 0x80000101;

// The files of a trace that ended with its process: segment 1, 2 ... each
// closed, each a trace file of its own whose lines are numbered from 1,
// together every record from 0 to `records` - 1 once and in order. A
// segment that the ended worker was making when it was ended may be left
// empty; the trace goes on in the next.
std::wstring CheckTraceAfterExit(const TempDirectory &dir, bool canFd, uint32_t records)
{
    auto segmentPath = [&](uint32_t s) { return dir.File(L"ZEKO_USBBUS1_" + std::to_wstring(s) + L".trc"); };
    std::vector<RecordLine> all;
    for (uint32_t s = 1;; ++s) {
        const std::wstring path = segmentPath(s);
        if (!FileExists(path))
            break;
        const std::wstring segment = L"segment " + std::to_wstring(s) + L": ";
        if (!FileIsClosed(path))
            return segment + L"still open";
        if (ReadFileBytes(path).empty() && FileExists(segmentPath(s + 1)))
            continue;
        const TraceFileContent file = ReadTraceFile(path, canFd);
        if (!file.problem.empty())
            return segment + file.problem;
        for (size_t i = 0; i < file.records.size(); ++i) {
            if (file.records[i].number != i + 1)
                return segment + L"line number " + std::to_wstring(file.records[i].number) + L" at line " +
                       std::to_wstring(i + 1);
            all.push_back(file.records[i]);
        }
    }
    for (size_t i = 0; i < all.size(); ++i) {
        if (all[i].id != i)
            return L"record " + std::to_wstring(all[i].id) + L" where " + std::to_wstring(i) + L" belongs";
    }
    if (all.size() != records)
        return std::to_wstring(all.size()) + L" of " + std::to_wstring(records) + L" records";
    return std::wstring();
}

struct ExitCase {
    const char *what;
    const wchar_t *arguments;
    uint32_t records;  // queued before the end, every one of them written
    bool canFd;
    int runs;          // helper processes, one after the other, each at the next delay
};

// Queued far faster than the worker writes them: the end comes while the
// worker sleeps, writes the header, is in the middle of its lines, opens a
// segment or has written them all, as the delay has it.
const ExitCase kExitCases[] = {
    {"exit during a backlog", L"end=exit records=1500", 1500, false, 10},
    {"exit during a backlog of CAN FD records", L"end=exit fd=1 records=1500", 1500, true, 10},
    {"return from main during a backlog", L"end=return records=1500", 1500, false, 5},
    {"exit while the worker rolls over from segment to segment", L"end=exit records=1500 segments=1 limit=8000",
     1500, false, 10},
    {"exit while the worker rolls over, CAN FD", L"end=exit fd=1 records=1500 segments=1 limit=20000", 1500, true,
     10},
    {"exit during a long backlog", L"end=exit records=20000", 20000, false, 6},
    {"exit with an idle worker and records queued at the end", L"end=exit records=200 settle=1 detach=500", 700,
     false, 12},
};

// Microseconds between the last record queued and the end.
const uint32_t kDelays[] = {0, 200, 500, 1000, 1500, 2000, 3000, 5000, 100, 800};

class TraceExit : public SimTest {};

TEST_F(TraceExit, EveryQueuedRecordIsWrittenOnce)
{
    for (const ExitCase &c : kExitCases) {
        SCOPED_TRACE(c.what);
        for (int run = 0; run < c.runs; ++run) {
            const uint32_t delay = kDelays[run % std::size(kDelays)];
            SCOPED_TRACE("delay " + std::to_string(delay) + " us");
            TempDirectory dir;
            ChildProcess helper;
            ASSERT_TRUE(helper.Start(L"trace_detach.exe", L"dir=" + dir.path() + L" " + c.arguments +
                                                               L" delay=" + std::to_wstring(delay)))
                << "error " << GetLastError();
            std::optional<DWORD> code = helper.Wait(120000);
            ASSERT_TRUE(code.has_value()) << "the helper hangs";
            if (*code != kWineAssertion) {
                EXPECT_EQ(*code, kExited) << std::hex << *code;
            }
            EXPECT_EQ(CheckTraceAfterExit(dir, c.canFd, c.records), L"");
        }
    }
}

}  // namespace
