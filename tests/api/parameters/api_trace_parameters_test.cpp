// Tracing through the parameters 17 to 20: the trace directory, switching
// the trace on and off with the driver's echo of sent frames, the size
// limit and the configuration, the trace file that appears and the
// segments that follow it.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <map>

#include "ApiChannels.h"
#include "LogFiles.h"
#include "ParameterCalls.h"
#include "RawDriver.h"
#include "TraceFiles.h"
#include "Wait.h"

namespace {

constexpr char kFdBitrate[] =
    "f_clock=80000000,nom_brp=10,nom_tseg1=12,nom_tseg2=3,nom_sjw=1,data_brp=4,data_tseg1=7,"
    "data_tseg2=2,data_sjw=1";

SimClientState Client(uint8_t client = 1) { return sim::ClientState(ZEKO_USB, client); }

uint64_t Traced(TARNI_HANDLE handle) { return params::Get(handle, ZEKO_TRACE_STATUS).value; }

// One frame sent and its echo read, which is how sent frames reach a trace.
void SendAndReadEcho(TARNI_HANDLE handle, uint32_t id)
{
    CanMessage message = apitest::CanFrame(id, 0, {0x11, 0x22});
    ASSERT_EQ(CAN_Write(handle, &message), 0u);
    CanMessage echo{};
    CanTimestamp time{};
    CAN_Read(handle, &echo, &time);
}

class TraceParameters : public ParameterTest {
protected:
    void SetUp() override
    {
        ParameterTest::SetUp();
        sim::SetHardware(ZEKO_USB, 1, sim::FdHardware("USB adapter"));
        ASSERT_EQ(CAN_Initialize(ZEKO_USBBUS1, 0x001C, 0, 0, 0), 0u);
        ASSERT_EQ(apitest::SetText(ZEKO_USBBUS1, ZEKO_TRACE_LOCATION, dir_.Narrow()), 0u);
    }
    std::wstring TraceFile(const wchar_t *name = L"ZEKO_USBBUS1_1.trc") const
    {
        return dir_.File(name);
    }
    TempDirectory dir_;
};

TEST_F(TraceParameters, ATraceFileAppearsAndHoldsTheSentFrames)
{
    EXPECT_EQ(params::GetText(ZEKO_USBBUS1, ZEKO_TRACE_LOCATION).text, dir_.Narrow());
    EXPECT_EQ(Traced(ZEKO_USBBUS1), 0u);
    EXPECT_EQ(params::Set(ZEKO_USBBUS1, ZEKO_TRACE_STATUS, 0), 0u);  // off already

    ASSERT_EQ(params::Set(ZEKO_USBBUS1, ZEKO_TRACE_STATUS, 1), 0u);
    EXPECT_EQ(Traced(ZEKO_USBBUS1), 1u);
    EXPECT_EQ(Client().echo, 1u);
    // Empty until the first record.
    ASSERT_TRUE(FileExists(TraceFile()));
    EXPECT_EQ(ReadFileBytes(TraceFile()), "");
    EXPECT_EQ(params::Set(ZEKO_USBBUS1, ZEKO_TRACE_STATUS, 1), 0u);  // on already

    SendAndReadEcho(ZEKO_USBBUS1, 0x123);
    ASSERT_EQ(params::Set(ZEKO_USBBUS1, ZEKO_TRACE_STATUS, 0), 0u);
    EXPECT_EQ(Traced(ZEKO_USBBUS1), 0u);
    EXPECT_EQ(Client().echo, 0u);
    const std::string trace = ReadFileBytes(TraceFile());
    EXPECT_NE(trace.find(";$FILEVERSION=1.1\r\n"), std::string::npos) << trace;
    EXPECT_NE(trace.find("0123"), std::string::npos) << trace;
    EXPECT_NE(trace.find("11 22"), std::string::npos) << trace;
}

TEST_F(TraceParameters, AnExistingFileNeedsOverwrite)
{
    {
        HANDLE file = CreateFileW(TraceFile().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0,
                                  nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        WriteFile(file, "old", 3, &written, nullptr);
        CloseHandle(file);
    }
    EXPECT_EQ(params::Set(ZEKO_USBBUS1, ZEKO_TRACE_STATUS, 1), ZEKO_ERROR_NOT_ALLOWED);
    EXPECT_EQ(Traced(ZEKO_USBBUS1), 0u);
    EXPECT_EQ(ReadFileBytes(TraceFile()), "old");

    ASSERT_EQ(params::Set(ZEKO_USBBUS1, ZEKO_TRACE_CONFIGURE, ZEKO_TRACEFLAG_OVERWRITE), 0u);
    ASSERT_EQ(params::Set(ZEKO_USBBUS1, ZEKO_TRACE_STATUS, 1), 0u);
    EXPECT_EQ(ReadFileBytes(TraceFile()), "");
}

TEST_F(TraceParameters, TheDriverRefusesTheEcho)
{
    StatusReply refusal{};
    refusal.status = ZEKO_ERROR_ILLPARAMTYPE;
    sim::ScriptReply(ZEKO_USB, ZEKO_FN_SET_CLIENT_PARAM, 0, &refusal, sizeof(refusal),
                     sizeof(refusal));
    EXPECT_EQ(params::Set(ZEKO_USBBUS1, ZEKO_TRACE_STATUS, 1), ZEKO_ERROR_NOT_ALLOWED);
    EXPECT_EQ(Traced(ZEKO_USBBUS1), 0u);
    EXPECT_FALSE(FileExists(TraceFile()));
}

TEST_F(TraceParameters, EchoFramesThatTheApplicationAllowedStayOn)
{
    ASSERT_EQ(params::Set(ZEKO_USBBUS1, ZEKO_ALLOW_ECHO_FRAMES, 1), 0u);
    ASSERT_EQ(params::Set(ZEKO_USBBUS1, ZEKO_TRACE_STATUS, 1), 0u);
    ASSERT_EQ(params::Set(ZEKO_USBBUS1, ZEKO_TRACE_STATUS, 0), 0u);
    EXPECT_EQ(Client().echo, 1u);
}

TEST_F(TraceParameters, SizeAndConfigurationOnlyWhileNotTracing)
{
    struct Case {
        TARNI_PARAMETER parameter;
        uint64_t value;
        uint64_t readBack;
    };
    const Case cases[] = {
        {ZEKO_TRACE_SIZE, 0, 10},
        {ZEKO_TRACE_SIZE, 1, 1},
        {ZEKO_TRACE_SIZE, 100, 100},
        {ZEKO_TRACE_CONFIGURE, 0x187, 0x187},
        {ZEKO_TRACE_CONFIGURE, 0xFFFF, 0x187},  // only the five bits
        {ZEKO_TRACE_CONFIGURE, 0, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(params::Set(ZEKO_USBBUS1, c.parameter, c.value), 0u) << int(c.parameter);
        EXPECT_EQ(params::Get(ZEKO_USBBUS1, c.parameter).value, c.readBack) << int(c.parameter);
    }

    ASSERT_EQ(params::Set(ZEKO_USBBUS1, ZEKO_TRACE_STATUS, 1), 0u);
    EXPECT_EQ(params::Set(ZEKO_USBBUS1, ZEKO_TRACE_SIZE, 5), ZEKO_ERROR_NOT_ALLOWED);
    EXPECT_EQ(params::Set(ZEKO_USBBUS1, ZEKO_TRACE_SIZE, 101), ZEKO_ERROR_ILLPARAMVAL);
    EXPECT_EQ(params::Set(ZEKO_USBBUS1, ZEKO_TRACE_CONFIGURE, 1), ZEKO_ERROR_NOT_ALLOWED);
    EXPECT_EQ(params::Get(ZEKO_USBBUS1, ZEKO_TRACE_SIZE).value, 100u);
    EXPECT_EQ(params::Get(ZEKO_USBBUS1, ZEKO_TRACE_CONFIGURE).value, 0u);
    // The directory may change at any time.
    TempDirectory other;
    EXPECT_EQ(apitest::SetText(ZEKO_USBBUS1, ZEKO_TRACE_LOCATION, other.Narrow()), 0u);
    EXPECT_EQ(params::GetText(ZEKO_USBBUS1, ZEKO_TRACE_LOCATION).text, other.Narrow());
    ASSERT_EQ(params::Set(ZEKO_USBBUS1, ZEKO_TRACE_STATUS, 0), 0u);
}

TEST_F(TraceParameters, TheDirectoryMustExist)
{
    const std::string file = dir_.Narrow() + "\\a file";
    CloseHandle(CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
    for (const std::string &bad : {file, dir_.Narrow() + "\\missing"}) {
        EXPECT_EQ(apitest::SetText(ZEKO_USBBUS1, ZEKO_TRACE_LOCATION, bad), ZEKO_ERROR_ILLPARAMVAL)
            << bad;
        EXPECT_EQ(params::GetText(ZEKO_USBBUS1, ZEKO_TRACE_LOCATION).text, dir_.Narrow());
    }
    // The empty text is the current directory of this moment.
    char current[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, current);
    EXPECT_EQ(apitest::SetText(ZEKO_USBBUS1, ZEKO_TRACE_LOCATION, ""), 0u);
    EXPECT_EQ(params::GetText(ZEKO_USBBUS1, ZEKO_TRACE_LOCATION).text, current);
    DeleteFileA(file.c_str());
}

// Without segments the trace ends by itself at the size limit, and then
// reads as off although it was never switched off.
TEST_F(TraceParameters, ATraceThatReachedItsLimitReadsOff)
{
    sim::SetHardware(ZEKO_USB, 2, sim::FdHardware("USB FD adapter"));
    ASSERT_EQ(CAN_InitializeFD(ZEKO_USBBUS2, kFdBitrate), 0u);
    ASSERT_EQ(apitest::SetText(ZEKO_USBBUS2, ZEKO_TRACE_LOCATION, dir_.Narrow()), 0u);
    ASSERT_EQ(params::Set(ZEKO_USBBUS2, ZEKO_TRACE_SIZE, 1), 0u);
    ASSERT_EQ(params::Set(ZEKO_USBBUS2, ZEKO_TRACE_STATUS, 1), 0u);

    CanMessageFD message{};
    message.MSGTYPE = ZEKO_MSGTYPE_FD;
    message.DLC = 15;
    std::memset(message.DATA, 0x5A, sizeof(message.DATA));
    // Each line holds 64 data bytes: some 5000 lines pass the limit.
    for (int i = 0; i < 8000 && Traced(ZEKO_USBBUS2) == 1; ++i) {
        message.ID = static_cast<TARNI_DWORD>(i & 0x7FF);
        ASSERT_EQ(CAN_WriteFD(ZEKO_USBBUS2, &message), 0u) << i;
        CanMessageFD echo{};
        TARNI_UINT64 time = 0;
        CAN_ReadFD(ZEKO_USBBUS2, &echo, &time);
    }
    WaitUntil([] { return Traced(ZEKO_USBBUS2) != 1; }, 20000, 50);
    EXPECT_EQ(Traced(ZEKO_USBBUS2), 0u);

    const std::string trace = ReadFileBytes(dir_.File(L"ZEKO_USBBUS2_1.trc"));
    EXPECT_NE(trace.find(";$FILEVERSION=2.0\r\n"), std::string::npos);
    size_t lines = 0;
    for (char c : trace)
        lines += c == '\n';
    // Characters are counted with one line feed per line; the file has CR LF.
    EXPECT_LE(trace.size() - lines, 1048576u);
    EXPECT_GT(trace.size() - lines, 1048576u - 400);
    EXPECT_FALSE(FileExists(dir_.File(L"ZEKO_USBBUS2_2.trc")));
}

// Another node on the channel's net: a client of its own in the driver that
// sends frames numbered 0, 1, 2 ... by their 29-bit identifiers, many in
// one request.
class NumberedSender {
public:
    NumberedSender(const char *netName, bool canFd) : canFd_(canFd)
    {
        EXPECT_EQ(raw_.RegisterClient("numbered sender", &client_), 0u);
        EXPECT_EQ(raw_.ConnectToNet(client_, netName, &net_), 0u);
    }
    ~NumberedSender() { raw_.RemoveClient(client_); }

    void Send(uint32_t first, uint32_t count)
    {
        const uint16_t size = canFd_ ? ZEKO_RECORD_SIZE_FD : ZEKO_RECORD_SIZE_DATA;
        std::vector<uint8_t> block(size_t{count} * size);
        for (uint32_t i = 0; i < count; ++i) {
            DriverRecord r{};
            r.size = size;
            r.kind = canFd_ ? ZEKO_RECORD_FD : ZEKO_RECORD_DATA;
            r.client = client_;
            r.net = net_;
            r.flags = ZEKO_RECFLAG_EXTENDED | (canFd_ ? ZEKO_RECFLAG_BRS : 0);
            r.id = first + i;
            r.dlc = canFd_ ? 15 : 8;
            std::fill(r.data, r.data + 64, static_cast<uint8_t>(first + i));
            std::memcpy(&block[size_t{i} * size], &r, size);
        }
        uint32_t written = 0;
        ASSERT_EQ(raw_.WriteEx(block.data(), static_cast<uint32_t>(block.size()), &written), 0u);
        ASSERT_EQ(written, block.size());
    }

private:
    RawDriver raw_{ZEKO_USB};
    bool canFd_;
    uint8_t client_ = 0, net_ = 0;
};

// One record read through the exports; the result and the identifier.
std::pair<TARNI_STATUS, uint32_t> ReadOne(TARNI_HANDLE handle, bool canFd)
{
    if (canFd) {
        CanMessageFD message{};
        TARNI_UINT64 time = 0;
        const TARNI_STATUS result = CAN_ReadFD(handle, &message, &time);
        return {result, message.ID};
    }
    CanMessage message{};
    CanTimestamp time{};
    const TARNI_STATUS result = CAN_Read(handle, &message, &time);
    return {result, message.ID};
}

struct RolloverCase {
    const char *what;
    bool canFd;
    uint32_t frames;
    uint32_t configuration;
};

const RolloverCase kRolloverCases[] = {
    {"classic frames", false, 24000, ZEKO_TRACEFLAG_SEGMENTS},
    {"CAN FD frames of 64 bytes, date and time in the names", true, 15000,
     ZEKO_TRACEFLAG_SEGMENTS | ZEKO_TRACEFLAG_DATE_IN_NAME | ZEKO_TRACEFLAG_TIME_IN_NAME},
};

// The segment files of a trace by their numbers, each name checked against
// the form that the configuration gives.
std::map<uint32_t, std::wstring> SegmentFiles(const TempDirectory &dir, const std::wstring &channelName,
                                              bool dateAndTime)
{
    std::map<uint32_t, std::wstring> segments;
    for (const std::wstring &name : dir.FileNames()) {
        const size_t prefix = dateAndTime ? 15 : 0;
        const std::wstring stem = channelName + L"_";
        uint32_t number = 0;
        EXPECT_EQ(name.compare(prefix, stem.size(), stem), 0) << name;
        EXPECT_EQ(swscanf(name.c_str() + prefix + stem.size(), L"%u.trc", &number), 1) << name;
        EXPECT_EQ(name.substr(prefix + stem.size()), std::to_wstring(number) + L".trc") << name;
        for (size_t i = 0; i < prefix; ++i)
            EXPECT_TRUE(i == 14 ? name[i] == L'_' : std::iswdigit(name[i]) != 0) << name;
        segments[number] = dir.File(name);
    }
    return segments;
}

// Frames that arrive without pause while the trace rolls over from segment
// to segment: every record read is in the trace once and in order, the
// ones read while the worker switched files included. The sender stays
// less than half the driver's queue ahead of the reads, so that the driver
// itself loses nothing.
TEST_F(TraceParameters, SegmentsTogetherHoldEveryRecordRead)
{
    sim::SetHardware(ZEKO_USB, 2, sim::FdHardware("USB FD adapter"));
    ASSERT_EQ(CAN_InitializeFD(ZEKO_USBBUS2, kFdBitrate), 0u);
    for (const RolloverCase &c : kRolloverCases) {
        SCOPED_TRACE(c.what);
        const TARNI_HANDLE handle = c.canFd ? ZEKO_USBBUS2 : ZEKO_USBBUS1;
        TempDirectory dir;
        ASSERT_EQ(apitest::SetText(handle, ZEKO_TRACE_LOCATION, dir.Narrow()), 0u);
        ASSERT_EQ(params::Set(handle, ZEKO_TRACE_SIZE, 1), 0u);
        ASSERT_EQ(params::Set(handle, ZEKO_TRACE_CONFIGURE, c.configuration), 0u);
        ASSERT_EQ(params::Set(handle, ZEKO_TRACE_STATUS, 1), 0u);

        NumberedSender sender(c.canFd ? "Quillmore_USB_15" : "Quillmore_USB_16", c.canFd);
        constexpr uint32_t kBatch = 256;
        uint32_t sent = 0, read = 0;
        while (read < c.frames) {
            if (sent < c.frames && sent - read < kBatch) {
                const uint32_t count = std::min(kBatch, c.frames - sent);
                ASSERT_NO_FATAL_FAILURE(sender.Send(sent, count));
                sent += count;
            }
            const auto [result, id] = ReadOne(handle, c.canFd);
            ASSERT_EQ(result, 0u) << "read " << read;
            ASSERT_EQ(id, read);
            ++read;
        }
        ASSERT_EQ(params::Set(handle, ZEKO_TRACE_STATUS, 0), 0u);

        const std::map<uint32_t, std::wstring> segments =
            SegmentFiles(dir, c.canFd ? L"ZEKO_USBBUS2" : L"ZEKO_USBBUS1",
                         c.configuration & ZEKO_TRACEFLAG_TIME_IN_NAME);
        ASSERT_GE(segments.size(), c.canFd ? 4u : 2u);
        EXPECT_EQ(segments.rbegin()->first, segments.size()) << "numbered 1, 2 ... without a gap";
        std::vector<uint32_t> ids;
        for (const auto &[number, path] : segments) {
            SCOPED_TRACE(number);
            const TraceFileContent file = ReadTraceFile(path, c.canFd);
            ASSERT_EQ(file.problem, L"");
            EXPECT_LE(TraceCharacters(file.lines), 1048576u);
            ASSERT_FALSE(file.records.empty());
            EXPECT_EQ(file.records.front().offset, 0.0);
            for (size_t i = 0; i < file.records.size(); ++i) {
                EXPECT_EQ(file.records[i].number, i + 1);
                ids.push_back(file.records[i].id);
            }
        }
        ASSERT_EQ(ids.size(), c.frames);
        for (uint32_t n = 0; n < c.frames; ++n)
            ASSERT_EQ(ids[n], n) << "the record before it is " << (n ? ids[n - 1] : 0);
    }
}

}  // namespace
