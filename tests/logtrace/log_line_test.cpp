#include <gtest/gtest.h>

#include "logtrace/LogLine.h"
#include "base/OneByteText.h"

namespace {

struct ClockCase {
    LocalClock clock;
    const wchar_t *text;
};

const ClockCase kClockCases[] = {
    {{2026, 12, 6, 5, 13, 8, 55, 42}, L"Sat Dec  5 13:08:55 2026\n"},  // blank before one digit
    {{2027, 1, 0, 31, 0, 0, 0, 0}, L"Sun Jan 31 00:00:00 2027\n"},
    {{1999, 7, 3, 14, 23, 59, 59, 999}, L"Wed Jul 14 23:59:59 1999\n"},
    {{2024, 2, 4, 29, 9, 5, 7, 0}, L"Thu Feb 29 09:05:07 2024\n"},
};

TEST(LogClock, CtimeTextWithEnglishNames)
{
    for (const ClockCase &c : kClockCases) {
        std::wstring text;
        EXPECT_EQ(FormatClockText(c.clock, text), 0);
        EXPECT_EQ(text, c.text);
    }
}

TEST(LogClock, FieldOutOfRangeFailsAndLeavesText)
{
    const LocalClock bad[] = {
        {2026, 13, 1, 1, 0, 0, 0, 0},
        {2026, 0, 1, 1, 0, 0, 0, 0},
        {2026, 5, 7, 1, 0, 0, 0, 0},
        {2026, 5, 1, 0, 0, 0, 0, 0},
        {2026, 5, 1, 1, 24, 0, 0, 0},
    };
    for (const LocalClock &clock : bad) {
        std::wstring text = L"unchanged";
        EXPECT_NE(FormatClockText(clock, text), 0);
        EXPECT_EQ(text, L"unchanged");
    }
}

TEST(LogLine, TimestampLeavesOffTheYearAndPadsMilliseconds)
{
    const wchar_t *clock = L"Sat Dec  5 13:08:55 2026\n";
    EXPECT_EQ(TimestampedLine(clock, 42, L"text"), L"Sat Dec  5 13:08:55.042 - text\n");
    EXPECT_EQ(TimestampedLine(clock, 0, L""), L"Sat Dec  5 13:08:55.000 - \n");
    EXPECT_EQ(TimestampedLine(clock, 999, L"a\nb"), L"Sat Dec  5 13:08:55.999 - a\nb\n");
}

TEST(LogLine, LongLineIsCutAndLosesItsLineFeed)
{
    const wchar_t *clock = L"Sat Dec  5 13:08:55 2026\n";
    const size_t stamp = 26;  // "Sat Dec  5 13:08:55.042 - "
    std::wstring fits(kMaxLogLineLength - stamp - 1, L'x');
    std::wstring line = TimestampedLine(clock, 1, fits);
    EXPECT_EQ(line.size(), kMaxLogLineLength);
    EXPECT_EQ(line.back(), L'\n');

    line = TimestampedLine(clock, 1, fits + L"y");
    EXPECT_EQ(line.size(), kMaxLogLineLength);
    EXPECT_EQ(line.back(), L'y');

    line = IndentedLine(std::wstring(5000, L'z'));
    EXPECT_EQ(line.size(), kMaxLogLineLength);
    EXPECT_EQ(line.back(), L'z');
}

TEST(LogLine, IndentedLineHasTwentySixBlanks)
{
    EXPECT_EQ(IndentedLine(L"text"), std::wstring(26, L' ') + L"text\n");
    EXPECT_EQ(IndentedLine(L"a\n"), std::wstring(26, L' ') + L"a\n\n");
}

struct ByteCase {
    const wchar_t *text;
    std::string bytes;
    bool complete;
};

const ByteCase kByteCases[] = {
    {L"plain", "plain", true},
    {L"a\nb\n", "a\r\nb\r\n", true},
    {L"\r\n", "\r\r\n", true},  // an own CR stays before the CR LF
    {L"\u00AB\u00E4\u00FF\u00BB", "\xAB\xE4\xFF\xBB", true},
    {L"ab\u0100cd\n", "ab", false},  // stops at 256: the rest and the line end are lost
    {L"\u20AC", "", false},
    {L"", "", true},
};

TEST(OneByteText, EachCharacterBelow256IsOneByte)
{
    for (const ByteCase &c : kByteCases) {
        std::string out = "prefix:";
        EXPECT_EQ(AppendOneByteText(c.text, out), c.complete) << c.bytes;
        EXPECT_EQ(out, "prefix:" + c.bytes);
    }
}

}  // namespace
