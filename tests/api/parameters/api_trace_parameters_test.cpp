// Tracing through the parameters 17 to 20: the trace directory, switching
// the trace on and off with the driver's echo of sent frames, the size
// limit and the configuration, and the trace file that appears.
#include <windows.h>

#include <cstring>

#include "ApiChannels.h"
#include "LogFiles.h"
#include "ParameterCalls.h"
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

}  // namespace
