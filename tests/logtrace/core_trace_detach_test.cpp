// A trace that still runs when the library is unloaded, with the loader
// lock held: the stop waits for the worker's signal only. It may not hang,
// and the trace file ends closed with every record queued before the stop
// written (the end of the process: core_trace_exit_test).
#include <gtest/gtest.h>

#include "ChildProcess.h"
#include "SimClient.h"
#include "TraceFiles.h"

namespace {


constexpr DWORD kUnloaded = 0x10000;

struct UnloadCase {
    const char *what;
    const wchar_t *arguments;  // the helper checks every round itself
};

const UnloadCase kUnloadCases[] = {
    {"unload while the worker writes", L"end=unload rounds=25 records=3000"},
    {"unload with records queued by the detach", L"end=unload rounds=25 records=10 detach=500"},
    {"unload of an idle trace", L"end=unload rounds=25"},
    {"unload while the worker ends by itself at its limit", L"end=unload rounds=25 records=3000 limit=150000"},
};

class TraceDetach : public SimTest {};

TEST_F(TraceDetach, UnloadNeitherHangsNorLosesARecord)
{
    for (const UnloadCase &c : kUnloadCases) {
        SCOPED_TRACE(c.what);
        TempDirectory dir;
        ChildProcess helper;
        ASSERT_TRUE(helper.Start(L"trace_detach.exe", L"dir=" + dir.path() + L" " + c.arguments))
            << "error " << GetLastError();
        std::optional<DWORD> code = helper.Wait(120000);
        ASSERT_TRUE(code.has_value()) << "the helper hangs";
        EXPECT_EQ(*code, kUnloaded) << std::hex << *code;
    }
}

}  // namespace
