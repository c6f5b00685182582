// trace_bench - what tracing costs: the records per second that one trace
// worker formats and writes (every line flushed at once), for a classic and
// a CAN FD channel, and what one QueueRecord costs the thread that reads
// the frames. By hand, in the test bed:
//   build/win/wine-run build/win/bin/trace_bench.exe [records]   (default 500000)
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "BenchTiming.h"
#include "logtrace/TraceFormat.h"
#include "logtrace/TraceWriter.h"

namespace {

std::wstring BenchDirectory()
{
    wchar_t base[MAX_PATH];
    GetTempPathW(MAX_PATH, base);
    std::wstring path = std::wstring(base) + L"trace_bench_" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(path.c_str(), nullptr);
    return path;
}

// A frame as CAN_Read hands it on: 8 data bytes, 100 µs apart.
void ClassicFrame(uint32_t n, CanMessage &message, CanTimestamp &timestamp)
{
    message = CanMessage{};
    message.ID = n & 0x7FF;
    message.LEN = 8;
    for (int i = 0; i < 8; ++i)
        message.DATA[i] = static_cast<TARNI_BYTE>(n + i);
    const uint64_t micros = 1000000 + 100ull * n;
    timestamp.millis = static_cast<TARNI_DWORD>(micros / 1000);
    timestamp.millis_overflow = 0;
    timestamp.micros = static_cast<TARNI_WORD>(micros % 1000);
}

DriverRecord FdFrame(uint32_t n, uint8_t dlc)
{
    DriverRecord r;
    std::memset(&r, 0, sizeof(r));
    r.kind = dlc > 8 ? ZEKO_RECORD_FD : ZEKO_RECORD_DATA;
    r.time = 1000000 + 100ull * n;
    r.flags = ZEKO_RECFLAG_BRS;
    r.id = n & 0x7FF;
    r.dlc = dlc;
    for (int i = 0; i < 64; ++i)
        r.data[i] = static_cast<uint8_t>(n + i);
    return r;
}

struct WriterRun {
    double queueing;  // seconds the producer spent queueing
    double total;     // from the first record until the stop returned
};

// Queues every record as fast as the producer can; the stop returns once
// the worker has written them all.
template <class QueueOne>
WriterRun RunWriter(const std::wstring &directory, bool canFd, uint32_t records, QueueOne queueOne)
{
    TraceWriter writer(directory);
    writer.SetChannelHandle(0x51);
    writer.canFd = canFd ? 1 : 0;
    writer.SetConfiguration(ZEKO_TRACEFLAG_OVERWRITE);
    writer.sizeLimit = 100 * 1048576;
    writer.bitRateText = L"f_clock_mhz=80,nom_brp=2,nom_tseg1=63,nom_tseg2=16,nom_sjw=16";
    if (!writer.SetStatus(true)) {
        std::fprintf(stderr, "tracing does not start in %ls\n", directory.c_str());
        std::exit(1);
    }
    const LONGLONG queueing = Time([&] {
        for (uint32_t n = 0; n < records; ++n)
            queueOne(writer, n);
    });
    const LONGLONG stopping = Time([&] { writer.SetStatus(false); });
    DeleteFileW(writer.file().path().c_str());
    return {TicksToMicroseconds(queueing) / 1e6, TicksToMicroseconds(queueing + stopping) / 1e6};
}

void ReportWriter(const char *what, uint32_t records, const WriterRun &run)
{
    std::printf("%-34s %9.0f records/s   (queued in %.3f s, written in %.3f s)\n", what,
                records / run.total, run.queueing, run.total);
}

// The producer's cost per QueueRecord while a worker drains the queue: the
// median of batches of 1000 calls (the clock ticks at 100 ns).
double QueueRecordNanoseconds(const std::wstring &directory, uint32_t batches)
{
    TraceWriter writer(directory);
    writer.SetChannelHandle(0x51);
    writer.SetConfiguration(ZEKO_TRACEFLAG_OVERWRITE);
    writer.sizeLimit = 100 * 1048576;
    writer.SetStatus(true);
    CanMessage message;
    CanTimestamp timestamp;
    std::vector<LONGLONG> perBatch;
    uint32_t n = 0;
    for (uint32_t b = 0; b < batches; ++b) {
        perBatch.push_back(Time([&] {
            for (int i = 0; i < 1000; ++i, ++n) {
                ClassicFrame(n, message, timestamp);
                writer.QueueRecord(1, message, timestamp);
            }
        }));
        // Let the worker keep up, as it does with a bus of some hundred
        // thousand frames a second.
        Sleep(1);
    }
    writer.SetStatus(false);
    DeleteFileW(writer.file().path().c_str());
    return Median(perBatch);  // µs per 1000 calls: ns per call
}

template <class Format>
double FormatsPerSecond(uint32_t records, Format format)
{
    size_t characters = 0;
    const LONGLONG ticks = Time([&] {
        for (uint32_t n = 0; n < records; ++n)
            characters += format(n).size();
    });
    if (characters == 0)
        std::puts("no lines");
    return records / (TicksToMicroseconds(ticks) / 1e6);
}

}  // namespace

int main(int argc, char **argv)
{
    const uint32_t records = argc > 1 ? static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 0)) : 500000;
    const std::wstring directory = BenchDirectory();

    std::printf("%u records each\n\n", records);
    std::printf("%-34s %9.0f lines/s\n", "format only, version 1.1",
                FormatsPerSecond(records, [](uint32_t n) {
                    CanMessage m;
                    CanTimestamp t;
                    ClassicFrame(n, m, t);
                    TraceRecord r;
                    std::memcpy(&r, &m, 14);
                    r.receivingNet = 1;
                    std::memcpy(&r.millis, &t, sizeof(t));
                    uint32_t counter = n;
                    return FormatRecordV1(r, 1000000, counter);
                }));
    std::printf("%-34s %9.0f lines/s\n", "format only, version 2.0, 64 bytes",
                FormatsPerSecond(records, [](uint32_t n) {
                    uint32_t counter = n;
                    return FormatRecordV2(FdFrame(n, 15), 1000000, false, counter);
                }));

    ReportWriter("worker, classic, 8 bytes", records,
                 RunWriter(directory, false, records, [](TraceWriter &w, uint32_t n) {
                     CanMessage m;
                     CanTimestamp t;
                     ClassicFrame(n, m, t);
                     w.QueueRecord(1, m, t);
                 }));
    ReportWriter("worker, CAN FD, 8 bytes", records,
                 RunWriter(directory, true, records,
                           [](TraceWriter &w, uint32_t n) { w.QueueRecordFD(FdFrame(n, 8)); }));
    ReportWriter("worker, CAN FD, 64 bytes", records,
                 RunWriter(directory, true, records,
                           [](TraceWriter &w, uint32_t n) { w.QueueRecordFD(FdFrame(n, 15)); }));

    std::printf("%-34s %9.1f ns (median of %u batches of 1000 calls)\n", "QueueRecord, producer",
                QueueRecordNanoseconds(directory, 500), 500u);
    RemoveDirectoryW(directory.c_str());
    return 0;
}
