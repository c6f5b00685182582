/*
 * Shapes the log's lines in memory, without touching a file. FormatClockText checks a local time
 * and spells it out, TimestampedLine puts the front of such a text before the message, and
 * IndentedLine fills the same columns with blanks. Both line builders finish in CutLine, so one
 * length limit holds for them.
 */
#include "logtrace/LogLine.h"

namespace {

const wchar_t kWeekdays[7][4] = {L"Sun", L"Mon", L"Tue", L"Wed", L"Thu", L"Fri", L"Sat"};
const wchar_t kMonths[12][4] = {L"Jan", L"Feb", L"Mar", L"Apr", L"May", L"Jun",
                                L"Jul", L"Aug", L"Sep", L"Oct", L"Nov", L"Dec"};

// `lead` stands in for a zero tens digit: 5 gives " 5" with a blank and "05" with L'0'. The value
// must be below 100, or the tens place is no longer a digit.
void AppendTwoDigits(std::wstring &out, unsigned value, wchar_t lead)
{
    out += value >= 10 ? static_cast<wchar_t>(L'0' + value / 10) : lead;
    out += static_cast<wchar_t>(L'0' + value % 10);
}

std::wstring CutLine(std::wstring line)
{
    if (line.size() > kMaxLogLineLength)
        line.resize(kMaxLogLineLength);
    return line;
}

}  // namespace

int FormatClockText(const LocalClock &clock, std::wstring &text)
{
    // Weekday and month index the name tables below, so they must be in range first. Second 60
    // admits a leap second.
    if (clock.dayOfWeek > 6 || clock.month < 1 || clock.month > 12 || clock.day < 1 ||
        clock.day > 31 || clock.hour > 23 || clock.minute > 59 || clock.second > 60 ||
        clock.year > 9999)
        return -1;
    std::wstring out;
    out.reserve(25);
    out += kWeekdays[clock.dayOfWeek];
    out += L' ';
    out += kMonths[clock.month - 1];
    out += L' ';
    AppendTwoDigits(out, clock.day, L' ');
    out += L' ';
    AppendTwoDigits(out, clock.hour, L'0');
    out += L':';
    AppendTwoDigits(out, clock.minute, L'0');
    out += L':';
    AppendTwoDigits(out, clock.second, L'0');
    out += L' ';
    // Four digits with leading zeros: 2026 gives 2, 0, 2, 6.
    for (unsigned divisor = 1000; divisor > 0; divisor /= 10)
        out += static_cast<wchar_t>(L'0' + clock.year / divisor % 10);
    out += L'\n';
    text = std::move(out);
    return 0;
}

std::wstring TimestampedLine(std::wstring_view clockText, uint16_t milliseconds,
                             std::wstring_view text)
{
    std::wstring line;
    // 19 time characters, the point, three digits, " - " and the line feed make 27.
    line.reserve(27 + text.size());
    line += clockText.substr(0, 19);
    line += L'.';
    // %.3hu: at least three digits.
    std::wstring digits = std::to_wstring(milliseconds);
    if (digits.size() < 3)
        line.append(3 - digits.size(), L'0');
    line += digits;
    line += L" - ";
    line += text;
    line += L'\n';
    return CutLine(std::move(line));
}

std::wstring IndentedLine(std::wstring_view text)
{
    std::wstring line(26, L' ');
    line += text;
    line += L'\n';
    return CutLine(std::move(line));
}
