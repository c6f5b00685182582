// Trace lines allocate nothing: once a trace runs, its worker forms and
// writes each line in storage that it reuses. Counted by the program's own
// operator new.
#include <windows.h>

#include <cstring>

#include <gtest/gtest.h>

#include "api/ApiState.h"
#include "logtrace/TraceWriter.h"
#include "support/CountedAllocations.h"
#include "support/SimClient.h"
#include "support/TraceFiles.h"
#include "support/Wait.h"
#include "tests/golden/TraceGoldenRecords.h"

namespace {

// Every kind of line of both versions, a second later on each pass.
void QueueGoldenPass(TraceWriter &writer, uint64_t shift)
{
    if (writer.canFd) {
        for (DriverRecord r : golden::FdRecords()) {
            r.time += shift;
            writer.QueueRecordFD(r);
        }
        return;
    }
    for (TraceRecord r : golden::ClassicRecords()) {
        const uint64_t millis = (TraceRecordTime(r) + shift) / 1000;
        r.millis = static_cast<uint32_t>(millis);
        r.millisOverflow = static_cast<uint16_t>(millis >> 32);
        CanMessage message{};
        std::memcpy(&message, &r, 14);
        CanTimestamp timestamp;
        std::memcpy(&timestamp, &r.millis, sizeof(timestamp));
        writer.QueueRecord(r.receivingNet, message, timestamp);
    }
}

class TextAllocTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        static const bool attached = InitApiState();
        ASSERT_TRUE(attached);
    }
    TempDirectory dir_;
};

// The header of a file is made once; after it, no record costs the worker
// an allocation, whatever its kind.
TEST_F(TextAllocTest, TraceWorkerAllocatesNothingPerLine)
{
    constexpr int kPasses = 50;
    for (const bool canFd : {false, true}) {
        SCOPED_TRACE(canFd ? "version 2.0" : "version 1.1");
        TraceWriter writer(dir_.path());
        writer.SetChannelHandle(0x51);
        writer.canFd = canFd ? 1 : 0;
        writer.SetConfiguration(ZEKO_TRACEFLAG_OVERWRITE | ZEKO_TRACEFLAG_LENGTH_COLUMN);
        ASSERT_TRUE(writer.SetStatus(true));
        const std::wstring path = writer.file().path();
        QueueGoldenPass(writer, 0);
        const size_t headerLines = canFd ? kHeaderV2Lines : kHeaderV1Lines;
        ASSERT_TRUE(WaitUntil([&] { return FileLines(path).size() > headerLines; }, 20000));

        const int allocations = AllocationsOfOtherThreads([&] {
            for (int pass = 1; pass <= kPasses; ++pass)
                QueueGoldenPass(writer, pass * 1000000ull);
            EXPECT_TRUE(writer.SetStatus(false));  // once every line is written
        });
        EXPECT_EQ(allocations, 0);
        EXPECT_GT(FileLines(path).size(), headerLines + kPasses * 10);
    }
}

}  // namespace
