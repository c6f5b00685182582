// CAN_GetValue and CAN_SetValue through the exports: the frame, the read
// scopes for channels that this process has not initialised, the copy
// rules, the value reading and the parameter texts of the log.
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Tarnivella.h"
#include "support/BadMemory.h"
#include "support/LogFiles.h"

namespace {

using logtest::Hex8;

constexpr unsigned char kFill = 0xA5;

// A caller buffer that shows every byte the call wrote.
struct Buffer {
    unsigned char bytes[64];
    Buffer() { std::memset(bytes, kFill, sizeof(bytes)); }
    bool untouched() const
    {
        for (unsigned char b : bytes)
            if (b != kFill)
                return false;
        return true;
    }
    std::vector<unsigned char> first(size_t n) const { return {bytes, bytes + n}; }
};

std::vector<unsigned char> Text(const std::string &text) { return {text.begin(), text.end()}; }

TEST(GetValue, ApiVersionByTheCopyRulesForTexts)
{
    const std::string version = logtest::LibraryVersion();
    ASSERT_FALSE(version.empty());
    const TARNI_DWORD length = static_cast<TARNI_DWORD>(version.size());
    struct Case {
        TARNI_DWORD bufferLength;
        TARNI_STATUS result;
        std::vector<unsigned char> expected;  // empty: untouched
    };
    std::vector<unsigned char> terminated = Text(version);
    terminated.push_back(0);
    std::vector<unsigned char> zeroed = Text(version);
    zeroed.resize(20, 0);
    const Case cases[] = {
        {length - 1, ZEKO_ERROR_ILLPARAMVAL, {}},
        {length, 0, Text(version)},  // as long as the buffer: no terminator
        {length + 1, 0, terminated},
        {20, 0, zeroed},
        {0, ZEKO_ERROR_ILLPARAMVAL, {}},
        {0x80000000u, ZEKO_ERROR_ILLPARAMVAL, {}},  // too small for any text
        {0xFFFFFFFFu, ZEKO_ERROR_ILLPARAMVAL, {}},
    };
    // Any handle that passes the frame's check names the library.
    for (TARNI_HANDLE handle : {ZEKO_NONEBUS, ZEKO_USBBUS1, ZEKO_LANBUS16, ZEKO_ISABUS8}) {
        for (const Case &c : cases) {
            Buffer buffer;
            EXPECT_EQ(CAN_GetValue(handle, ZEKO_API_VERSION, buffer.bytes, c.bufferLength),
                      c.result)
                << std::hex << handle << " " << c.bufferLength;
            if (c.expected.empty()) {
                EXPECT_TRUE(buffer.untouched()) << c.bufferLength;
                continue;
            }
            EXPECT_EQ(buffer.first(c.expected.size()), c.expected) << c.bufferLength;
            EXPECT_EQ(buffer.bytes[c.expected.size()], kFill) << c.bufferLength;
        }
    }
}

TEST(GetValue, NumbersTakeTheWidthOfTheirValue)
{
    TARNI_DWORD flags = 0x1F;
    ASSERT_EQ(CAN_SetValue(0, ZEKO_LOG_CONFIGURE, &flags, sizeof(flags)), 0u);
    struct Case {
        TARNI_DWORD bufferLength;
        TARNI_STATUS result;
        std::vector<unsigned char> expected;  // empty: untouched
    };
    const Case cases[] = {
        {0, ZEKO_ERROR_ILLPARAMVAL, {}},
        {1, 0, {0x1F}},
        {2, 0, {0x1F, 0}},
        {12, 0, {0x1F, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},  // zeroed over its whole length
    };
    for (const Case &c : cases) {
        Buffer buffer;
        EXPECT_EQ(CAN_GetValue(0, ZEKO_LOG_CONFIGURE, buffer.bytes, c.bufferLength), c.result);
        if (c.expected.empty()) {
            EXPECT_TRUE(buffer.untouched());
            continue;
        }
        EXPECT_EQ(buffer.first(c.expected.size()), c.expected) << c.bufferLength;
        EXPECT_EQ(buffer.bytes[c.expected.size()], kFill) << c.bufferLength;
    }
    flags = 0;
    ASSERT_EQ(CAN_SetValue(0, ZEKO_LOG_CONFIGURE, &flags, sizeof(flags)), 0u);
}

TARNI_DWORD LanServiceStatus()
{
    Buffer buffer;
    EXPECT_EQ(CAN_GetValue(0, ZEKO_LAN_SERVICE_STATUS, buffer.bytes, 1), 0u);
    EXPECT_EQ(buffer.bytes[1], kFill);
    return buffer.bytes[0];
}

// The service's pipe is only probed: open or busy means running.
TEST(GetValue, LanServiceStatusProbesThePipe)
{
    EXPECT_EQ(LanServiceStatus(), ZEKO_SERVICE_STATUS_STOPPED);

    const wchar_t name[] = L"\\\\.\\pipe\\HX_LQSV_1978";
    auto serve = [&name]() {
        return CreateNamedPipeW(name, PIPE_ACCESS_DUPLEX,
                                PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT, 1, 512, 512,
                                0, nullptr);
    };
    HANDLE server = serve();
    ASSERT_NE(server, INVALID_HANDLE_VALUE);
    EXPECT_EQ(LanServiceStatus(), ZEKO_SERVICE_STATUS_RUNNING);
    CloseHandle(server);

    // Its only instance taken: busy, still running.
    server = serve();
    ASSERT_NE(server, INVALID_HANDLE_VALUE);
    HANDLE client = CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0,
                                nullptr);
    ASSERT_NE(client, INVALID_HANDLE_VALUE);
    EXPECT_EQ(LanServiceStatus(), ZEKO_SERVICE_STATUS_RUNNING);
    CloseHandle(client);
    CloseHandle(server);
    EXPECT_EQ(LanServiceStatus(), ZEKO_SERVICE_STATUS_STOPPED);

    Buffer buffer;
    EXPECT_EQ(CAN_GetValue(ZEKO_USBBUS1, ZEKO_LAN_SERVICE_STATUS, buffer.bytes, 4),
              ZEKO_ERROR_ILLCLIENT);
    EXPECT_TRUE(buffer.untouched());
}

// What the scopes answer for channels that no process has initialised.
struct ScopeCase {
    const char *scope;
    std::vector<TARNI_PARAMETER> parameters;
    TARNI_HANDLE handle;
    TARNI_STATUS result;
    int value;  // -1: the buffer stays untouched
};

const ScopeCase kScopeCases[] = {
    {"own", {3, 4, 7, 17, 18, 19, 20, 26, 27, 30, 31, 32, 33, 34, 35, 36, 37, 40, 41, 44, 129, 130},
     ZEKO_USBBUS1, ZEKO_ERROR_NOT_INITIALIZED, -1},
    {"own", {3, 4, 7, 17, 18, 19, 20, 26, 27, 30, 31, 32, 33, 34, 35, 36, 37, 40, 41, 44, 129, 130},
     ZEKO_NONEBUS, ZEKO_ERROR_ILLCLIENT, -1},
    {"own, else listen-only preset", {ZEKO_LISTEN_ONLY}, ZEKO_PCIBUS16, 0, 0},
    {"own, else receive-status preset", {ZEKO_RECEIVE_STATUS}, ZEKO_LANBUS1, 0, 1},
    {"own, else bit-rate-adapting preset", {ZEKO_BITRATE_ADAPTING}, ZEKO_DNGBUS1, 0, 0},
    {"own, else preset", {8, 15, 23}, ZEKO_NONEBUS, ZEKO_ERROR_ILLCLIENT, -1},
    {"own, else probe for PCI, USB, LAN", {ZEKO_DEVICE_ID}, ZEKO_ISABUS1,
     ZEKO_ERROR_ILLPARAMTYPE, -1},
    {"own, else probe for USB, PC card", {ZEKO_5VOLTS_POWER}, ZEKO_PCIBUS1,
     ZEKO_ERROR_ILLPARAMTYPE, -1},
    {"own, else probe but ISA and dongle", {14, 16}, ZEKO_ISABUS2, ZEKO_ERROR_NOT_ALLOWED, -1},
    {"own, else probe but ISA and dongle", {14, 16}, ZEKO_DNGBUS1, ZEKO_ERROR_NOT_ALLOWED, -1},
    {"own, else probe for LAN", {ZEKO_IP_ADDRESS}, ZEKO_USBBUS9, ZEKO_ERROR_ILLPARAMTYPE, -1},
    {"own, else probe", {1, 2, 14, 16, 28, 45}, ZEKO_NONEBUS, ZEKO_ERROR_ILLCLIENT, -1},
    {"own, else temporary or features", {22, 24, 25}, ZEKO_NONEBUS, ZEKO_ERROR_ILLCLIENT, -1},
    {"any channel", {6, 13}, ZEKO_NONEBUS, ZEKO_ERROR_ILLCLIENT, -1},
    {"USB identification", {ZEKO_CHANNEL_IDENTIFYING}, ZEKO_PCIBUS1, ZEKO_ERROR_ILLPARAMTYPE, -1},
    {"USB identification", {ZEKO_CHANNEL_IDENTIFYING}, ZEKO_NONEBUS, ZEKO_ERROR_ILLCLIENT, -1},
    {"library", {9, 10, 11, 29, 42, 43}, ZEKO_USBBUS1, ZEKO_ERROR_ILLCLIENT, -1},
    {"not read", {0, 12, 38, 39, 46, 100, 128, 131, 200, 255}, ZEKO_NONEBUS,
     ZEKO_ERROR_ILLPARAMTYPE, -1},
    {"not read", {0, 12, 38, 39, 46, 100, 128, 131, 200, 255}, ZEKO_USBBUS1,
     ZEKO_ERROR_ILLPARAMTYPE, -1},
};

TEST(GetValue, ScopesForChannelsThatNoProcessInitialised)
{
    for (const ScopeCase &c : kScopeCases) {
        for (TARNI_PARAMETER p : c.parameters) {
            Buffer buffer;
            EXPECT_EQ(CAN_GetValue(c.handle, p, buffer.bytes, 8), c.result)
                << c.scope << ": " << int(p) << " on " << std::hex << c.handle;
            if (c.value < 0) {
                EXPECT_TRUE(buffer.untouched()) << c.scope << ": " << int(p);
            } else {
                std::vector<unsigned char> expected(8, 0);
                expected[0] = static_cast<unsigned char>(c.value);
                EXPECT_EQ(buffer.first(8), expected) << c.scope << ": " << int(p);
            }
        }
    }
}

// A handle that fails the frame's check answers 0x1C00 for every number,
// the library's own included, on both sides.
TEST(GetValue, InvalidHandleForEveryNumber)
{
    const TARNI_HANDLE invalid[] = {0x71, 0x500, 0x29, 0x811, 0x109, 0x900};
    for (TARNI_HANDLE handle : invalid) {
        for (int p = 0; p < 256; ++p) {
            Buffer buffer;
            ASSERT_EQ(CAN_GetValue(handle, static_cast<TARNI_PARAMETER>(p), buffer.bytes, 8),
                      ZEKO_ERROR_ILLCLIENT)
                << std::hex << handle << " " << std::dec << p;
            ASSERT_TRUE(buffer.untouched());
            // No value is read either: a null buffer does not fault.
            ASSERT_EQ(CAN_SetValue(handle, static_cast<TARNI_PARAMETER>(p), nullptr, 4),
                      ZEKO_ERROR_ILLCLIENT)
                << std::hex << handle << " " << std::dec << p;
        }
    }
}

TEST(SetValue, NumbersWithoutEntry)
{
    const TARNI_PARAMETER numbers[] = {0, 5, 6, 13, 14, 16, 22, 24, 25, 26, 27, 28, 29,
                                       40, 41, 42, 43, 45, 46, 128, 131, 255};
    for (TARNI_PARAMETER p : numbers) {
        TARNI_DWORD value = 1;
        EXPECT_EQ(CAN_SetValue(ZEKO_NONEBUS, p, &value, 4), ZEKO_ERROR_ILLPARAMTYPE) << int(p);
        EXPECT_EQ(CAN_SetValue(ZEKO_USBBUS1, p, &value, 4), ZEKO_ERROR_ILLPARAMTYPE) << int(p);
        // Without an entry nothing is read.
        EXPECT_EQ(CAN_SetValue(ZEKO_NONEBUS, p, nullptr, 4), ZEKO_ERROR_ILLPARAMTYPE) << int(p);
    }
}

// Bad buffers end in the outer guard.
TEST(Values, FaultingBuffersGive0x10000)
{
    BadMemory bad;
    void *unmapped = bad.NoAccess();
    EXPECT_EQ(CAN_GetValue(0, ZEKO_API_VERSION, unmapped, 64), ZEKO_ERROR_UNKNOWN);
    EXPECT_EQ(CAN_GetValue(0, ZEKO_LOG_STATUS, bad.ReadOnly(), 4), ZEKO_ERROR_UNKNOWN);
    EXPECT_EQ(CAN_GetValue(0, ZEKO_LOG_STATUS, nullptr, 4), ZEKO_ERROR_UNKNOWN);
    EXPECT_EQ(CAN_SetValue(0, ZEKO_LOG_TEXT, unmapped, 4), ZEKO_ERROR_UNKNOWN);
    EXPECT_EQ(CAN_SetValue(0, ZEKO_LOG_CONFIGURE, BadMemory::Low(), 4), ZEKO_ERROR_UNKNOWN);
    EXPECT_EQ(CAN_SetValue(0, ZEKO_LOG_CONFIGURE, nullptr, 1), ZEKO_ERROR_UNKNOWN);
    // A buffer too small for the value is found before the buffer is touched.
    EXPECT_EQ(CAN_GetValue(0, ZEKO_API_VERSION, nullptr, 1), ZEKO_ERROR_ILLPARAMVAL);
}

// The parameters line of each call, as the log shows it.
class ParameterTextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string dir = dir_.Narrow();
        ASSERT_EQ(CAN_SetValue(0, ZEKO_LOG_LOCATION, dir.data(),
                               static_cast<TARNI_DWORD>(dir.size() + 1)),
                  0u);
        TARNI_DWORD flags = ZEKO_LOGFLAG_PARAMETERS;
        ASSERT_EQ(CAN_SetValue(0, ZEKO_LOG_CONFIGURE, &flags, 4), 0u);
    }
    void TearDown() override
    {
        TARNI_DWORD zero = 0;
        CAN_SetValue(0, ZEKO_LOG_CONFIGURE, &zero, 4);
        CAN_SetValue(0, ZEKO_LOG_STATUS, &zero, 4);
    }
    // The text of the last PARAMETERS line written.
    std::string LastText() const
    {
        std::string bytes = ReadFileBytes(dir_.File(L"Tarnivella.log"));
        const std::string marker = ": ";
        size_t line = bytes.rfind("PARAMETERS of ");
        if (line == std::string::npos)
            return std::string();
        size_t start = bytes.find(marker, line) + marker.size();
        return bytes.substr(start, bytes.find("\r\n", start) - start);
    }
    TempDirectory dir_;
};

// One call and the parameter text that its PARAMETERS line carries.
struct TextCase {
    TARNI_HANDLE handle;
    TARNI_PARAMETER parameter;
    TARNI_DWORD length;
    std::string text;
};

TEST_F(ParameterTextTest, GetValueTexts)
{
    unsigned char buffer[8];
    const std::string at = Hex8(buffer);
    const TextCase cases[] = {
        {0x51, ZEKO_LOG_STATUS, 8,
         "Channel: 0x501, Parameter: ZEKO_LOG_STATUS (10), Buffer: " + at + ", BufferLength: 8"},
        {0, ZEKO_DEVICE_ID, 8,
         "Channel: 0x00, Parameter: ZEKO_DEVICE_ID (1), Buffer: " + at + ", BufferLength: 8"},
        {0x151, ZEKO_IO_DIGITAL_CONFIGURATION, 0x80000000u,
         "Channel: 0x501, Parameter: ZEKO_PARAM_IO_DIGITAL_CONFIG (36), Buffer: " + at +
             ", BufferLength: -2147483648"},
        {0x29, ZEKO_API_VERSION, 8,
         "Channel: 0x209, Parameter: 5, Buffer: " + at + ", BufferLength: 8"},
        {0x51, ZEKO_ALLOW_ECHO_FRAMES_NOCHECK, 8,
         "Channel: 0x501, Parameter: 129, Buffer: " + at + ", BufferLength: 8"},
        {0, ZEKO_LOG_TEXT, 8, "Channel: 0x00, Parameter: 12, Buffer: " + at + ", BufferLength: 8"},
    };
    for (const TextCase &c : cases) {
        CAN_GetValue(c.handle, c.parameter, buffer, c.length);
        EXPECT_EQ(LastText(), c.text);
    }
}

TEST_F(ParameterTextTest, SetValueTexts)
{
    unsigned char buffer[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0};
    const std::string at = Hex8(buffer);
    const TextCase cases[] = {
        // The value is read before the text is formed: 4 bytes at most.
        {0x51, ZEKO_LISTEN_ONLY, 8,
         "Channel: 0x501, Parameter: ZEKO_LISTEN_ONLY (8), Buffer: " + at +
             " [-1], BufferLength: 8"},
        {0x51, ZEKO_LISTEN_ONLY, 2,
         "Channel: 0x501, Parameter: ZEKO_LISTEN_ONLY (8), Buffer: " + at +
             " [65535], BufferLength: 2"},
        {0x51, ZEKO_RECEIVE_EVENT, 8,
         "Channel: 0x501, Parameter: ZEKO_RECEIVE_EVENT (3), Buffer: " + at +
             " [0xFFFFFFFF], BufferLength: 8"},
        {0x51, ZEKO_ACCEPTANCE_FILTER_29BIT, 8,
         "Channel: 0x501, Parameter: ZEKO_ACCEPTANCE_FILTER_29BIT (35), Buffer: " + at +
             " [XxXxXxX], BufferLength: 8"},
        {0x51, ZEKO_IO_DIGITAL_CONFIGURATION, 4,
         "Channel: 0x501, Parameter: ZEKO_IO_DIGITAL_CONFIGURATION (36), Buffer: " + at +
             " [XxXxXxX], BufferLength: 4"},
        {0x500, ZEKO_LISTEN_ONLY, 4,
         "Channel: 0x500, Unknown Parameter: 8, Buffer: " + at + ", BufferLength: 4"},
        {0x51, ZEKO_USE_HARDWARE_STATUS, 4,
         "Channel: 0x501, Unknown Parameter: 130, Buffer: " + at + ", BufferLength: 4"},
        {0, 131, 4, "Channel: 0x00, Unknown Parameter: 131, Buffer: " + at + ", BufferLength: 4"},
        {0, ZEKO_API_VERSION, 4,
         "Channel: 0x00, Unknown Parameter: 5, Buffer: " + at + ", BufferLength: 4"},
    };
    for (const TextCase &c : cases) {
        CAN_SetValue(c.handle, c.parameter, buffer, c.length);
        EXPECT_EQ(LastText(), c.text);
    }
}

// A null buffer is the empty text for the text parameters.
TEST_F(ParameterTextTest, NullTextBufferIsTheEmptyText)
{
    EXPECT_EQ(CAN_SetValue(0, ZEKO_LOG_TEXT, nullptr, 100), 0u);
    EXPECT_EQ(LastText(),
              "Channel: 0x00, Parameter: ZEKO_LOG_TEXT (12), Buffer: 0x00000000 [], BufferLength: 100");
    std::string bytes = ReadFileBytes(dir_.File(L"Tarnivella.log"));
    EXPECT_NE(bytes.find("  USER  ''\r\n"), std::string::npos);
}

}  // namespace
