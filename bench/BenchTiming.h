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

template <class T>
T MiddleValue(std::vector<T> samples)
{
    std::nth_element(samples.begin(), samples.begin() + samples.size() / 2, samples.end());
    return samples[samples.size() / 2];
}

// In microseconds.
inline double Median(std::vector<LONGLONG> samples)
{
    return TicksToMicroseconds(MiddleValue(std::move(samples)));
}

// `rounds` rounds of two kinds, each called with the round's number; they
// alternate and swap places every round, so that drift of the machine's
// load hits both alike.
template <class F, class G>
void Alternate(int rounds, F &&measured, G &&floor)
{
    for (int i = 0; i < rounds; ++i) {
        if (i & 1) {
            measured(i);
            floor(i);
        } else {
            floor(i);
            measured(i);
        }
    }
}

// The medians of `calls` calls of each kind, in microseconds: measured
// first, floor second, alternating as Alternate does; `warmUp` rounds of
// both run untimed first.
template <class F, class G>
std::pair<double, double> AlternatingMedians(int calls, F &&measured, G &&floor, int warmUp = 0)
{
    for (int i = 0; i < warmUp; ++i) {
        measured();
        floor();
    }
    std::vector<LONGLONG> measuredTimes(calls), floorTimes(calls);
    Alternate(
        calls, [&](int i) { measuredTimes[i] = Time(measured); },
        [&](int i) { floorTimes[i] = Time(floor); });
    return {Median(measuredTimes), Median(floorTimes)};
}
