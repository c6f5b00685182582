// The Windows-side utilities: narrow conversion, module versions, paths,
// decimal texts, the drivers' versions (through scripted driver replies)
// and the probe of the LAN service's pipe (against pipe servers of the test).
#include <windows.h>

#include <climits>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "SimClient.h"
#include "TempDirectory.h"
#include "driverclient/Utilities.h"
#include "base/WideFormat.h"
#include "driverclient/DeviceAccess.h"
#include "base/UniqueHandle.h"

namespace {

// ---- WideToNarrow ----

struct NarrowCase {
    const wchar_t *text;
    int size;
    bool converted;
    const char *narrow;  // the buffer's text afterwards
};

const NarrowCase kNarrowCases[] = {
    {L"abc", 4, true, "abc"},
    {L"abc", 100, true, "abc"},
    {L"", 1, true, ""},
    {L"Z\x00E4hler", 7, true, "Z\xE4hler"},  // the "C" locale: below 256 is one byte
    {L"a\x0101z", 8, false, ""},             // no one-byte form
    {L"abcdef", 4, false, "abc"},            // too long: cut and terminated
};

TEST(WideToNarrow, Converts)
{
    for (const NarrowCase &c : kNarrowCases) {
        char buffer[128];
        std::memset(buffer, 'X', sizeof(buffer));
        EXPECT_EQ(WideToNarrow(c.text, buffer, c.size), c.converted) << c.narrow;
        EXPECT_STREQ(buffer, c.narrow);
        EXPECT_EQ(buffer[c.size], 'X') << "wrote past the size for " << c.narrow;
    }
}

TEST(WideToNarrow, RefusesBadArgumentsWithoutWriting)
{
    char buffer[8];
    std::memset(buffer, 'X', sizeof(buffer));
    EXPECT_FALSE(WideToNarrow(L"abc", buffer, 0));
    EXPECT_FALSE(WideToNarrow(L"abc", buffer, -1));
    EXPECT_FALSE(WideToNarrow(L"abc", buffer, INT_MIN));
    EXPECT_FALSE(WideToNarrow(nullptr, buffer, 8));
    EXPECT_FALSE(WideToNarrow(L"abc", nullptr, 8));
    for (char c : buffer)
        EXPECT_EQ(c, 'X');
}

// ---- GetFileVersionString, PathExists, IntToText ----

TEST(GetFileVersionString, OfTheLibrary)
{
    const std::wstring dll = ExecutableDirectory() + L"\\Tarnivella.dll";
    const std::wstring version = GetFileVersionString(dll);
    ASSERT_FALSE(version.empty());

    // The text agrees with the resource's binary version.
    DWORD ignored = 0;
    std::string info(GetFileVersionInfoSizeW(dll.c_str(), &ignored), '\0');
    ASSERT_TRUE(GetFileVersionInfoW(dll.c_str(), 0, static_cast<DWORD>(info.size()), info.data()));
    VS_FIXEDFILEINFO *fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void **>(&fixed), &length));
    EXPECT_EQ(version, FormatWide(L"%u.%u.%u.%u", HIWORD(fixed->dwFileVersionMS),
                                  LOWORD(fixed->dwFileVersionMS), HIWORD(fixed->dwFileVersionLS),
                                  LOWORD(fixed->dwFileVersionLS)));

    // Once loaded, the bare name finds it from any current directory.
    HMODULE module = LoadLibraryW(dll.c_str());
    ASSERT_NE(module, nullptr);
    wchar_t previous[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, previous);
    ASSERT_TRUE(SetCurrentDirectoryW(L"C:\\"));
    EXPECT_EQ(GetFileVersionString(L"Tarnivella.dll"), version);
    SetCurrentDirectoryW(previous);
    FreeLibrary(module);
}

TEST(GetFileVersionString, EmptyWithoutAVersion)
{
    const std::wstring dir = ExecutableDirectory();
    EXPECT_EQ(GetFileVersionString(dir + L"\\portable_tests.exe"), L"");  // no version resource
    EXPECT_EQ(GetFileVersionString(dir + L"\\no such module.dll"), L"");
    EXPECT_EQ(GetFileVersionString(L""), L"");
}

TEST(PathExists, FilesAndDirectories)
{
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::wstring dir = ExecutableDirectory();
    EXPECT_TRUE(PathExists(self));
    EXPECT_TRUE(PathExists(dir));
    EXPECT_TRUE(PathExists(L"C:\\"));
    EXPECT_FALSE(PathExists(dir + L"\\no such file.txt"));
    EXPECT_FALSE(PathExists(dir + L"\\no such dir\\file.txt"));
    EXPECT_FALSE(PathExists(L""));
}

TEST(IntToText, Decimal)
{
    const struct {
        int32_t value;
        const wchar_t *text;
    } cases[] = {
        {0, L"0"}, {1978, L"1978"}, {-1, L"-1"}, {INT32_MAX, L"2147483647"},
        {INT32_MIN, L"-2147483648"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IntToText(c.value), c.text);
}

// ---- Driver versions ----

constexpr DeviceType kUsb = ZEKO_USB;

class DriverVersionTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        // Open the device first so that its handshake is behind us.
        ASSERT_EQ(ZEKO_OpenDevice(kUsb), 0u);
        sim::ClearStats();
    }

    static void ScriptVersion(const char *text, uint32_t status = 0)
    {
        ZekoVersionInfoReply reply{};
        reply.status = status;
        std::strncpy(reply.text, text, sizeof(reply.text) - 1);
        sim::ScriptReply(kUsb, ZEKO_FN_VERSION_INFO, 0, &reply, sizeof(reply), sizeof(reply));
    }

    // One GetDriverParam reply: a value, or a failed request (value absent).
    static void ScriptParam(int64_t value)
    {
        if (value < 0) {
            sim::ScriptReply(kUsb, ZEKO_FN_GET_DRIVER_PARAM, static_cast<int32_t>(0xC000000D),
                             nullptr, 0, 0);
            return;
        }
        ParamReply reply{};
        reply.value = static_cast<uint32_t>(value);
        sim::ScriptReply(kUsb, ZEKO_FN_GET_DRIVER_PARAM, 0, &reply, sizeof(reply), sizeof(reply));
    }
};

struct VersionCase {
    const char *driverText;
    const wchar_t *info;
    const wchar_t *line;
};

const VersionCase kVersionCases[] = {
    {"Zeko USB 4.3.1\nBuild 77\nmore", L"Zeko USB 4.3.1\nBuild 77\nmore", L"Zeko USB 4.3.1 - Build 77"},
    {"\n\nfirst\n\n\nsecond\n", L"\n\nfirst\n\n\nsecond\n", L"first - second"},
    {"one line", L"one line", L"one line - "},
    {"one line\n", L"one line\n", L"one line - "},
    {"\n\n", L"\n\n", L" - NOT AVAILABLE - "},
    {"", L"", L" - NOT AVAILABLE - "},
    {"Z\xE4hler 1.0", L"Z\x00E4hler 1.0", L"Z\x00E4hler 1.0 - "},  // the ANSI code page (1252)
};

TEST_F(DriverVersionTest, TextsOfTheDriversVersion)
{
    for (const VersionCase &c : kVersionCases) {
        ScriptVersion(c.driverText);
        EXPECT_EQ(GetDriverVersionInfo(kUsb), c.info) << c.driverText;
        ScriptVersion(c.driverText);
        EXPECT_EQ(GetDriverVersionText(kUsb), c.line) << c.driverText;
    }
    EXPECT_EQ(sim::RequestCount(kUsb, ZEKO_FN_VERSION_INFO), 2 * std::size(kVersionCases));
}

TEST_F(DriverVersionTest, NoVersionWhenTheDriverRefuses)
{
    ScriptVersion("4.3", ZEKO_ERROR_ILLPARAMVAL);  // a status other than 0
    EXPECT_EQ(GetDriverVersionInfo(kUsb), L"");
    ScriptVersion("4.3", ZEKO_ERROR_ILLPARAMVAL);
    EXPECT_EQ(GetDriverVersionText(kUsb), L" - NOT AVAILABLE - ");
    sim::ScriptReply(kUsb, ZEKO_FN_VERSION_INFO, static_cast<int32_t>(0xC000000D), nullptr, 0, 0);
    EXPECT_EQ(GetDriverVersionInfo(kUsb), L"");
}

TEST_F(DriverVersionTest, MissingDriver)
{
    // Device types that no driver serves.
    for (DeviceType missing : {DeviceType{0}, DeviceType{77}}) {
        EXPECT_EQ(GetDriverVersionInfo(missing), L"") << missing;
        EXPECT_EQ(GetDriverVersionText(missing), L" - NOT AVAILABLE - ") << missing;
        EXPECT_TRUE(IsDriverVersion43OrLater(missing)) << missing;
    }
}

TEST_F(DriverVersionTest, Version43OrLater)
{
    const struct {
        int64_t major, minor;  // -1: the read fails
        bool later;
    } cases[] = {
        {4, 2, false}, {3, 9, false}, {4, 3, true},   {5, 0, true},  {4, 99, true},
        {0, 0, false}, {3, -1, false}, {4, -1, true}, {-1, 0, true}, {-1, -1, true},
        {0xFFFFFFFF, 0, true}, {0x80000000, 0, true},  // compared without sign
    };
    for (const auto &c : cases) {
        ScriptParam(c.major);
        ScriptParam(c.minor);
        EXPECT_EQ(IsDriverVersion43OrLater(kUsb), c.later) << c.major << "." << c.minor;
    }
    // Parameter 122 first, then 123, each as a 4-byte read.
    sim::ClearStats();
    ScriptParam(4);
    ScriptParam(3);
    IsDriverVersion43OrLater(kUsb);
    const SimCapturedRequest last = sim::LastRequest(kUsb, ZEKO_FN_GET_DRIVER_PARAM);
    EXPECT_EQ(last.count, 2u);
    ZekoDriverParamQuery query;
    std::memcpy(&query, last.data, sizeof(query));
    EXPECT_EQ(query.param, 123u);
    EXPECT_EQ(query.word, 0u);
}

// ---- GetLanServiceStatus ----

const wchar_t kLanPipe[] = L"\\\\.\\pipe\\HX_LQSV_1978";

UniqueHandle PipeServer(DWORD type, DWORD instances = 1)
{
    return UniqueHandle(CreateNamedPipeW(kLanPipe, PIPE_ACCESS_DUPLEX, type | PIPE_WAIT, instances,
                                         512, 512, 0, nullptr));
}

uint32_t Probe()
{
    uint32_t result = 0xDEADBEEF;
    uint32_t status = GetLanServiceStatus(&result);
    EXPECT_EQ(result, 0u);
    return status;
}

TEST(GetLanServiceStatus, NoServer)
{
    EXPECT_EQ(Probe(), 1u);
    EXPECT_EQ(GetLanServiceStatus(nullptr), 1u);
}

TEST(GetLanServiceStatus, MessageServerRuns)
{
    UniqueHandle server = PipeServer(PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE, 2);
    ASSERT_TRUE(server) << GetLastError();
    EXPECT_EQ(Probe(), 4u);
}

TEST(GetLanServiceStatus, EveryInstanceBusy)
{
    UniqueHandle server = PipeServer(PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE);
    ASSERT_TRUE(server) << GetLastError();
    UniqueHandle other(CreateFileW(kLanPipe, GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                   OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(other) << GetLastError();
    // Busy indeed: a further client is refused with error 231.
    UniqueHandle refused(CreateFileW(kLanPipe, GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                     OPEN_EXISTING, 0, nullptr));
    ASSERT_FALSE(refused);
    ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PIPE_BUSY));
    EXPECT_EQ(Probe(), 4u);
}

TEST(GetLanServiceStatus, ByteServerRefusesMessageMode)
{
    UniqueHandle server = PipeServer(PIPE_TYPE_BYTE | PIPE_READMODE_BYTE, 2);
    ASSERT_TRUE(server) << GetLastError();
    EXPECT_EQ(Probe(), 1u);
}

TEST(GetLanServiceStatus, ClosesItsHandleAtOnce)
{
    UniqueHandle server = PipeServer(PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE);
    ASSERT_TRUE(server) << GetLastError();
    ASSERT_EQ(Probe(), 4u);
    // The one instance saw its client come and go.
    EXPECT_FALSE(ConnectNamedPipe(server.get(), nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_DATA));
}

}  // namespace
