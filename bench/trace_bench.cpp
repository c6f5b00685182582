// trace_bench - what tracing costs. For a classic channel (version 1.1, 8
// data bytes) and a CAN FD channel (version 2.0, 64 data bytes): the lines
// per second of the worker draining a backlog into its file, against a bare
// loop that forms the same lines with snprintf into a buffer and writes
// each with one WriteFile; and what one QueueRecord costs the thread that
// reads the frames. By hand, in the test bed:
//   build/win/wine-run build/win/bin/trace_bench.exe [records] [rounds]
// (default 60000 records a round, 21 rounds of each kind).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "BenchTiming.h"
#include "base/UniqueHandle.h"
#include "logtrace/TraceWriter.h"

namespace {

constexpr uint64_t kStart = 1000000;  // µs, the time of record 0

std::wstring BenchDirectory()
{
    wchar_t base[MAX_PATH];
    GetTempPathW(MAX_PATH, base);
    std::wstring path = std::wstring(base) + L"trace_bench_" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(path.c_str(), nullptr);
    return path;
}

// Record n as the read path hands it on: 100 µs after the one before, an
// 11-bit identifier, 8 data bytes (classic) or 64 with bit-rate switch.
void ClassicFrame(uint32_t n, CanMessage &message, CanTimestamp &timestamp)
{
    message = CanMessage{};
    message.ID = n & 0x7FF;
    message.LEN = 8;
    for (int i = 0; i < 8; ++i)
        message.DATA[i] = static_cast<TARNI_BYTE>(n + i);
    const uint64_t micros = kStart + 100ull * n;
    timestamp.millis = static_cast<TARNI_DWORD>(micros / 1000);
    timestamp.millis_overflow = 0;
    timestamp.micros = static_cast<TARNI_WORD>(micros % 1000);
}

DriverRecord FdFrame(uint32_t n)
{
    DriverRecord r;
    std::memset(&r, 0, sizeof(r));
    r.kind = ZEKO_RECORD_FD;
    r.time = kStart + 100ull * n;
    r.flags = ZEKO_RECFLAG_BRS;
    r.id = n & 0x7FF;
    r.dlc = 15;
    for (int i = 0; i < 64; ++i)
        r.data[i] = static_cast<uint8_t>(n + i);
    return r;
}

// The same line as the worker's for record n, ended in CR LF: the columns
// with one call of the runtime's snprintf (msvcrt's, as the library's own
// lines; MinGW's own snprintf is slower and rounds halves otherwise), the
// data bytes from a table. Its length.
int BareLine(char *line, size_t size, bool canFd, uint32_t n)
{
    static const char kHex[] = "0123456789ABCDEF";
    const double offset = 100.0 * n / 1000.0;
    int length = canFd ? _snprintf(line, size, "%7d %13.3f FB     %.4X Rx %-2u", static_cast<int>(n + 1), offset,
                                   n & 0x7FF, 15u)
                       : _snprintf(line, size, "%6d)   %9.1f  %-5s  %8.4X  %d ", static_cast<int>(n + 1), offset,
                                   "Rx", n & 0x7FF, 8);
    for (int i = 0; i < (canFd ? 64 : 8); ++i) {
        const uint8_t byte = static_cast<uint8_t>(n + i);
        line[length++] = ' ';
        line[length++] = kHex[byte >> 4];
        line[length++] = kHex[byte & 0x0F];
    }
    line[length++] = '\r';
    line[length++] = '\n';
    return length;
}

// Ticks of the bare loop writing `lines` lines into a file opened as the
// trace opens its files. It runs on a thread of its own, started for it as
// a worker is for its trace: under Wine such a thread runs some percent
// slower than the main one.
LONGLONG BareLoop(const std::wstring &directory, bool canFd, uint32_t lines)
{
    struct Loop {
        std::wstring path;
        bool canFd;
        uint32_t lines;
        LONGLONG ticks;
    } loop{directory + L"\\bare.trc", canFd, lines, 0};
    auto run = [](void *argument) -> DWORD {
        Loop &loop = *static_cast<Loop *>(argument);
        UniqueHandle file(CreateFileW(loop.path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
        char line[512];
        loop.ticks = Time([&] {
            for (uint32_t n = 0; n < loop.lines; ++n) {
                const int length = BareLine(line, sizeof(line), loop.canFd, n);
                DWORD written = 0;
                WriteFile(file.get(), line, static_cast<DWORD>(length), &written, nullptr);
            }
        });
        return 0;
    };
    UniqueHandle thread(CreateThread(nullptr, 0, run, &loop, 0, nullptr));
    WaitForSingleObject(thread.get(), INFINITE);
    DeleteFileW(loop.path.c_str());
    return loop.ticks;
}

void SetUpWriter(TraceWriter &writer, bool canFd)
{
    writer.SetChannelHandle(0x51);
    writer.canFd = canFd ? 1 : 0;
    writer.SetConfiguration(ZEKO_TRACEFLAG_OVERWRITE);
    writer.sizeLimit = 100 * 1048576;
    writer.bitRateText = L"f_clock_mhz=80,nom_brp=2,nom_tseg1=63,nom_tseg2=16,nom_sjw=16";
}

void StartTrace(TraceWriter &writer)
{
    if (!writer.SetStatus(true)) {
        std::fprintf(stderr, "tracing does not start in %ls\n", writer.directory().c_str());
        std::exit(1);
    }
}

uint64_t FileSize(const std::wstring &path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
        return 0;
    return (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// The last `count` bytes of a file.
std::string FileTail(const std::wstring &path, int count)
{
    UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, 0, nullptr));
    std::string tail(static_cast<size_t>(count), '\0');
    LARGE_INTEGER back;
    back.QuadPart = -count;
    DWORD read = 0;
    if (!SetFilePointerEx(file.get(), back, nullptr, FILE_END) ||
        !ReadFile(file.get(), tail.data(), static_cast<DWORD>(count), &read, nullptr))
        return std::string();
    tail.resize(read);
    return tail;
}

struct DrainRun {
    double drainRate;  // lines a second while the backlog drained
    double wholeRate;  // records a second from the first queued to the stop
};

// The producer queues every record, far faster than the worker writes;
// then the file's growth is looked at twice, kDrainWindowMs apart, while
// the queue still holds records: each line is one WriteFile of the bare
// loop's line, all of one length. The stop returns once the worker has
// written the last one. The writer is the channel's, kept from trace to
// trace: its queue has grown to the backlog before.
constexpr DWORD kDrainWindowMs = 40;

DrainRun WorkerDrain(TraceWriter &writer, uint32_t records)
{
    StartTrace(writer);
    const std::wstring path = writer.file().path();
    uint64_t before = 0, after = 0;
    LONGLONG window = 0;
    const LONGLONG whole = Time([&] {
        for (uint32_t n = 0; n < records; ++n) {
            if (writer.canFd) {
                writer.QueueRecordFD(FdFrame(n));
            } else {
                CanMessage m;
                CanTimestamp t;
                ClassicFrame(n, m, t);
                writer.QueueRecord(1, m, t);
            }
        }
        // Asleep, this thread leaves the machine to the worker.
        window = Time([&] {
            before = FileSize(path);
            Sleep(kDrainWindowMs);
            after = FileSize(path);
        });
        writer.SetStatus(false);
    });
    const uint64_t total = FileSize(path);
    char line[512];
    const int lineBytes = BareLine(line, sizeof(line), writer.canFd, records - 1);
    const bool sameLines = FileTail(path, lineBytes) == std::string(line, static_cast<size_t>(lineBytes));
    DeleteFileW(path.c_str());
    if (!sameLines) {
        std::fprintf(stderr, "the worker's last line is not the bare loop's: %.*s", lineBytes, line);
        std::exit(1);
    }
    if (after >= total || before == 0) {
        std::fprintf(stderr, "the backlog ran dry within the window; queue more records\n");
        std::exit(1);
    }
    return {static_cast<double>((after - before) / static_cast<uint64_t>(lineBytes)) /
                (TicksToMicroseconds(window) / 1e6),
            records / (TicksToMicroseconds(whole) / 1e6)};
}

// The producer's cost per QueueRecord while a worker drains the queue: the
// median of batches of 1000 calls (the clock ticks at 100 ns).
double QueueRecordNanoseconds(const std::wstring &directory, uint32_t batches)
{
    TraceWriter writer(directory);
    SetUpWriter(writer, false);
    StartTrace(writer);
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

}  // namespace

int main(int argc, char **argv)
{
    const uint32_t records = argc > 1 ? static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 0)) : 60000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 21;
    const std::wstring directory = BenchDirectory();

    std::printf("%u records a round, medians of %d alternating rounds\n\n", records, rounds);
    std::printf("%-32s %14s %14s %7s %16s\n", "lines per second", "worker", "bare loop", "ratio",
                "first to stop");
    for (const bool canFd : {false, true}) {
        TraceWriter writer(directory);
        SetUpWriter(writer, canFd);
        std::vector<double> drain(rounds), whole(rounds), bare(rounds);
        auto bareRate = [&] { return records / (TicksToMicroseconds(BareLoop(directory, canFd, records)) / 1e6); };
        bareRate();  // warm-up, untimed
        WorkerDrain(writer, records);
        Alternate(
            rounds,
            [&](int i) {
                const DrainRun run = WorkerDrain(writer, records);
                drain[i] = run.drainRate;
                whole[i] = run.wholeRate;
            },
            [&](int i) { bare[i] = bareRate(); });
        std::vector<double> ratios(rounds);
        for (int i = 0; i < rounds; ++i)
            ratios[i] = drain[i] / bare[i];
        std::printf("%-32s %11.0f /s %11.0f /s %7.3f %13.0f /s\n",
                    canFd ? "CAN FD, 64 bytes (version 2.0)" : "classic, 8 bytes (version 1.1)", MiddleValue(drain),
                    MiddleValue(bare), MiddleValue(ratios), MiddleValue(whole));
    }

    std::printf("\n%-34s %9.1f ns (median of %u batches of 1000 calls)\n", "QueueRecord, producer",
                QueueRecordNanoseconds(directory, 500), 500u);
    RemoveDirectoryW(directory.c_str());
    return 0;
}
