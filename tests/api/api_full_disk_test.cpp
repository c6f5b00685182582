// A disk that fills up under the API log and under a trace: the lines that
// do not fit are lost, but each file keeps whole lines only, in order, and
// the lines written once space has come back follow them as whole lines.
// The disk is a small file system of the test's own, which its ctest
// wrapper mounts when the tests run as root (support/with_small_disk.sh).
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ParameterCalls.h"
#include "TraceFiles.h"
#include "Wait.h"
#include "base/UniqueHandle.h"
#include "support/ApiChannels.h"
#include "support/LogFiles.h"

namespace {

constexpr char kFdBitrate[] =
    "f_clock=80000000,nom_brp=10,nom_tseg1=12,nom_tseg2=3,nom_sjw=1,data_brp=4,data_tseg1=7,"
    "data_tseg2=2,data_sjw=1";

// Room left on the disk once it is filled: two pages of the file system.
constexpr DWORD kRoom = 8192;

std::wstring SmallDisk()
{
    wchar_t path[MAX_PATH];
    const DWORD n = GetEnvironmentVariableW(L"TARNI_SMALL_DISK", path, MAX_PATH);
    return n > 0 && n < MAX_PATH ? std::wstring(path, n) : std::wstring();
}

// A file that takes all the disk's space but `room` bytes, until removed.
class Filler {
public:
    Filler(const std::wstring &path, DWORD room) : path_(path)
    {
        UniqueHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        EXPECT_TRUE(file) << "error " << GetLastError();
        const std::string block(4096, 'f');
        LARGE_INTEGER size{};
        DWORD written = 0;
        while (WriteFile(file.get(), block.data(), 4096, &written, nullptr) && written == 4096)
            size.QuadPart += written;
        size.QuadPart += written;
        EXPECT_GT(size.QuadPart, static_cast<LONGLONG>(room)) << "the disk is not small";
        size.QuadPart -= room;
        EXPECT_TRUE(SetFilePointerEx(file.get(), size, nullptr, FILE_BEGIN) && SetEndOfFile(file.get()));
    }
    ~Filler() { Remove(); }
    void Remove() { DeleteFileW(path_.c_str()); }

private:
    std::wstring path_;
};

// Waits until the file has not grown for a while: a worker that writes it
// has written what it was given.
void WaitWhileGrowing(const std::wstring &path)
{
    size_t before = static_cast<size_t>(-1);
    WaitUntil(
        [&] {
            const size_t now = ReadFileBytes(path).size();
            const bool still = now == before;
            before = now;
            return still;
        },
        10000, 200);
}

class FullDisk : public ParameterTest {
protected:
    void SetUp() override
    {
        ParameterTest::SetUp();
        disk_ = SmallDisk();
        if (disk_.empty())
            GTEST_SKIP() << "no small disk: the test mounts one when it runs as root";
    }
    std::wstring disk_;
};

struct TraceCase {
    const char *what;
    bool canFd;
    uint32_t beforeSpaceReturns;  // frames, far more than the room takes
    uint32_t after;
};

const TraceCase kTraceCases[] = {
    {"classic frames (version 1.1)", false, 400, 50},
    {"CAN FD frames of 64 bytes (version 2.0)", true, 100, 30},
};

// One frame sent and its echo read, which is what a trace records of it.
void SendAndReadEcho(bool canFd, uint32_t id)
{
    CanMessageFD fd{};
    fd.ID = id;
    fd.MSGTYPE = ZEKO_MSGTYPE_FD;
    fd.DLC = 15;
    std::memset(fd.DATA, 0x5A, sizeof(fd.DATA));
    CanMessage classic = apitest::CanFrame(id, 0, {0x11, 0x22});
    ASSERT_EQ(canFd ? CAN_WriteFD(ZEKO_USBBUS1, &fd) : CAN_Write(ZEKO_USBBUS1, &classic), 0u);
    // The echo may come a moment later.
    for (int tries = 0; tries < 1000; ++tries) {
        TARNI_UINT64 micros = 0;
        CanTimestamp time{};
        fd = CanMessageFD{};
        classic = CanMessage{};
        const TARNI_STATUS result =
            canFd ? CAN_ReadFD(ZEKO_USBBUS1, &fd, &micros) : CAN_Read(ZEKO_USBBUS1, &classic, &time);
        if (result == ZEKO_ERROR_QRCVEMPTY) {
            Sleep(1);
            continue;
        }
        ASSERT_EQ(result, 0u);
        ASSERT_EQ(canFd ? fd.ID : classic.ID, id);
        return;
    }
    FAIL() << "no echo of frame " << id;
}

TEST_F(FullDisk, TraceKeepsWholeLines)
{
    sim::SetHardware(ZEKO_USB, 1, sim::FdHardware("USB adapter"));
    for (const TraceCase &c : kTraceCases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(c.canFd ? CAN_InitializeFD(ZEKO_USBBUS1, kFdBitrate)
                          : CAN_Initialize(ZEKO_USBBUS1, 0x001C, 0, 0, 0),
                  0u);
        // The reads then hand the echoes on as well: each frame is seen traced.
        ASSERT_EQ(params::Set(ZEKO_USBBUS1, ZEKO_ALLOW_ECHO_FRAMES, 1), 0u);
        ASSERT_EQ(apitest::SetText(ZEKO_USBBUS1, ZEKO_TRACE_LOCATION, Utf8(disk_)), 0u);
        ASSERT_EQ(params::Set(ZEKO_USBBUS1, ZEKO_TRACE_CONFIGURE, ZEKO_TRACEFLAG_OVERWRITE), 0u);
        ASSERT_EQ(params::Set(ZEKO_USBBUS1, ZEKO_TRACE_STATUS, 1), 0u);
        const std::wstring path = disk_ + L"\\ZEKO_USBBUS1_1.trc";
        {
            Filler filler(disk_ + L"\\filler", kRoom);
            const uint32_t total = c.beforeSpaceReturns + c.after;
            for (uint32_t id = 0; id < c.beforeSpaceReturns; ++id)
                ASSERT_NO_FATAL_FAILURE(SendAndReadEcho(c.canFd, id));
            WaitWhileGrowing(path);
            filler.Remove();
            for (uint32_t id = c.beforeSpaceReturns; id < total; ++id)
                ASSERT_NO_FATAL_FAILURE(SendAndReadEcho(c.canFd, id));
            ASSERT_EQ(params::Set(ZEKO_USBBUS1, ZEKO_TRACE_STATUS, 0), 0u);

            const TraceFileContent file = ReadTraceFile(path, c.canFd);
            ASSERT_EQ(file.problem, L"");
            ASSERT_FALSE(file.records.empty());
            const size_t header = c.canFd ? kHeaderV2Lines : kHeaderV1Lines;
            // The frames are all of one form: so are their lines.
            for (size_t i = header; i < file.lines.size(); ++i)
                EXPECT_EQ(file.lines[i].size(), file.lines[header].size()) << file.lines[i];
            for (size_t i = 1; i < file.records.size(); ++i)
                EXPECT_GT(file.records[i].id, file.records[i - 1].id);
            EXPECT_LT(file.records.size(), total) << "the disk never was full";
            EXPECT_EQ(file.records.back().id, total - 1) << "nothing written once space came back";
        }
        DeleteFileW(path.c_str());
        ASSERT_EQ(CAN_Uninitialize(ZEKO_USBBUS1), 0u);
    }
}

// The API log: USER lines of one length, numbered, between its banners.
TEST_F(FullDisk, LogKeepsWholeLines)
{
    logtest::LogSettingsKey key;
    constexpr int kBefore = 400, kAfter = 50;
    ASSERT_EQ(apitest::SetText(ZEKO_NONEBUS, ZEKO_LOG_LOCATION, Utf8(disk_)), 0u);
    const std::wstring path = disk_ + L"\\Tarnivella.log";
    auto text = [](int n) {
        char line[64];
        std::snprintf(line, sizeof(line), "line %04d %s", n, std::string(40, 'x').c_str());
        return std::string(line);
    };
    {
        Filler filler(disk_ + L"\\filler", kRoom);
        for (int n = 0; n < kBefore; ++n)
            ASSERT_EQ(apitest::SetText(ZEKO_NONEBUS, ZEKO_LOG_TEXT, text(n)), 0u);
        filler.Remove();
        for (int n = kBefore; n < kBefore + kAfter; ++n)
            ASSERT_EQ(apitest::SetText(ZEKO_NONEBUS, ZEKO_LOG_TEXT, text(n)), 0u);
    }
    ASSERT_EQ(params::Set(ZEKO_NONEBUS, ZEKO_LOG_STATUS, 0), 0u);

    const std::string bytes = logtest::MaskTimes(ReadFileBytes(path));
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
    char thread[16];
    std::snprintf(thread, sizeof(thread), "%04lu", static_cast<unsigned long>(GetCurrentThreadId()));
    const std::string prefix = std::string("<time> - [") + thread + "]  USER  '";
    std::vector<int> numbers;
    size_t at = 0;
    while (at < bytes.size()) {
        size_t end = bytes.find("\r\n", at);
        if (end == std::string::npos)
            end = bytes.size();
        const std::string line = bytes.substr(at, end - at);
        at = end + 2;
        if (line.empty() || line.compare(0, 26, std::string(26, ' ')) == 0)
            continue;  // the banners
        int n = -1;
        ASSERT_EQ(line.compare(0, prefix.size(), prefix), 0) << line;
        ASSERT_EQ(std::sscanf(line.c_str() + prefix.size(), "line %d", &n), 1) << line;
        ASSERT_EQ(line, prefix + text(n) + "'");
        numbers.push_back(n);
    }
    ASSERT_FALSE(numbers.empty());
    for (size_t i = 1; i < numbers.size(); ++i)
        EXPECT_GT(numbers[i], numbers[i - 1]);
    EXPECT_LT(numbers.size(), static_cast<size_t>(kBefore + kAfter)) << "the disk never was full";
    EXPECT_EQ(numbers.back(), kBefore + kAfter - 1) << "nothing written once space came back";
    DeleteFileW(path.c_str());
}

}  // namespace
