// The trace writer with its worker thread, file by file: the golden traces
// written end to end, the size limit with and without segments, the
// overwrite rule, restarts, the status rule and a burst of records.
#include <windows.h>

#include <oleauto.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <cwctype>
#include <memory>

#include "SimClient.h"
#include "TraceFiles.h"
#include "Wait.h"
#include "driverclient/Utilities.h"
#include "base/WideFormat.h"
#include "logtrace/TraceFormat.h"
#include "logtrace/TraceWriter.h"
#include "tests/golden/TraceGoldenRecords.h"

namespace {


constexpr ChannelHandle kUsb1 = 0x51;
constexpr char kDriverVersion[] = "zeko_usb 4.3.1.205\nsimulated\n";

// The golden files of the source tree, through drive Z:.
std::wstring GoldenFile(const char *name)
{
    std::string path = std::string(TARNI_GOLDEN_DIR) + "/" + name;
    return std::wstring(path.begin(), path.end());
}

void Queue(TraceWriter &writer, const TraceRecord &record)
{
    CanMessage message{};
    std::memcpy(&message, &record, 14);
    CanTimestamp timestamp;
    std::memcpy(&timestamp, &record.millis, sizeof(timestamp));
    writer.QueueRecord(record.receivingNet, message, timestamp);
}

// Data frames numbered by their identifiers, 100 µs apart.
TraceRecord Numbered(uint32_t n, uint8_t length = 0)
{
    return golden::Classic(0x00, n, length, {1, 2, 3, 4, 5, 6, 7, 8}, 1, 1000000 + 100ull * n);
}

// The identifiers of a version 1.1 file numbered from 1 without a gap.
std::vector<uint32_t> RecordIdsOfV1File(const std::wstring &path)
{
    TraceFileContent file = ReadTraceFile(path);
    EXPECT_EQ(file.problem, L"") << path;
    std::vector<uint32_t> ids;
    for (const RecordLine &r : file.records) {
        EXPECT_EQ(r.number, ids.size() + 1);
        ids.push_back(r.id);
    }
    return ids;
}

class TraceWriterTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        ScriptDriverVersion();
    }

    // The next version request of the USB driver answers kDriverVersion.
    static void ScriptDriverVersion()
    {
        ZekoVersionInfoReply reply{};
        std::memcpy(reply.text, kDriverVersion, sizeof(kDriverVersion));
        sim::ScriptReply(ZEKO_USB, ZEKO_FN_VERSION_INFO, 0, &reply, sizeof(reply), sizeof(reply));
    }

    std::unique_ptr<TraceWriter> NewWriter(bool canFd, uint32_t configuration = 0)
    {
        auto writer = std::make_unique<TraceWriter>(dir_.path());
        writer->SetChannelHandle(kUsb1);
        writer->canFd = canFd ? 1 : 0;
        writer->SetConfiguration(configuration);
        return writer;
    }

    std::wstring Segment(uint32_t n) const { return dir_.File(FormatWide(L"ZEKO_USBBUS1_%u.trc", n).c_str()); }

    // The exact characters of a version 1.1 header in segment n.
    size_t HeaderV1Characters(uint32_t n) const
    {
        TraceHeaderFields fields;
        fields.path = Segment(n);
        fields.channelName = L"ZEKO_USBBUS1";
        fields.driverVersion = L"zeko_usb 4.3.1.205 - simulated";
        fields.fileVersion = GetFileVersionString(L"Tarnivella.dll");
        fields.start.oleDate = 45360.5;  // every date of these years prints as wide
        return TraceCharacters(TraceHeaderV1(fields));
    }

    TempDirectory dir_;
};

// The writer's own conversion gives the platform's OLE automation dates bit
// for bit (the platform's hangs under the loader lock).
TEST(TraceStartTime, OleDateEqualsThePlatformConversion)
{
    SYSTEMTIME st{};
    for (int year : {1900, 1999, 2024, 2038, 2100}) {
        for (int second = 0; second < 86400; second += 7) {
            st.wYear = static_cast<WORD>(year);
            st.wMonth = static_cast<WORD>(1 + second % 12);
            st.wDay = static_cast<WORD>(1 + second % 28);
            st.wHour = static_cast<WORD>(second / 3600);
            st.wMinute = static_cast<WORD>(second / 60 % 60);
            st.wSecond = static_cast<WORD>(second % 60);
            double expected = 0;
            ASSERT_TRUE(SystemTimeToVariantTime(&st, &expected));
            ASSERT_EQ(OleAutomationDate(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond),
                      expected)
                << st.wYear << "-" << st.wMonth << "-" << st.wDay << " " << second;
        }
    }
}

// --- the golden traces, written by the worker -----------------------------

// The header values that depend on the moment: the two start times, checked
// for their form and for naming the same second.
void ExpectStartTimes(const std::wstring &oleLine, const std::wstring &startLine, wchar_t dateSeparator)
{
    double ole = 0;
    ASSERT_EQ(swscanf(oleLine.c_str(), L";$STARTTIME=%lf", &ole), 1) << oleLine;
    EXPECT_EQ(FormatWide(L";$STARTTIME=%.10f", ole), oleLine);
    SYSTEMTIME st{};
    unsigned d, mo, y, h, mi, s, ms, tenth;
    const std::wstring form = FormatWide(L";   Start time: %%2u%c%%2u%c%%4u %%2u:%%2u:%%2u.%%3u.%%1u",
                                         dateSeparator, dateSeparator);
    ASSERT_EQ(swscanf(startLine.c_str(), form.c_str(), &d, &mo, &y, &h, &mi, &s, &ms, &tenth), 8) << startLine;
    st.wDay = d, st.wMonth = mo, st.wYear = y, st.wHour = h, st.wMinute = mi, st.wSecond = s;
    EXPECT_EQ(FormatWide(L";   Start time: %.2d%c%.2d%c%.4d %.2d:%.2d:%.2d.%.3d.%.1d", d, dateSeparator, mo,
                         dateSeparator, y, h, mi, s, ms, tenth),
              startLine);
    double expected = 0;
    ASSERT_TRUE(SystemTimeToVariantTime(&st, &expected));
    EXPECT_EQ(FormatWide(L"%.10f", ole), FormatWide(L"%.10f", expected));
}

struct GoldenRun {
    const char *file;
    bool canFd;
    uint32_t configuration;
    size_t startTimeLine, pathLine, fileVersionLine;  // 0-based
    wchar_t dateSeparator;
};

const GoldenRun kGoldenRuns[] = {
    {"trace_v11.trc", false, 0, 5, 3, 8, L'/'},
    {"trace_v20.trc", true, 0, 5, 4, 7, L'.'},
    {"trace_v20_length.trc", true, ZEKO_TRACEFLAG_LENGTH_COLUMN, 5, 4, 7, L'.'},
};

TEST_F(TraceWriterTest, WritesTheGoldenTracesLineForLine)
{
    for (const GoldenRun &run : kGoldenRuns) {
        SCOPED_TRACE(run.file);
        ScriptDriverVersion();
        auto writer = NewWriter(run.canFd, run.configuration | ZEKO_TRACEFLAG_OVERWRITE);
        writer->bitRateText = golden::GoldenHeader(true, false).bitRateText;
        ASSERT_TRUE(writer->SetStatus(true));
        ASSERT_EQ(writer->file().path(), Segment(1));
        if (run.canFd) {
            for (const DriverRecord &r : golden::FdRecords())
                writer->QueueRecordFD(r);
        } else {
            for (const TraceRecord &r : golden::ClassicRecords())
                Queue(*writer, r);
        }
        ASSERT_TRUE(writer->SetStatus(false));
        EXPECT_FALSE(writer->IsTracing());

        std::vector<std::wstring> expected = FileLines(GoldenFile(run.file));
        std::vector<std::wstring> actual = FileLines(Segment(1));
        ASSERT_EQ(actual.size(), expected.size());
        ExpectStartTimes(actual[1], actual[run.startTimeLine], run.dateSeparator);
        expected[1] = actual[1];
        expected[run.startTimeLine] = actual[run.startTimeLine];
        expected[run.pathLine] = L";   " + Segment(1);
        expected[run.fileVersionLine] =
            L";   Generated by Tarnivelle API, version " + GetFileVersionString(L"Tarnivella.dll");
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(actual[i], expected[i]) << "line " << i + 1;
    }
}

// A first record without a line still starts the file: the first line has
// number 1 and the offset of its own time.
TEST_F(TraceWriterTest, FirstRecordWithoutLineSetsTheStartTime)
{
    auto writer = NewWriter(true);
    ASSERT_TRUE(writer->SetStatus(true));
    writer->QueueRecordFD(golden::Driver(0x1001, 2000000, 0, 0x1, 0));
    writer->QueueRecordFD(golden::Driver(ZEKO_RECORD_DATA, 2005000, 0, 0x2, 0));
    ASSERT_TRUE(writer->SetStatus(false));
    std::vector<std::wstring> lines = FileLines(Segment(1));
    ASSERT_EQ(lines.size(), 34u);
    EXPECT_EQ(lines[33], L"      1         5.000 DT     0002 Rx 0 ");
}

// Each character is written as the byte of its value and each line ends in
// CR LF; a character without a byte form ends the write of its line, line
// feed included, so that the next line runs on.
TEST_F(TraceWriterTest, LinesAreWrittenOneBytePerCharacter)
{
    const struct {
        const wchar_t *directoryTag;
        bool whole;
    } cases[] = {
        {L"tr\u00e4ce", true},
        {L"tr\u0101ce", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.whole);
        TempDirectory dir(c.directoryTag);
        TraceWriter writer(dir.path());
        writer.SetChannelHandle(kUsb1);
        ASSERT_TRUE(writer.SetStatus(true));
        Queue(writer, Numbered(1));
        ASSERT_TRUE(writer.SetStatus(false));

        const std::wstring pathLine = L";   " + writer.file().path();
        bool complete = false;
        std::vector<std::wstring> lines = FileLines(writer.file().path(), &complete);
        EXPECT_TRUE(complete);
        ASSERT_EQ(lines.size(), kHeaderV1Lines + (c.whole ? 1 : 0));
        if (c.whole) {
            EXPECT_EQ(lines[3], pathLine);  // one byte 0xE4, not two
        } else {
            EXPECT_EQ(lines[3], pathLine.substr(0, pathLine.find(L'\u0101')) + L";");
            EXPECT_EQ(lines[4].substr(0, 15), L";   Start time:");
        }
        EXPECT_EQ(lines.back().substr(0, 7), L"     1)");
    }
}

// --- size limit -------------------------------------------------------------

struct SegmentCase {
    const char *what;
    uint32_t limit;
    uint32_t records;
    bool belowHeader;  // the first file keeps its header only, each other one line
};

const SegmentCase kSegmentCases[] = {
    {"several lines per segment", 3000, 200, false},
    {"a limit below the header", 10, 12, true},
};

// Each segment holds at most the limit and is full: the first line of the
// next would not have fitted. A new segment takes its header and first
// line whatever the limit. Each begins with its own header, number 1 and
// offset 0.0; together they hold every record in order.
TEST_F(TraceWriterTest, SegmentsEachKeepTheLimit)
{
    for (const SegmentCase &c : kSegmentCases) {
        SCOPED_TRACE(c.what);
        TempDirectory dir;
        auto writer = std::make_unique<TraceWriter>(dir.path());
        writer->SetChannelHandle(kUsb1);
        writer->SetConfiguration(ZEKO_TRACEFLAG_SEGMENTS);
        writer->sizeLimit = c.limit;
        ASSERT_TRUE(writer->SetStatus(true));
        for (uint32_t n = 0; n < c.records; ++n)
            Queue(*writer, Numbered(n, static_cast<uint8_t>(n % 9)));
        ASSERT_TRUE(writer->SetStatus(false));

        std::vector<uint32_t> all;
        std::vector<std::wstring> previous;
        for (uint32_t s = 1;; ++s) {
            std::wstring path = dir.File(FormatWide(L"ZEKO_USBBUS1_%u.trc", s).c_str());
            if (!FileExists(path))
                break;
            SCOPED_TRACE(s);
            std::vector<std::wstring> lines = FileLines(path);
            std::vector<uint32_t> ids = RecordIdsOfV1File(path);
            if (c.belowHeader) {
                EXPECT_EQ(ids.size(), s == 1 ? 0u : 1u);
            } else {
                EXPECT_LE(TraceCharacters(lines), c.limit);
            }
            if (!ids.empty()) {
                EXPECT_EQ(lines[kHeaderV1Lines].substr(0, 19), L"     1)         0.0");
            }
            if (!previous.empty() && !ids.empty()) {
                EXPECT_GE(TraceCharacters(previous) + lines[kHeaderV1Lines].size(), c.limit);
            }
            all.insert(all.end(), ids.begin(), ids.end());
            previous = lines;
        }
        ASSERT_EQ(all.size(), c.records);
        for (uint32_t n = 0; n < c.records; ++n)
            EXPECT_EQ(all[n], n);
    }
}

// Without segments the limit ends the trace: a line that reaches it is
// dropped (its number with it), a later one that still fits is written (up
// to the limit exactly), the rest is dropped, and the writer then reads as
// not tracing although nobody stopped it.
TEST_F(TraceWriterTest, WithoutSegmentsLinesThatNoLongerFitAreDropped)
{
    constexpr uint32_t kBefore = 20000;  // keeps the worker busy while the rest is queued
    uint32_t counter = 0;
    std::string line;
    FormatRecordV1(Numbered(0), 0, counter, line);
    const size_t shortLine = line.size();
    FormatRecordV1(Numbered(0, 8), 0, counter, line);
    const size_t longLine = line.size();
    ASSERT_GT(longLine, shortLine);

    auto writer = NewWriter(false);
    // Room for exactly one more short line after the first ones.
    writer->sizeLimit = static_cast<uint32_t>(HeaderV1Characters(1) + (kBefore + 1) * (shortLine + 1));
    ASSERT_TRUE(writer->SetStatus(true));
    for (uint32_t n = 0; n < kBefore; ++n)
        Queue(*writer, Numbered(n));
    Queue(*writer, Numbered(kBefore, 8));      // reaches the limit
    Queue(*writer, Numbered(kBefore + 1));     // fits exactly
    Queue(*writer, Numbered(kBefore + 2));     // no room left
    Queue(*writer, Numbered(kBefore + 3, 8));
    ASSERT_TRUE(WaitUntil([&] { return !writer->IsTracing(); }, 20000, 5))
        << "the worker did not end";

    TraceFileContent file = ReadTraceFile(Segment(1));
    ASSERT_EQ(file.problem, L"");
    const std::vector<std::wstring> &lines = file.lines;
    const std::vector<RecordLine> &records = file.records;
    ASSERT_EQ(records.size(), kBefore + 1);
    EXPECT_EQ(records[kBefore - 1].number, kBefore);
    EXPECT_EQ(records[kBefore].number, kBefore + 2);
    EXPECT_EQ(records[kBefore].id, kBefore + 1);
    EXPECT_EQ(TraceCharacters(lines), writer->sizeLimit);
    EXPECT_FALSE(FileExists(Segment(2)));
    // Not tracing: records are no longer kept.
    Queue(*writer, Numbered(kBefore + 4));
    EXPECT_TRUE(writer->SetStatus(false));
    EXPECT_EQ(FileLines(Segment(1)).size(), lines.size());
}

struct BlockedSegmentCase {
    const char *what;
    size_t blockerSize;        // of the existing segment-2 file
    bool continuesInSegment3;
};

const BlockedSegmentCase kBlockedSegmentCases[] = {
    {"a full file in the way: the next record over the limit rolls on", 5000, true},
    {"an empty file in the way: the rest is dropped and the trace ends", 0, false},
};

// A segment that cannot be opened (it exists, overwrite is off) is left as
// it is; the record that rolled over is lost.
TEST_F(TraceWriterTest, FailedOpenOfASegment)
{
    for (const BlockedSegmentCase &c : kBlockedSegmentCases) {
        SCOPED_TRACE(c.what);
        TempDirectory dir;
        const std::wstring second = dir.File(L"ZEKO_USBBUS1_2.trc");
        const std::string blocker(c.blockerSize, 'x');
        WriteFileBytes(second, blocker);

        auto writer = std::make_unique<TraceWriter>(dir.path());
        writer->SetChannelHandle(kUsb1);
        writer->SetConfiguration(ZEKO_TRACEFLAG_SEGMENTS);
        writer->sizeLimit = 1500;  // the header and a few lines
        ASSERT_TRUE(writer->SetStatus(true));
        for (uint32_t n = 0; n < 30; ++n)
            Queue(*writer, Numbered(n));
        if (!c.continuesInSegment3) {
            EXPECT_TRUE(WaitUntil([&] { return !writer->IsTracing(); }, 20000, 5))
                << "tracing did not end";
        }
        writer->StopThread();
        EXPECT_EQ(writer->file().errorNumber(), c.continuesInSegment3 ? 0 : 80);

        EXPECT_EQ(ReadFileBytes(second), blocker);
        std::vector<uint32_t> first = RecordIdsOfV1File(dir.File(L"ZEKO_USBBUS1_1.trc"));
        ASSERT_FALSE(first.empty());
        const std::wstring third = dir.File(L"ZEKO_USBBUS1_3.trc");
        ASSERT_EQ(FileExists(third), c.continuesInSegment3);
        if (c.continuesInSegment3) {
            std::vector<uint32_t> ids = RecordIdsOfV1File(third);
            ASSERT_FALSE(ids.empty());
            EXPECT_EQ(ids.front(), first.back() + 2);  // one record lost with segment 2
            EXPECT_EQ(ids.back(), 29u);
            EXPECT_FALSE(FileExists(dir.File(L"ZEKO_USBBUS1_4.trc")));
        }
    }
}

// --- starting ---------------------------------------------------------------

struct OverwriteCase {
    const char *what;
    uint32_t configuration;
    bool starts;
};

const OverwriteCase kOverwriteCases[] = {
    {"overwrite off: refused", 0, false},
    {"overwrite on: emptied", ZEKO_TRACEFLAG_OVERWRITE, true},
};

TEST_F(TraceWriterTest, ExistingFirstSegment)
{
    for (const OverwriteCase &c : kOverwriteCases) {
        SCOPED_TRACE(c.what);
        WriteFileBytes(Segment(1), "older trace\r\n");
        auto writer = NewWriter(false, c.configuration);
        EXPECT_EQ(writer->SetStatus(true), c.starts);
        EXPECT_EQ(writer->IsTracing(), c.starts);
        if (c.starts) {
            EXPECT_EQ(ReadFileBytes(Segment(1)), "");
        } else {
            EXPECT_EQ(writer->file().errorNumber(), 80);
            EXPECT_EQ(ReadFileBytes(Segment(1)), "older trace\r\n");
        }
        EXPECT_TRUE(writer->SetStatus(false));
    }
}

// A file that cannot be created keeps the trace off with the runtime's error
// number of the failed open.
TEST_F(TraceWriterTest, FileThatCannotBeCreated)
{
    {
        SCOPED_TRACE("the directory has gone");
        TempDirectory parent;
        const std::wstring gone = parent.File(L"gone");
        ASSERT_TRUE(CreateDirectoryW(gone.c_str(), nullptr));
        auto writer = std::make_unique<TraceWriter>(gone);
        writer->SetChannelHandle(kUsb1);
        ASSERT_TRUE(RemoveDirectoryW(gone.c_str()));
        EXPECT_FALSE(writer->SetStatus(true));
        EXPECT_FALSE(writer->IsTracing());
        EXPECT_EQ(writer->file().errorNumber(), ENOENT);
    }
    {
        SCOPED_TRACE("another writer holds the file");
        UniqueHandle other(CreateFileW(Segment(1).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                       CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(other);
        auto writer = NewWriter(false, ZEKO_TRACEFLAG_OVERWRITE);
        EXPECT_FALSE(writer->SetStatus(true));
        EXPECT_EQ(writer->file().errorNumber(), EACCES);
    }
}

// Tracing on twice changes nothing; off while off is fine; a trace without
// records leaves an empty file.
TEST_F(TraceWriterTest, SwitchingIsIdempotent)
{
    auto writer = NewWriter(false);
    EXPECT_TRUE(writer->SetStatus(false));
    ASSERT_TRUE(writer->SetStatus(true));
    EXPECT_TRUE(writer->SetStatus(true));
    EXPECT_TRUE(writer->IsTracing());
    EXPECT_TRUE(writer->SetStatus(false));
    EXPECT_FALSE(writer->IsTracing());
    EXPECT_TRUE(FileExists(Segment(1)));
    EXPECT_EQ(ReadFileBytes(Segment(1)), "");
}

// A new trace opens segment 1 again with a new header and numbering.
TEST_F(TraceWriterTest, RestartBeginsAtSegmentOne)
{
    auto writer = NewWriter(false, ZEKO_TRACEFLAG_SEGMENTS | ZEKO_TRACEFLAG_OVERWRITE);
    writer->sizeLimit = 1500;
    ASSERT_TRUE(writer->SetStatus(true));
    for (uint32_t n = 0; n < 60; ++n)
        Queue(*writer, Numbered(n));
    ASSERT_TRUE(writer->SetStatus(false));
    ASSERT_TRUE(FileExists(Segment(3)));

    ASSERT_TRUE(writer->SetStatus(true));
    EXPECT_EQ(writer->file().path(), Segment(1));
    Queue(*writer, Numbered(500));
    ASSERT_TRUE(writer->SetStatus(false));
    std::vector<uint32_t> ids = RecordIdsOfV1File(Segment(1));
    EXPECT_EQ(ids, std::vector<uint32_t>{500});
}

// --- the queues -------------------------------------------------------------

// A status record equal to the last one queued is dropped, also across
// restarts; the last status starts at 0. Only a classic MSGTYPE of exactly
// 0x80 and the driver records of kind 0x1101 are status records here.
TEST_F(TraceWriterTest, RepeatedStatusIsDropped)
{
    auto classicStatus = [](uint8_t msgType, uint8_t status, uint32_t id) {
        return golden::Classic(msgType, id, 4, {0, 0, 0, status}, 1, 1000000 + id);
    };
    auto fdStatus = [](uint32_t status, uint64_t time) {
        return golden::DriverPayload(ZEKO_RECORD_STATUS, time,
                                     {static_cast<uint8_t>(status), static_cast<uint8_t>(status >> 8),
                                      static_cast<uint8_t>(status >> 16), static_cast<uint8_t>(status >> 24)});
    };

    auto classic = NewWriter(false, ZEKO_TRACEFLAG_OVERWRITE);
    ASSERT_TRUE(classic->SetStatus(true));
    Queue(*classic, classicStatus(0x80, 0x00, 1));  // equals the initial 0
    Queue(*classic, classicStatus(0x80, 0x04, 2));
    Queue(*classic, classicStatus(0x80, 0x04, 3));
    Queue(*classic, classicStatus(0x82, 0x04, 4));  // not exactly 0x80: kept
    Queue(*classic, classicStatus(0x80, 0x08, 5));
    ASSERT_TRUE(classic->SetStatus(false));
    EXPECT_EQ(FileLines(Segment(1)).size(), kHeaderV1Lines + 3);
    ASSERT_TRUE(classic->SetStatus(true));
    Queue(*classic, classicStatus(0x80, 0x08, 6));  // the last one of the earlier trace
    Queue(*classic, classicStatus(0x80, 0x10, 7));
    ASSERT_TRUE(classic->SetStatus(false));
    EXPECT_EQ(FileLines(Segment(1)).size(), kHeaderV1Lines + 1);

    auto fd = NewWriter(true, ZEKO_TRACEFLAG_OVERWRITE);
    ASSERT_TRUE(fd->SetStatus(true));
    fd->QueueRecordFD(fdStatus(0, 1000));
    fd->QueueRecordFD(fdStatus(0x10000, 1001));
    fd->QueueRecordFD(fdStatus(0x10000, 1002));
    fd->QueueRecordFD(fdStatus(0x10001, 1003));
    ASSERT_TRUE(fd->SetStatus(false));
    std::vector<std::wstring> lines = FileLines(Segment(1));
    ASSERT_EQ(lines.size(), 33u + 2);
    EXPECT_EQ(lines[33].substr(40), L"00 01 00 00");
    EXPECT_EQ(lines[34].substr(40), L"00 01 00 01");
}

// Records reach only the queue of their kind of writer, and only while
// tracing.
TEST_F(TraceWriterTest, RecordsOutsideATraceAreIgnored)
{
    auto classic = NewWriter(false, ZEKO_TRACEFLAG_OVERWRITE);
    Queue(*classic, Numbered(1));  // not tracing yet
    ASSERT_TRUE(classic->SetStatus(true));
    classic->QueueRecordFD(golden::Driver(ZEKO_RECORD_DATA, 1000000, 0, 2, 0));
    Queue(*classic, Numbered(3));
    ASSERT_TRUE(classic->SetStatus(false));
    EXPECT_EQ(RecordIdsOfV1File(Segment(1)), std::vector<uint32_t>{3});
}

// The worker keeps up with any backlog and a stop writes all of it.
TEST_F(TraceWriterTest, BurstLosesNothing)
{
    constexpr uint32_t kRecords = 200000;
    auto writer = NewWriter(false);
    writer->sizeLimit = 100 * 1048576;
    ASSERT_TRUE(writer->SetStatus(true));
    for (uint32_t n = 0; n < kRecords; ++n)
        Queue(*writer, Numbered(n, 8));
    ASSERT_TRUE(writer->SetStatus(false));
    std::vector<uint32_t> ids = RecordIdsOfV1File(Segment(1));
    ASSERT_EQ(ids.size(), kRecords);
    for (uint32_t n = 0; n < kRecords; ++n)
        ASSERT_EQ(ids[n], n);
}

// At the process's end under Wine the worker may still run for a moment
// beside the thread that takes the trace over: that thread lets the line in
// hand end, the worker begins no other, and every record is written once.
// Here the worker goes on running, as it may there, in the middle of a
// backlog.
TEST_F(TraceWriterTest, ATakeOverBesideAWorkerThatStillRunsWritesEachRecordOnce)
{
    constexpr uint32_t kRecords = 20000;
    for (DWORD delay = 0; delay < 10; ++delay) {
        TempDirectory dir;
        // Left alive: the worker, parked for good, keeps pointing at it.
        TraceWriter *writer = new TraceWriter(dir.path());
        writer->SetChannelHandle(kUsb1);
        writer->sizeLimit = 100 * 1048576;
        ScriptDriverVersion();
        ASSERT_TRUE(writer->SetStatus(true));
        for (uint32_t n = 0; n < kRecords; ++n)
            Queue(*writer, Numbered(n, 8));
        Sleep(delay);
        writer->SetDetachKind(DetachKind::ProcessEnding);
        writer->StopThread();
        ASSERT_FALSE(writer->IsTracing());
        std::vector<uint32_t> ids = RecordIdsOfV1File(dir.File(L"ZEKO_USBBUS1_1.trc"));
        ASSERT_EQ(ids.size(), kRecords) << "delay " << delay;
        for (uint32_t n = 0; n < kRecords; ++n)
            ASSERT_EQ(ids[n], n) << "delay " << delay;
    }
}

// --- names and places -------------------------------------------------------

TEST_F(TraceWriterTest, FileNames)
{
    const struct {
        uint32_t configuration;
        const wchar_t *form;  // of the name after the directory
        unsigned digits;      // the date and time digits in it
    } cases[] = {
        {0, L"\\ZEKO_USBBUS1_1.trc", 0},
        {ZEKO_TRACEFLAG_DATE_IN_NAME, L"\\########_ZEKO_USBBUS1_1.trc", 8},
        {ZEKO_TRACEFLAG_TIME_IN_NAME, L"\\######_ZEKO_USBBUS1_1.trc", 6},
        {ZEKO_TRACEFLAG_DATE_IN_NAME | ZEKO_TRACEFLAG_TIME_IN_NAME, L"\\##############_ZEKO_USBBUS1_1.trc", 14},
    };
    for (const auto &c : cases) {
        auto writer = NewWriter(false, c.configuration);
        SYSTEMTIME before;
        GetLocalTime(&before);
        std::wstring name = writer->BuildFileName();
        ASSERT_EQ(name.substr(0, dir_.path().size()), dir_.path());
        std::wstring rest = name.substr(dir_.path().size());
        ASSERT_EQ(rest.size(), std::wcslen(c.form)) << rest;
        for (size_t i = 0; i < rest.size(); ++i) {
            if (c.form[i] == L'#')
                EXPECT_TRUE(std::iswdigit(rest[i])) << rest;
            else
                EXPECT_EQ(rest[i], c.form[i]) << rest;
        }
        if (c.configuration & ZEKO_TRACEFLAG_DATE_IN_NAME) {
            EXPECT_EQ(rest.substr(1, 4), FormatWide(L"%.4d", before.wYear));
        }
    }
    // The channel's name, and a trailing backslash of the directory kept.
    TraceWriter writer(dir_.path() + L"\\");
    writer.SetChannelHandle(0x801);
    EXPECT_EQ(writer.channelName(), L"ZEKO_LANBUS1");
    EXPECT_EQ(writer.BuildFileName(), dir_.path() + L"\\\\ZEKO_LANBUS1_1.trc");
    EXPECT_EQ(TraceWriter(dir_.path()).channelName(), L"ZEKO_NONEBUS");
}

TEST_F(TraceWriterTest, Location)
{
    auto writer = NewWriter(false);
    EXPECT_EQ(writer->directory(), dir_.path());
    WriteFileBytes(dir_.File(L"plain.txt"), "x");
    EXPECT_FALSE(writer->SetLocation(dir_.File(L"plain.txt")));
    EXPECT_FALSE(writer->SetLocation(dir_.File(L"missing")));
    EXPECT_EQ(writer->directory(), dir_.path());

    wchar_t current[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, current);
    EXPECT_TRUE(writer->SetLocation(L""));
    EXPECT_EQ(writer->directory(), current);
    EXPECT_EQ(TraceWriter(L"").directory(), current);
}

TEST_F(TraceWriterTest, ConfigurationKeepsItsFiveBits)
{
    auto writer = NewWriter(false, 0xFFFF);
    EXPECT_EQ(writer->Configuration(), 0x187u);
    writer->SetConfiguration(0x187);
    EXPECT_EQ(writer->Configuration(), 0x187u);
    writer->SetConfiguration(0);
    EXPECT_EQ(writer->Configuration(), 0u);
}

}  // namespace
