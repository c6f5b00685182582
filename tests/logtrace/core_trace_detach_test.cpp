// A trace that still runs when the library detaches, with the loader lock
// held: on FreeLibrary the stop waits for the worker's signal only, while
// the process ends it waits for nothing. Neither may hang, and the trace
// file ends closed with the records queued before the stop written.
#include <gtest/gtest.h>

#include "ChildProcess.h"
#include "SimClient.h"
#include "TraceFiles.h"

namespace {


constexpr DWORD kUnloaded = 0x10000;
constexpr DWORD kExited = 0x40000;
// Wine 8 sometimes fails an assertion of its own (server_get_unix_fd) in the
// exiting thread when another thread was ended inside WriteFile and the
// detach then makes requests; a plain thread writing a file does it too.
// The process still ends, with this code.
constexpr DWORD kWineAssertion = 0x80000101;

struct DetachCase {
    const char *what;
    const wchar_t *arguments;
    int runs;                 // helper processes, one after the other
    uint32_t written;         // records in the file after an exit; 0: checked by the helper
    bool allWritten;          // an exit leaves no record of those queued before the stop unwritten
    bool workerBusy;          // the exit ends the worker inside its writes
};

const DetachCase kDetachCases[] = {
    {"unload while the worker writes", L"end=unload rounds=25 records=3000", 1, 0, true, false},
    {"unload with records queued by the detach", L"end=unload rounds=25 records=10 detach=500", 1, 0,
     true, false},
    {"unload of an idle trace", L"end=unload rounds=25", 1, 0, true, false},
    {"unload while the worker ends by itself at its limit", L"end=unload rounds=25 records=3000 limit=150000",
     1, 0, true, false},
    {"exit with an idle worker and records queued at the end",
     L"end=exit records=200 settle=1 detach=500", 12, 700, true, false},
    // The worker is ended at any point of its work and keeps what it had:
    // the file must still hold whole lines in order, and a header before
    // the first record line.
    {"exit while the worker writes", L"end=exit records=20000", 12, 20000, false, true},
};

class TraceDetach : public SimTest {};

TEST_F(TraceDetach, NeitherUnloadNorExitHangs)
{
    for (const DetachCase &c : kDetachCases) {
        SCOPED_TRACE(c.what);
        for (int run = 1; run <= c.runs; ++run) {
            SCOPED_TRACE(run);
            TempDirectory dir;
            ChildProcess helper;
            ASSERT_TRUE(helper.Start(L"trace_detach.exe", L"dir=" + dir.path() + L" " + c.arguments))
                << "error " << GetLastError();
            std::optional<DWORD> code = helper.Wait(120000);
            ASSERT_TRUE(code.has_value()) << "the helper hangs";
            if (c.written == 0) {
                EXPECT_EQ(*code, kUnloaded) << std::hex << *code;
                continue;
            }
            if (!(c.workerBusy && *code == kWineAssertion)) {
                ASSERT_EQ(*code, kExited) << std::hex << *code;
            }
            const std::wstring path = dir.File(L"ZEKO_USBBUS1_1.trc");
            EXPECT_TRUE(FileIsClosed(path));
            bool complete = false;
            if (!c.allWritten && FileLines(path, &complete).size() <= kHeaderV1Lines) {
                EXPECT_TRUE(complete);  // the worker was ended before its first record line
                continue;
            }
            TraceFileContent file = ReadTraceFile(path);
            ASSERT_EQ(file.problem, L"");
            if (c.allWritten) {
                EXPECT_EQ(CheckNumberedRecords(file.records, 0), L"");
                EXPECT_EQ(file.records.size(), c.written);
            } else {
                for (size_t i = 1; i < file.records.size(); ++i) {
                    ASSERT_GT(file.records[i].number, file.records[i - 1].number);
                    ASSERT_GT(file.records[i].id, file.records[i - 1].id);
                }
                EXPECT_LE(file.records.size(), c.written);
            }
        }
    }
}

}  // namespace
