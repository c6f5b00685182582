#include <gtest/gtest.h>

#include <cstring>

#include "driverclient/DebugLogText.h"

namespace {

struct TimeCase {
    LogClock clock;
    const char *text;
};

const TimeCase kTimeCases[] = {
    {{2015, 12, 6, 19, 13, 8, 55, 123}, "Sat Dec 19 13:08:55"},
    {{2024, 3, 0, 3, 0, 0, 0, 0}, "Sun Mar  3 00:00:00"},  // blank before a single digit
    {{2024, 1, 1, 1, 23, 59, 59, 999}, "Mon Jan  1 23:59:59"},
    {{2024, 7, 4, 31, 9, 5, 7, 0}, "Thu Jul 31 09:05:07"},
};

TEST(FormatLogTime, EnglishLikeAsctime)
{
    for (const TimeCase &c : kTimeCases) {
        char text[kLogTimeTextSize];
        ASSERT_TRUE(FormatLogTime(c.clock, text));
        EXPECT_STREQ(text, c.text);
    }
}

TEST(FormatLogTime, FieldsOutOfRangeGiveNoText)
{
    const LogClock bad[] = {
        {2024, 0, 1, 1, 0, 0, 0, 0},  {2024, 13, 1, 1, 0, 0, 0, 0}, {2024, 1, 7, 1, 0, 0, 0, 0},
        {2024, 1, 1, 0, 0, 0, 0, 0},  {2024, 1, 1, 32, 0, 0, 0, 0}, {2024, 1, 1, 1, 24, 0, 0, 0},
        {2024, 1, 1, 1, 0, 60, 0, 0},
    };
    for (const LogClock &clock : bad) {
        char text[kLogTimeTextSize] = "x";
        EXPECT_FALSE(FormatLogTime(clock, text));
        EXPECT_STREQ(text, "");
    }
}

TEST(DebugLogFilePath, JoinsLikeAFileSystemPath)
{
    EXPECT_EQ(DebugLogFilePath(L"C:\\logs"), L"C:\\logs\\Mirvane.log");
    EXPECT_EQ(DebugLogFilePath(L"C:\\logs\\"), L"C:\\logs\\Mirvane.log");
    EXPECT_EQ(DebugLogFilePath(L"C:/logs/"), L"C:/logs/Mirvane.log");
    EXPECT_EQ(DebugLogFilePath(L"logs"), L"logs\\Mirvane.log");
    EXPECT_EQ(DebugLogFilePath(L"C:"), L"C:Mirvane.log");
    EXPECT_EQ(DebugLogFilePath(L""), L"Mirvane.log");
}

struct SameCase {
    const wchar_t *a;
    const wchar_t *b;
    bool same;
};

const SameCase kSameCases[] = {
    {L"C:\\logs", L"C:\\logs", true},
    {L"C:\\logs", L"C:\\logs\\", true},           // trailing separator
    {L"C:\\logs\\a", L"C:/logs/a", true},         // slashes
    {L"C:\\logs\\a", L"C:\\\\logs//\\a", true},   // runs of separators
    {L"", L"", true},
    {L"C:\\logs", L"c:\\logs", false},            // exact case
    {L"C:\\logs", L"C:\\Logs", false},
    {L"C:\\logs", L"C:logs", false},              // root directory matters
    {L"\\logs", L"logs", false},
    {L"\\\\server\\logs", L"\\server\\logs", false},  // network path
    {L"C:\\logs", L"C:\\logs\\a", false},
    {L"C:\\logs", L"", false},
};

TEST(SameLogDirectory, ComparesElementByElement)
{
    for (const SameCase &c : kSameCases) {
        EXPECT_EQ(SameLogDirectory(c.a, c.b), c.same) << c.a << " / " << c.b;
        EXPECT_EQ(SameLogDirectory(c.b, c.a), c.same) << c.b << " / " << c.a;
    }
}

TEST(IsAbsoluteLogDirectory, DriveWithRootOrNetworkPath)
{
    EXPECT_TRUE(IsAbsoluteLogDirectory(L"C:\\logs"));
    EXPECT_TRUE(IsAbsoluteLogDirectory(L"d:/"));
    EXPECT_TRUE(IsAbsoluteLogDirectory(L"\\\\server\\share"));
    EXPECT_FALSE(IsAbsoluteLogDirectory(L"logs"));
    EXPECT_FALSE(IsAbsoluteLogDirectory(L"C:logs"));
    EXPECT_FALSE(IsAbsoluteLogDirectory(L"\\logs"));
    EXPECT_FALSE(IsAbsoluteLogDirectory(L""));
}

struct FoldCase {
    const char *name;
    const char *text;
    const char *folded;
};

const FoldCase kFoldCases[] = {
    {"NoLineBreak", "Sim 1.2", "Sim 1.2"},
    {"EachKindIsOneBlank", "a\r\nb\nc\rd", "a b c d"},
    {"LineBreaksInARowEachCount", "a\n\r\n\rb", "a   b"},
    {"LineBreaksAtTheEndAreDropped", "Version 1.2.0\nbed\r\n\n\r", "Version 1.2.0 bed"},
    {"LeadingLineBreakIsInside", "\nx", " x"},
    {"BlanksStay", " a \n b ", " a   b "},
    {"OnlyLineBreaks", "\r\n\n", ""},
    {"Empty", "", ""},
};

TEST(FoldLineBreaks, MakesOneLine)
{
    for (const FoldCase &c : kFoldCases) {
        char out[32];
        std::memset(out, 'x', sizeof(out));
        FoldLineBreaks(c.text, out, sizeof(out));
        EXPECT_STREQ(out, c.folded) << c.name;
    }
}

TEST(FoldLineBreaks, CutsToTheBuffer)
{
    char out[5];
    FoldLineBreaks("ab\r\ncdef", out, sizeof(out));
    EXPECT_STREQ(out, "ab c");
    char one[1] = {'x'};
    FoldLineBreaks("abc", one, sizeof(one));
    EXPECT_STREQ(one, "");
}

}  // namespace
