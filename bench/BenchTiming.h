// BenchTiming.h - timing of single calls for the benchmarks: each call is
// timed on its own with the performance counter, and kinds are compared by
// their medians, which the machine's load disturbs least.
#pragma once

#include <windows.h>

#include <algorithm>
#include <utility>
#include <vector>

inline double TicksToMicroseconds(LONGLONG ticks)
{
    static const double frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart);
    }();
    return ticks * 1e6 / frequency;
}

template <class F>
LONGLONG Time(F &&call)
{
    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    call();
    QueryPerformanceCounter(&end);
    return end.QuadPart - start.QuadPart;
}

// In microseconds.
inline double Median(std::vector<LONGLONG> samples)
{
    std::nth_element(samples.begin(), samples.begin() + samples.size() / 2, samples.end());
    return TicksToMicroseconds(samples[samples.size() / 2]);
}

// The medians of `calls` calls of each kind, in microseconds: measured
// first, floor second. The kinds alternate and swap places every round, so
// that drift of the machine's load hits both alike; `warmUp` rounds of both
// run untimed first.
template <class F, class G>
std::pair<double, double> AlternatingMedians(int calls, F &&measured, G &&floor, int warmUp = 0)
{
    for (int i = 0; i < warmUp; ++i) {
        measured();
        floor();
    }
    std::vector<LONGLONG> measuredTimes(calls), floorTimes(calls);
    for (int i = 0; i < calls; ++i) {
        if (i & 1) {
            measuredTimes[i] = Time(measured);
            floorTimes[i] = Time(floor);
        } else {
            floorTimes[i] = Time(floor);
            measuredTimes[i] = Time(measured);
        }
    }
    return {Median(measuredTimes), Median(floorTimes)};
}
