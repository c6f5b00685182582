// The guards of the export frame as the API log shows them: a failure
// inside the inner guard of a frame export answers 0x8000 and keeps its
// EXIT line; one caught by the outer guard answers 0x10000 with an
// EXCEPTION line instead; the terminate handler logs and ends the process.
#include <windows.h>

#include <string>

#include <gtest/gtest.h>

#include "BadMemory.h"
#include "ChildProcess.h"
#include "SimClient.h"
#include "SimModelControl.h"
#include "Tarnivella.h"
#include "support/ApiChannels.h"
#include "support/LogFiles.h"

using apitest::SetNumber;
using apitest::SetText;

namespace {

class ExportGuards : public SimTest {
protected:
    void SetUp() override
    {
        sim::SetDrivers(sim::Driver(ZEKO_USB));
        sim::SetHardware(ZEKO_USB, 1, sim::Hardware("USB"));
        ASSERT_EQ(CAN_Initialize(ZEKO_USBBUS1, ZEKO_BAUD_500K, 0, 0, 0), 0u);
        ASSERT_EQ(SetText(ZEKO_NONEBUS, ZEKO_LOG_LOCATION, dir_.Narrow()), 0u);
        ASSERT_EQ(SetNumber(ZEKO_NONEBUS, ZEKO_LOG_CONFIGURE,
                            ZEKO_LOGFLAG_ENTRY | ZEKO_LOGFLAG_EXIT),
                  0u);
    }
    void TearDown() override
    {
        SetNumber(ZEKO_NONEBUS, ZEKO_LOG_CONFIGURE, 0);
        SetNumber(ZEKO_NONEBUS, ZEKO_LOG_STATUS, 0);
        CAN_Uninitialize(ZEKO_NONEBUS);
    }
    std::string Log() const { return ReadFileBytes(dir_.File(L"Tarnivella.log")); }

    TempDirectory dir_{L"guards"};
};

// The lines of the log from the first ENTRY line of `function` on.
std::string LinesFrom(const std::string &log, const std::string &function)
{
    size_t at = log.find("  ENTRY  '" + function + "'");
    return at == std::string::npos ? std::string() : log.substr(at);
}

TEST_F(ExportGuards, InnerGuardKeepsTheExitLine)
{
    BadMemory bad;
    EXPECT_EQ(CAN_Write(ZEKO_USBBUS1, bad.NoAccess<CanMessage>()), ZEKO_ERROR_ILLPARAMVAL);
    ASSERT_EQ(SetNumber(ZEKO_NONEBUS, ZEKO_LOG_CONFIGURE, 0), 0u);
    std::string lines = LinesFrom(Log(), "CAN_Write");
    EXPECT_NE(lines.find("  EXIT  'CAN_Write' -   RESULT: 0x8000\r\n"), std::string::npos) << lines;
    EXPECT_EQ(lines.find("EXCEPTION"), std::string::npos) << lines;
}

TEST_F(ExportGuards, OuterGuardWritesTheExceptionLineInsteadOfTheExitLine)
{
    TARNI_HANDLE found = 0;
    EXPECT_EQ(CAN_LookUpChannel(BadMemory::Low<const char>(), &found), ZEKO_ERROR_UNKNOWN);
    EXPECT_EQ(CAN_InitializeFD(ZEKO_USBBUS2, BadMemory::Low<const char>()), ZEKO_ERROR_UNKNOWN);
    ASSERT_EQ(SetNumber(ZEKO_NONEBUS, ZEKO_LOG_CONFIGURE, 0), 0u);
    std::string lines = LinesFrom(Log(), "CAN_LookUpChannel");
    EXPECT_NE(lines.find(" in CAN_LookUpChannel: "), std::string::npos) << lines;
    EXPECT_NE(lines.find(" in CAN_InitializeFD: "), std::string::npos) << lines;
    EXPECT_EQ(lines.find("  EXIT  'CAN_LookUpChannel'"), std::string::npos) << lines;
    EXPECT_EQ(lines.find("  EXIT  'CAN_InitializeFD'"), std::string::npos) << lines;
    // The lock was released on the way: the library goes on.
    EXPECT_EQ(CAN_GetStatus(ZEKO_USBBUS1), 0u);
}

TEST(TerminateHandler, LogsAndEndsTheProcessWithMinusOne)
{
    TempDirectory dir(L"terminate");
    DWORD thread = 0;
    EXPECT_EQ(logtest::RunHelper(L"core_terminate_probe", L"\"" + dir.path() + L"\"",
                                 {nullptr, &thread}),
              0xFFFFFFFFu);
    // Whatever the flags: the code 0 in decimal and hexadecimal, the
    // system's text with its own line end, and the format's final blank.
    EXPECT_EQ(logtest::MaskTimes(ReadFileBytes(dir.File(L"Tarnivella.log"))),
              logtest::LogBytes(logtest::OpeningBlock() +
                                    "<time> - [{tid}]  EXCEPTION  0 (0x0) in term_func was called "
                                    "by terminate.: " +
                                    logtest::SystemText(0) + " \n",
                                thread));
}

}  // namespace
