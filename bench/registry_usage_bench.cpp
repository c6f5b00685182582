// registry_usage_bench - what the cross-process registry costs: a copy of
// the own record against its floor (one wait for and release of the
// instance mutex), the reading of the 59 instance blocks of one
// CollectInstanceUsage against the bare look-up of 59 names, and one whole
// CollectInstanceUsage (the reading and the two merges of the drivers'
// client tags). Each call is timed on its own; medians are printed. The
// bench is an instance itself.
//
//   build/win/wine-run build/win/bin/registry_usage_bench.exe [calls]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "registry/InstanceSlot.h"

#include "bench/BenchTiming.h"

namespace {

// The medians of two kinds of call, alternating.
template <class F, class G>
void Compare(const char *what, int calls, F &&measured, G &&floor)
{
    const auto [m, f] = AlternatingMedians(calls, measured, floor);
    std::printf("%-24s %10.1f us   floor %8.1f us   ratio %.2f\n", what, m, f, m / f);
}

}  // namespace

int main(int argc, char **argv)
{
    const int calls = argc > 1 ? std::max(10, std::atoi(argv[1])) : 2000;

    InstanceSlot own;
    ClaimInstanceNumber(own);
    if (!own.mapped) {
        std::fprintf(stderr, "registry_usage_bench: no usage record\n");
        return 1;
    }
    HANDLE mutex = own.mutex.get();

    ChannelUsageRecord record;
    Compare("own record copied out", calls, [&] { CopyOwnRecordOut(&own, record); },
            [&] {
                WaitForSingleObject(mutex, INFINITE);
                ReleaseMutex(mutex);
            });

    Compare("59 instance reads", std::max(5, calls / 10),
            [&] { AddLiveInstanceRecords(record); },
            [] {
                for (int n = 1; n <= kMaxInstances; ++n) {
                    std::wstring name = L"Global\\HRX_TARNI_" + std::to_wstring(n);
                    UniqueHandle mapping(OpenFileMappingW(FILE_MAP_READ, FALSE, name.c_str()));
                }
            });

    std::vector<LONGLONG> collect(std::max(5, calls / 100));
    for (LONGLONG &sample : collect)
        sample = Time([] { CollectInstanceUsage(); });
    std::printf("%-24s %10.1f us\n", "CollectInstanceUsage", Median(collect));

    CloseInstanceSlot(own);
    return 0;
}
