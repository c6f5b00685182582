// The API call log as applications drive it: its parameters, the lines of
// each call in the log's state at the moment of writing, its banners, its
// encoding, the registry settings at attach and one writer per file.
#include <windows.h>

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "support/LogFiles.h"
#include "Tarnivella.h"

namespace {

using logtest::ClosingBlock;
using logtest::Hex8;
using logtest::LogBytes;
using logtest::MaskTimes;
using logtest::OpeningBlock;
using logtest::Replace;

constexpr TARNI_DWORD kCallLines =
    ZEKO_LOGFLAG_ENTRY | ZEKO_LOGFLAG_PARAMETERS | ZEKO_LOGFLAG_EXIT;

// The parameter texts show the buffers' addresses: the calls use these two.
char g_text[8192];
TARNI_DWORD g_number;

TARNI_STATUS SetText(TARNI_HANDLE channel, TARNI_PARAMETER parameter, const std::string &text)
{
    std::memcpy(g_text, text.c_str(), text.size() + 1);
    return CAN_SetValue(channel, parameter, g_text, static_cast<TARNI_DWORD>(text.size() + 1));
}

TARNI_STATUS SetNumber(TARNI_HANDLE channel, TARNI_PARAMETER parameter, TARNI_DWORD value)
{
    g_number = value;
    return CAN_SetValue(channel, parameter, &g_number, sizeof(g_number));
}

TARNI_DWORD GetNumber(TARNI_PARAMETER parameter)
{
    g_number = 0xDEADBEEF;
    EXPECT_EQ(CAN_GetValue(ZEKO_NONEBUS, parameter, &g_number, sizeof(g_number)), 0u);
    return g_number;
}

std::string GetText(TARNI_PARAMETER parameter)
{
    char text[MAX_PATH + 1] = {};
    EXPECT_EQ(CAN_GetValue(ZEKO_NONEBUS, parameter, text, MAX_PATH), 0u);
    return text;
}

// Each test starts with the log closed and every flag off, and leaves it so.
class LogTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset()
    {
        EXPECT_EQ(SetNumber(0, ZEKO_LOG_STATUS, 0), 0u);
        EXPECT_EQ(SetNumber(0, ZEKO_LOG_CONFIGURE, 0), 0u);
    }
    // The log file of `dir` with its time stamps masked.
    static std::string Content(const TempDirectory &dir)
    {
        return MaskTimes(ReadFileBytes(dir.File(L"Tarnivella.log")));
    }
    // A golden text of this process's thread; {text} and {number} are the
    // addresses of the two buffers, {dir} and {len} the test's directory
    // and the length of its text.
    std::string Golden(std::string utf8) const
    {
        Replace(utf8, "{text}", Hex8(g_text));
        Replace(utf8, "{number}", Hex8(&g_number));
        Replace(utf8, "{dir}", dir_.Narrow());
        Replace(utf8, "{len}", std::to_string(dir_.Narrow().size() + 1));
        return LogBytes(utf8, GetCurrentThreadId());
    }
    TempDirectory dir_;
};

TEST_F(LogTest, ScriptedCallsGiveTheGoldenFiles)
{
    TempDirectory a;
    TempDirectory b;
    DWORD thread = 0;
    ASSERT_EQ(logtest::RunHelper(L"log_helper", L"script " + a.path() + L" " + b.path(),
                                 {nullptr, &thread}),
              0u);

    std::string goldenA = OpeningBlock() +
        "<time> - [{tid}]    PARAMETERS of CAN_SetValue: Channel: 0x00, Parameter: ZEKO_LOG_LOCATION (9), Buffer: 0x12340000 [{A}], BufferLength: {lenA}\n"
        "<time> - [{tid}]  EXIT  'CAN_SetValue' -   RESULT: 0x00\n"
        "<time> - [{tid}]  ENTRY  'CAN_GetValue'\n"
        "<time> - [{tid}]    PARAMETERS of CAN_GetValue: Channel: 0x00, Parameter: ZEKO_LOG_STATUS (10), Buffer: 0x12340100, BufferLength: 4\n"
        "<time> - [{tid}]  EXIT  'CAN_GetValue' -   RESULT: 0x00\n"
        "<time> - [{tid}]  ENTRY  'CAN_GetValue'\n"
        "<time> - [{tid}]    PARAMETERS of CAN_GetValue: Channel: 0x501, Parameter: ZEKO_MESSAGE_FILTER (4), Buffer: 0x12340100, BufferLength: 4\n"
        "<time> - [{tid}]  EXIT  'CAN_GetValue' -   RESULT: 0x4000000\n"
        "<time> - [{tid}]  ENTRY  'CAN_SetValue'\n"
        "<time> - [{tid}]    PARAMETERS of CAN_SetValue: Channel: 0x209, Unknown Parameter: 10, Buffer: 0x12340100, BufferLength: 4\n"
        "<time> - [{tid}]  EXIT  'CAN_SetValue' -   RESULT: 0x1C00\n"
        "<time> - [{tid}]  ENTRY  'CAN_SetValue'\n"
        "<time> - [{tid}]  USER  'Grüße 100% %s'\n"
        "<time> - [{tid}]    PARAMETERS of CAN_SetValue: Channel: 0x00, Parameter: ZEKO_LOG_TEXT (12), Buffer: 0x12340000 [Grüße 100% %s], BufferLength: 14\n"
        "<time> - [{tid}]  EXIT  'CAN_SetValue' -   RESULT: 0x00\n"
        "<time> - [{tid}]  ENTRY  'CAN_GetErrorText'\n"
        "<time> - [{tid}]    PARAMETERS of CAN_GetErrorText: Error: 0x00001C00, Language: 9, Buffer: 0x12340200\n"
        "<time> - [{tid}]  EXIT  'CAN_GetErrorText' -   RESULT: 0x00\n"
        "<time> - [{tid}]  ENTRY  'CAN_GetValue'\n"
        "<time> - [{tid}]    PARAMETERS of CAN_GetValue: Channel: 0x00, Parameter: 200, Buffer: 0x12340100, BufferLength: 4\n"
        "<time> - [{tid}]  EXIT  'CAN_GetValue' -   RESULT: 0x4000\n"
        "<time> - [{tid}]  ENTRY  'CAN_SetValue'\n"
        "<time> - [{tid}]  PATH  changing to '{B}'\n" +
        ClosingBlock();
    std::string goldenB = OpeningBlock() +
        "<time> - [{tid}]  PATH  changed from '{A}'\n"
        "<time> - [{tid}]    PARAMETERS of CAN_SetValue: Channel: 0x00, Parameter: ZEKO_LOG_LOCATION (9), Buffer: 0x12340000 [{B}], BufferLength: {lenB}\n"
        "<time> - [{tid}]  EXIT  'CAN_SetValue' -   RESULT: 0x00\n"
        "<time> - [{tid}]  ENTRY  'CAN_SetValue'\n" +
        ClosingBlock() + OpeningBlock() +
        "<time> - [{tid}]    PARAMETERS of CAN_SetValue: Channel: 0x00, Parameter: ZEKO_LOG_STATUS (10), Buffer: 0x12340100 [1], BufferLength: 4\n"
        "<time> - [{tid}]  EXIT  'CAN_SetValue' -   RESULT: 0x00\n" +
        ClosingBlock();
    for (std::string *golden : {&goldenA, &goldenB}) {
        Replace(*golden, "{A}", a.Narrow());
        Replace(*golden, "{B}", b.Narrow());
        Replace(*golden, "{lenA}", std::to_string(a.Narrow().size() + 1));
        Replace(*golden, "{lenB}", std::to_string(b.Narrow().size() + 1));
    }
    EXPECT_EQ(Content(a), LogBytes(goldenA, thread));
    EXPECT_EQ(Content(b), LogBytes(goldenB, thread));
}

TEST_F(LogTest, TimeStampIsTheLocalTimeInEnglish)
{
    ASSERT_EQ(SetText(0, ZEKO_LOG_LOCATION, dir_.Narrow()), 0u);
    SYSTEMTIME before;
    GetLocalTime(&before);
    ASSERT_EQ(SetText(0, ZEKO_LOG_TEXT, "now"), 0u);
    SYSTEMTIME after;
    GetLocalTime(&after);
    ASSERT_EQ(SetNumber(0, ZEKO_LOG_STATUS, 0), 0u);

    std::string bytes = ReadFileBytes(dir_.File(L"Tarnivella.log"));
    size_t user = bytes.find(" - [");
    ASSERT_NE(user, std::string::npos);
    std::string stamp = bytes.substr(user - 23, 23);
    static const char *days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char *months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    auto text = [&](const SYSTEMTIME &t) {
        char out[32];
        snprintf(out, sizeof(out), "%s %s %2u %02u:%02u:%02u.%03u", days[t.wDayOfWeek],
                 months[t.wMonth - 1], t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds);
        return std::string(out);
    };
    // Within the same day the texts order as the times do.
    if (before.wDay == after.wDay) {
        EXPECT_LE(text(before), stamp);
        EXPECT_GE(text(after), stamp);
    }
}

TEST_F(LogTest, LinesFollowTheLogStateWhenWritten)
{
    ASSERT_EQ(SetNumber(0, ZEKO_LOG_CONFIGURE, kCallLines), 0u);
    ASSERT_EQ(SetText(0, ZEKO_LOG_LOCATION, dir_.Narrow()), 0u);  // opens: no ENTRY line
    ASSERT_EQ(SetNumber(0, ZEKO_LOG_STATUS, 0), 0u);  // closes: its ENTRY line only
    ASSERT_EQ(SetNumber(0, ZEKO_LOG_STATUS, 1), 0u);  // opens: no ENTRY line
    ASSERT_EQ(SetNumber(0, ZEKO_LOG_STATUS, 1), 0u);  // open already: no second banner
    ASSERT_EQ(SetNumber(0, ZEKO_LOG_STATUS, 0), 0u);

    EXPECT_EQ(Content(dir_), Golden(OpeningBlock() +
        "<time> - [{tid}]    PARAMETERS of CAN_SetValue: Channel: 0x00, Parameter: ZEKO_LOG_LOCATION (9), Buffer: {text} [{dir}], BufferLength: {len}\n"
        "<time> - [{tid}]  EXIT  'CAN_SetValue' -   RESULT: 0x00\n"
        "<time> - [{tid}]  ENTRY  'CAN_SetValue'\n" +
        ClosingBlock() + OpeningBlock() +
        "<time> - [{tid}]    PARAMETERS of CAN_SetValue: Channel: 0x00, Parameter: ZEKO_LOG_STATUS (10), Buffer: {number} [1], BufferLength: 4\n"
        "<time> - [{tid}]  EXIT  'CAN_SetValue' -   RESULT: 0x00\n"
        "<time> - [{tid}]  ENTRY  'CAN_SetValue'\n"
        "<time> - [{tid}]    PARAMETERS of CAN_SetValue: Channel: 0x00, Parameter: ZEKO_LOG_STATUS (10), Buffer: {number} [1], BufferLength: 4\n"
        "<time> - [{tid}]  EXIT  'CAN_SetValue' -   RESULT: 0x00\n"
        "<time> - [{tid}]  ENTRY  'CAN_SetValue'\n" +
        ClosingBlock()));
}

TEST_F(LogTest, ConfigureSetsExactlyTheFiveFlags)
{
    EXPECT_EQ(SetNumber(0, ZEKO_LOG_CONFIGURE, 0xFFFFFFFF), 0u);
    EXPECT_EQ(GetNumber(ZEKO_LOG_CONFIGURE), 0x1Fu);
    EXPECT_EQ(SetNumber(0, ZEKO_LOG_CONFIGURE, 0xFFFFFFE2), 0u);
    EXPECT_EQ(GetNumber(ZEKO_LOG_CONFIGURE), 0x02u);
    // The number is read from as many bytes as given, at most four.
    const unsigned char bytes[6] = {0x05, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(CAN_SetValue(0, ZEKO_LOG_CONFIGURE, const_cast<unsigned char *>(bytes), 1), 0u);
    EXPECT_EQ(GetNumber(ZEKO_LOG_CONFIGURE), 0x05u);
    EXPECT_EQ(CAN_SetValue(0, ZEKO_LOG_CONFIGURE, const_cast<unsigned char *>(bytes), 0), 0u);
    EXPECT_EQ(GetNumber(ZEKO_LOG_CONFIGURE), 0x00u);
}

// Each of the four parameters with a handle other than 0 changes nothing.
TEST_F(LogTest, LogParametersNeedHandleZero)
{
    ASSERT_EQ(SetNumber(0, ZEKO_LOG_CONFIGURE, 0x03), 0u);
    const TARNI_HANDLE handles[] = {ZEKO_USBBUS1, ZEKO_LANBUS16, ZEKO_ISABUS1};
    for (TARNI_HANDLE h : handles) {
        EXPECT_EQ(SetText(h, ZEKO_LOG_LOCATION, dir_.Narrow()), ZEKO_ERROR_ILLCLIENT);
        EXPECT_EQ(SetNumber(h, ZEKO_LOG_STATUS, 1), ZEKO_ERROR_ILLCLIENT);
        EXPECT_EQ(SetNumber(h, ZEKO_LOG_CONFIGURE, 0x1F), ZEKO_ERROR_ILLCLIENT);
        EXPECT_EQ(SetText(h, ZEKO_LOG_TEXT, "text"), ZEKO_ERROR_ILLCLIENT);
        TARNI_DWORD value = 0xDEADBEEF;
        for (TARNI_PARAMETER p : {ZEKO_LOG_LOCATION, ZEKO_LOG_STATUS, ZEKO_LOG_CONFIGURE}) {
            EXPECT_EQ(CAN_GetValue(h, p, &value, sizeof(value)), ZEKO_ERROR_ILLCLIENT);
            EXPECT_EQ(value, 0xDEADBEEFu);
        }
    }
    EXPECT_EQ(GetNumber(ZEKO_LOG_STATUS), 0u);
    EXPECT_EQ(GetNumber(ZEKO_LOG_CONFIGURE), 0x03u);
    EXPECT_FALSE(FileExists(dir_.File(L"Tarnivella.log")));
}

TEST_F(LogTest, StatusTwoChangesNothing)
{
    EXPECT_EQ(SetNumber(0, ZEKO_LOG_STATUS, 2), ZEKO_ERROR_ILLPARAMVAL);
    EXPECT_EQ(GetNumber(ZEKO_LOG_STATUS), 0u);
    ASSERT_EQ(SetText(0, ZEKO_LOG_LOCATION, dir_.Narrow()), 0u);
    EXPECT_EQ(SetNumber(0, ZEKO_LOG_STATUS, 0xFFFFFFFF), ZEKO_ERROR_ILLPARAMVAL);
    EXPECT_EQ(GetNumber(ZEKO_LOG_STATUS), 1u);
}

TEST_F(LogTest, LocationIsStoredWithoutTrailingBackslashes)
{
    ASSERT_EQ(SetText(0, ZEKO_LOG_LOCATION, dir_.Narrow() + "\\\\\\"), 0u);
    EXPECT_EQ(GetText(ZEKO_LOG_LOCATION), dir_.Narrow());
    EXPECT_EQ(GetNumber(ZEKO_LOG_STATUS), 1u);  // a closed log is opened there
    EXPECT_TRUE(FileExists(dir_.File(L"Tarnivella.log")));
}

TEST_F(LogTest, EmptyLocationIsTheCurrentDirectoryOfThatMoment)
{
    ASSERT_EQ(SetText(0, ZEKO_LOG_LOCATION, dir_.Narrow()), 0u);
    wchar_t previous[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, previous);
    TempDirectory current;
    ASSERT_TRUE(SetCurrentDirectoryW(current.path().c_str()));
    TARNI_STATUS result = SetText(0, ZEKO_LOG_LOCATION, "");
    std::string location = GetText(ZEKO_LOG_LOCATION);
    ASSERT_EQ(SetNumber(0, ZEKO_LOG_STATUS, 0), 0u);
    SetCurrentDirectoryW(previous);
    EXPECT_EQ(result, 0u);
    EXPECT_EQ(location, current.Narrow());
    EXPECT_NE(Content(dir_).find("PATH  changing to ''\r\n"), std::string::npos);
    EXPECT_NE(Content(current).find("PATH  changed from '" + dir_.Narrow() + "'\r\n"),
              std::string::npos);
}

TEST_F(LogTest, MissingLocationClosesAnOpenLog)
{
    ASSERT_EQ(SetText(0, ZEKO_LOG_LOCATION, dir_.Narrow()), 0u);
    const std::string missing = dir_.Narrow() + "\\missing";
    EXPECT_EQ(SetText(0, ZEKO_LOG_LOCATION, missing), ZEKO_ERROR_ILLPARAMVAL);
    EXPECT_EQ(GetNumber(ZEKO_LOG_STATUS), 0u);
    EXPECT_EQ(GetText(ZEKO_LOG_LOCATION), dir_.Narrow());
    EXPECT_EQ(Content(dir_), Golden(OpeningBlock() +
                                    "<time> - [{tid}]  PATH  changing to '" + missing + "'\n" +
                                    ClosingBlock()));
    // A file is no directory either.
    std::string file = dir_.Narrow() + "\\Tarnivella.log";
    EXPECT_EQ(SetText(0, ZEKO_LOG_LOCATION, file), ZEKO_ERROR_ILLPARAMVAL);
    EXPECT_EQ(GetNumber(ZEKO_LOG_STATUS), 0u);
}

TEST_F(LogTest, UserTextOpensAClosedLogWhateverTheFlags)
{
    ASSERT_EQ(SetText(0, ZEKO_LOG_LOCATION, dir_.Narrow()), 0u);
    ASSERT_EQ(SetNumber(0, ZEKO_LOG_STATUS, 0), 0u);
    EXPECT_EQ(SetText(0, ZEKO_LOG_TEXT, "hello"), 0u);
    EXPECT_EQ(GetNumber(ZEKO_LOG_STATUS), 1u);
    EXPECT_EQ(SetText(0, ZEKO_LOG_TEXT, ""), 0u);
    ASSERT_EQ(SetNumber(0, ZEKO_LOG_STATUS, 0), 0u);
    EXPECT_EQ(Content(dir_), Golden(OpeningBlock() + ClosingBlock() + OpeningBlock() +
                                    "<time> - [{tid}]  USER  'hello'\n"
                                    "<time> - [{tid}]  USER  ''\n" +
                                    ClosingBlock()));
}

// The user text that opens a closed log gets the parameters line of its own
// call, with its value.
TEST_F(LogTest, UserTextThatOpensTheLogWritesItsParametersLine)
{
    ASSERT_EQ(SetText(0, ZEKO_LOG_LOCATION, dir_.Narrow()), 0u);
    ASSERT_EQ(SetNumber(0, ZEKO_LOG_CONFIGURE, ZEKO_LOGFLAG_PARAMETERS), 0u);
    ASSERT_EQ(SetNumber(0, ZEKO_LOG_STATUS, 0), 0u);  // closes: no line
    EXPECT_EQ(SetText(0, ZEKO_LOG_TEXT, "hello"), 0u);
    ASSERT_EQ(SetNumber(0, ZEKO_LOG_STATUS, 0), 0u);
    EXPECT_EQ(Content(dir_), Golden(OpeningBlock() +
        "<time> - [{tid}]    PARAMETERS of CAN_SetValue: Channel: 0x00, Parameter: ZEKO_LOG_CONFIGURE (11), Buffer: {number} [2], BufferLength: 4\n" +
        ClosingBlock() + OpeningBlock() +
        "<time> - [{tid}]  USER  'hello'\n"
        "<time> - [{tid}]    PARAMETERS of CAN_SetValue: Channel: 0x00, Parameter: ZEKO_LOG_TEXT (12), Buffer: {text} [hello], BufferLength: 6\n" +
        ClosingBlock()));
}

// A character of 256 or above has no byte: its line stops there, line end
// included, and the next line goes on behind it.
TEST_F(LogTest, CharacterAbove255CutsItsLine)
{
    ASSERT_EQ(SetText(0, ZEKO_LOG_LOCATION, dir_.Narrow()), 0u);
    ASSERT_EQ(SetNumber(0, ZEKO_LOG_CONFIGURE, ZEKO_LOGFLAG_PARAMETERS), 0u);
    ASSERT_EQ(SetText(0, ZEKO_LOG_TEXT, "a\x80z"), 0u);  // the euro sign in the ANSI code page
    ASSERT_EQ(SetNumber(0, ZEKO_LOG_STATUS, 0), 0u);
    EXPECT_EQ(Content(dir_), Golden(OpeningBlock() +
        "<time> - [{tid}]    PARAMETERS of CAN_SetValue: Channel: 0x00, Parameter: ZEKO_LOG_CONFIGURE (11), Buffer: {number} [2], BufferLength: 4\n"
        "<time> - [{tid}]  USER  'a"
        "<time> - [{tid}]    PARAMETERS of CAN_SetValue: Channel: 0x00, Parameter: ZEKO_LOG_TEXT (12), Buffer: {text} [a" +
        ClosingBlock()));
}

// A line holds at most 4095 characters; a longer one is cut and so loses
// its line feed.
TEST_F(LogTest, LongLineIsCutAt4095Characters)
{
    ASSERT_EQ(SetText(0, ZEKO_LOG_LOCATION, dir_.Narrow()), 0u);
    ASSERT_EQ(SetText(0, ZEKO_LOG_TEXT, std::string(5000, 'x')), 0u);
    ASSERT_EQ(SetNumber(0, ZEKO_LOG_STATUS, 0), 0u);

    std::string bytes = ReadFileBytes(dir_.File(L"Tarnivella.log"));
    std::string opening = Golden(OpeningBlock());
    ASSERT_EQ(bytes.compare(0, opening.size(), opening), 0);
    std::string line = bytes.substr(opening.size());
    std::string closing = Golden(ClosingBlock());
    ASSERT_GT(line.size(), closing.size());
    EXPECT_EQ(line.substr(line.size() - closing.size()), closing);
    line.resize(line.size() - closing.size());
    EXPECT_EQ(line.size(), 4095u);
    EXPECT_EQ(line.back(), 'x');
}

// A fault caught by the export's guard: the EXCEPTION line with the
// system's own text and its CR LF inside the line, and no PARAMETERS or
// EXIT line.
TEST_F(LogTest, NullNumberBufferEndsInTheExceptionLine)
{
    ASSERT_EQ(SetNumber(0, ZEKO_LOG_CONFIGURE, kCallLines), 0u);
    ASSERT_EQ(SetText(0, ZEKO_LOG_LOCATION, dir_.Narrow()), 0u);
    EXPECT_EQ(CAN_SetValue(0, ZEKO_LOG_STATUS, nullptr, 4), ZEKO_ERROR_UNKNOWN);
    EXPECT_EQ(CAN_SetValue(0, ZEKO_LOG_STATUS, nullptr, 0), 0u);  // length 0 reads 0: closes
    EXPECT_EQ(GetNumber(ZEKO_LOG_STATUS), 0u);

    std::string content = Content(dir_);
    const std::string marker = "  EXCEPTION  ";
    size_t at = content.find(marker);
    ASSERT_NE(at, std::string::npos) << content;
    DWORD code = std::stoul(content.substr(at + marker.size()));
    const std::string text = logtest::SystemText(code);
    char exception[96];
    snprintf(exception, sizeof(exception), "  EXCEPTION  %ld (0x%lX) in CAN_SetValue: ",
             static_cast<long>(code), code);

    EXPECT_EQ(content, Golden(OpeningBlock() +
        "<time> - [{tid}]    PARAMETERS of CAN_SetValue: Channel: 0x00, Parameter: ZEKO_LOG_LOCATION (9), Buffer: {text} [{dir}], BufferLength: {len}\n"
        "<time> - [{tid}]  EXIT  'CAN_SetValue' -   RESULT: 0x00\n"
        "<time> - [{tid}]  ENTRY  'CAN_SetValue'\n"
        "<time> - [{tid}]" + exception + text + " \n"
        "<time> - [{tid}]  ENTRY  'CAN_SetValue'\n" +
        ClosingBlock()));
}

// The formats are looked up for each line with language 0: the table of
// the process's user-interface language (the test runs once more in
// German, tests/CMakeLists.txt).
TEST_F(LogTest, LinesInTheProcessLanguage)
{
    struct Case {
        LANGID language;
        const char *lines;
    };
    const Case cases[] = {
        {0x07,
         "<time> - [{tid}]  EINGANG  'CAN_GetValue'\n"
         "<time> - [{tid}]    PARAMETER von CAN_GetValue - Channel: 0x00, Parameter: ZEKO_LOG_STATUS (10), Buffer: {number}, BufferLength: 4\n"
         "<time> - [{tid}]  AUSGANG  'CAN_GetValue' -   ERGEBNIS: 0x00\n"
         "<time> - [{tid}]  EINGANG  'CAN_SetValue'\n"
         "<time> - [{tid}]  BENUTZER  'x'\n"},
        {0x09,
         "<time> - [{tid}]  ENTRY  'CAN_GetValue'\n"
         "<time> - [{tid}]    PARAMETERS of CAN_GetValue: Channel: 0x00, Parameter: ZEKO_LOG_STATUS (10), Buffer: {number}, BufferLength: 4\n"
         "<time> - [{tid}]  EXIT  'CAN_GetValue' -   RESULT: 0x00\n"
         "<time> - [{tid}]  ENTRY  'CAN_SetValue'\n"
         "<time> - [{tid}]  USER  'x'\n"},
    };
    const LANGID language = logtest::ProcessTableLanguage();
    ASSERT_EQ(SetText(0, ZEKO_LOG_LOCATION, dir_.Narrow()), 0u);
    ASSERT_EQ(SetNumber(0, ZEKO_LOG_CONFIGURE, kCallLines), 0u);
    std::string before = Content(dir_);
    GetNumber(ZEKO_LOG_STATUS);
    ASSERT_EQ(SetNumber(0, ZEKO_LOG_CONFIGURE, 0), 0u);  // its ENTRY line only
    SetText(0, ZEKO_LOG_TEXT, "x");
    std::string lines = Content(dir_).substr(before.size());
    const Case *match = nullptr;
    for (const Case &c : cases) {
        if (c.language == language)
            match = &c;
    }
    ASSERT_NE(match, nullptr) << "no golden lines for language " << language;
    EXPECT_EQ(lines, Golden(match->lines));
}

// Each opener denies writing to others: a second process cannot log into
// the same directory, and this process's log stays open.
TEST_F(LogTest, SecondProcessCannotOpenTheSameLog)
{
    ASSERT_EQ(SetText(0, ZEKO_LOG_LOCATION, dir_.Narrow()), 0u);
    EXPECT_EQ(logtest::RunHelper(L"log_helper", L"open " + dir_.path()),
              ZEKO_ERROR_NOT_ALLOWED);
    EXPECT_EQ(SetText(0, ZEKO_LOG_TEXT, "still here"), 0u);
    ASSERT_EQ(SetNumber(0, ZEKO_LOG_STATUS, 0), 0u);
    EXPECT_EQ(Content(dir_), Golden(OpeningBlock() + "<time> - [{tid}]  USER  'still here'\n" +
                                    ClosingBlock()));
    // Once this log is closed the other process can.
    EXPECT_EQ(logtest::RunHelper(L"log_helper", L"open " + dir_.path()), 0u);
}

// The registry's settings at attach, in a helper process that loads the
// library after the key was written; it runs in its own current directory.
class AttachTest : public LogTest {
protected:
    logtest::LogSettingsKey key_;
    TempDirectory current_;
    DWORD RunCalls(DWORD *thread)
    {
        return logtest::RunHelper(L"log_helper", L"calls", {current_.path().c_str(), thread});
    }
};

TEST_F(AttachTest, NoKeyLeavesTheLogClosed)
{
    DWORD thread = 0;
    EXPECT_EQ(RunCalls(&thread), 0u);
    EXPECT_FALSE(FileExists(current_.File(L"Tarnivella.log")));
}

TEST_F(AttachTest, KeyAloneOpensTheLogInTheCurrentDirectory)
{
    key_.Create();
    DWORD thread = 0;
    EXPECT_EQ(RunCalls(&thread), 1u);
    EXPECT_EQ(Content(current_), LogBytes(OpeningBlock() + ClosingBlock(), thread));
}

TEST_F(AttachTest, PathAndFlags)
{
    key_.Create();
    key_.SetPath(dir_.path() + L"\\");
    key_.SetFlags(0xFFFFFF00 | ZEKO_LOGFLAG_ENTRY | ZEKO_LOGFLAG_EXIT);
    DWORD thread = 0;
    EXPECT_EQ(RunCalls(&thread), 1u);
    EXPECT_FALSE(FileExists(current_.File(L"Tarnivella.log")));
    EXPECT_EQ(Content(dir_), LogBytes(OpeningBlock() +
                                          "<time> - [{tid}]  ENTRY  'CAN_GetValue'\n"
                                          "<time> - [{tid}]  EXIT  'CAN_GetValue' -   RESULT: 0x00\n"
                                          "<time> - [{tid}]  ENTRY  'CAN_GetErrorText'\n"
                                          "<time> - [{tid}]  EXIT  'CAN_GetErrorText' -   RESULT: 0x00\n" +
                                          ClosingBlock(),
                                      thread));
}

// A Path that is missing, names a file or does not fit 260 characters
// leaves the log in the current directory of load time.
TEST_F(AttachTest, UnusablePathLeavesTheCurrentDirectory)
{
    key_.Create();
    std::wstring tooLong(300, L'a');
    const std::wstring paths[] = {dir_.path() + L"\\missing", dir_.File(L"file.txt"),
                                  dir_.path() + L"\\" + tooLong};
    HANDLE file = CreateFileW(dir_.File(L"file.txt").c_str(), GENERIC_WRITE, 0, nullptr,
                              CREATE_ALWAYS, 0, nullptr);
    CloseHandle(file);
    for (const std::wstring &path : paths) {
        key_.SetPath(path);
        DWORD thread = 0;
        EXPECT_EQ(RunCalls(&thread), 1u);
        EXPECT_EQ(Content(current_), LogBytes(OpeningBlock() + ClosingBlock(), thread));
        DeleteFileW(current_.File(L"Tarnivella.log").c_str());
        EXPECT_FALSE(FileExists(dir_.File(L"Tarnivella.log")));
    }
}

}  // namespace
