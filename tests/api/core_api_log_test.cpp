// The line writers that no export reaches on purpose: the driver-version
// banner and exception lines of any error code.
#include <windows.h>

#include <string>

#include <gtest/gtest.h>

#include "api/ApiState.h"
#include "support/LogFiles.h"

namespace {

using logtest::LogBytes;
using logtest::MaskTimes;
using logtest::SystemText;

// The log of g_api open in a fresh directory, every flag off; what the
// test writes follows the opening block.
class ApiLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_api.logFlags = 0;
        ASSERT_TRUE(g_api.log.SetDirectory(dir_.path()));
        ASSERT_TRUE(g_api.log.SetOpen(true));
        opening_ = ReadFileBytes(dir_.File(L"Tarnivella.log")).size();
    }
    void TearDown() override { g_api.log.Close(); }
    std::string Written() const
    {
        return MaskTimes(ReadFileBytes(dir_.File(L"Tarnivella.log")).substr(opening_));
    }
    TempDirectory dir_;
    size_t opening_ = 0;
};

// The driver's text is written as it is: no format, its own line ends kept.
TEST_F(ApiLogTest, BannerFramesTheTextWithHyphens)
{
    g_api.LogBanner(L"Driver 100% %s %d\nRelease 4.2");
    EXPECT_EQ(Written(), LogBytes("<time> - -------------------------\n"
                                  "<time> - Driver 100% %s %d\nRelease 4.2\n"
                                  "<time> - -------------------------\n",
                                  0));
    g_api.log.Close();
    const std::string closed = ReadFileBytes(dir_.File(L"Tarnivella.log"));
    g_api.LogBanner(L"not written");
    EXPECT_EQ(ReadFileBytes(dir_.File(L"Tarnivella.log")), closed);
}

// Whatever the flags: the code in signed decimal and in hexadecimal, the
// system's text (empty when it has none) and the format's final blank.
TEST_F(ApiLogTest, ExceptionLineOfAnyCode)
{
    struct Case {
        DWORD code;
        const char *numbers;
    };
    const Case cases[] = {
        {ERROR_ACCESS_DENIED, "5 (0x5)"},
        {ERROR_INVALID_PARAMETER, "87 (0x57)"},
        {0xFFFFFFFFu, "-1 (0xFFFFFFFF)"},
        {0xE0001234u, "-536866252 (0xE0001234)"},
    };
    std::string expected;
    for (const Case &c : cases) {
        g_api.LogException(L"CAN_Write", c.code);
        expected += std::string("<time> - [{tid}]  EXCEPTION  ") + c.numbers + " in CAN_Write: " +
                    SystemText(c.code) + " \n";
    }
    EXPECT_EQ(Written(), LogBytes(expected, GetCurrentThreadId()));
}

TEST_F(ApiLogTest, FlagsGateTheirLinesOnly)
{
    struct Case {
        uint16_t flags;
        const char *lines;
    };
    const Case cases[] = {
        {0, ""},
        {ZEKO_LOGFLAG_ENTRY, "<time> - [{tid}]  ENTRY  'CAN_Reset'\n"},
        {ZEKO_LOGFLAG_PARAMETERS,
         "<time> - [{tid}]    PARAMETERS of CAN_Reset: Channel: 0x501\n"},
        {ZEKO_LOGFLAG_EXIT, "<time> - [{tid}]  EXIT  'CAN_Reset' -   RESULT: 0x1C00\n"},
        // The frame lines' flags open none of the call's lines.
        {ZEKO_LOGFLAG_CHANNEL_IN | ZEKO_LOGFLAG_CHANNEL_OUT, ""},
    };
    for (const Case &c : cases) {
        size_t before = ReadFileBytes(dir_.File(L"Tarnivella.log")).size();
        g_api.logFlags = c.flags;
        g_api.LogEntry(L"CAN_Reset");
        g_api.LogParameters(L"CAN_Reset", L"Channel: 0x501");
        g_api.LogExit(L"CAN_Reset", ZEKO_ERROR_ILLCLIENT);
        EXPECT_EQ(MaskTimes(ReadFileBytes(dir_.File(L"Tarnivella.log")).substr(before)),
                  LogBytes(c.lines, GetCurrentThreadId()))
            << c.flags;
    }
}

}  // namespace
