// BenchTiming.h - timing of single calls for the benchmarks: each call is
// timed on its own with the performance counter, and kinds are compared by
// their medians, which the machine's load disturbs least.
#pragma once

#include <windows.h>

#include <algorithm>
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
