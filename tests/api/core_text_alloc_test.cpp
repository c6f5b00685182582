// Trace lines and result-code texts allocate nothing: once a trace runs,
// its worker forms and writes each line in storage that it reuses, and the
// text of a result code goes from the string table into the caller's
// buffer. Counted by the program's own operator new.
#include <windows.h>

#include <cstring>

#include <gtest/gtest.h>

#include "api/ApiState.h"
#include "api/ErrorText.h"
#include "api/ExportFrame.h"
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

// The export's frame and its text, for texts with and without 8-bit
// letters, language 0 and the refusals.
TEST_F(TextAllocTest, ErrorTextAllocatesNothing)
{
    const ResultCode codes[] = {ZEKO_ERROR_OK,      ZEKO_ERROR_BUSERROR,   ZEKO_ERROR_ILLCLIENT,
                                ZEKO_ERROR_QRCVEMPTY, ZEKO_ERROR_NOT_ALLOWED, 0x14};
    const uint16_t languages[] = {0, 0x07, 0x09, 0x0A, 0x0C, 0x10, 0x19};
    HMODULE module = GetModuleHandleW(nullptr);
    char buffer[256] = {};
    CopyErrorText(module, ZEKO_ERROR_OK, 0x09, buffer);  // the resources are found once
    const int allocations = AllocationsOf([&] {
        for (ResultCode code : codes) {
            for (uint16_t language : languages) {
                RunExport(L"CAN_GetErrorText", [&] {
                    g_api.LogParametersFormat(L"CAN_GetErrorText", L"Error: 0x%08X, Language: %d, Buffer: 0x%08X",
                                              code, language, 0u);
                    return CopyErrorText(module, code, language, buffer);
                });
            }
        }
        CopyErrorText(module, ZEKO_ERROR_QRCVEMPTY, 0x0C, buffer);
    });
    EXPECT_EQ(allocations, 0);
    EXPECT_STREQ(buffer, "La queue de r\xE9" "ception est vide ");
}

}  // namespace
