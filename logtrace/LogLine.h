// LogLine.h - the shapes of the API call log's lines: the ctime-like time
// text, the timestamped line and the indented line of the banners.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// A local time as the platform gives it (the fields of SYSTEMTIME).
struct LocalClock {
    uint16_t year;
    uint16_t month;      // 1 = January
    uint16_t dayOfWeek;  // 0 = Sunday
    uint16_t day;
    uint16_t hour;
    uint16_t minute;
    uint16_t second;
    uint16_t milliseconds;
};

// The 24 characters of ctime and its line feed, "Sat Dec  5 13:08:55 2026\n",
// with the English names whatever the locale (the library never sets one).
// 0 on success; -1 for a field out of range, `text` then unchanged.
int FormatClockText(const LocalClock &clock, std::wstring &text);

// A formatted line holds at most this many characters; a longer one is cut
// there and so loses its line feed.
constexpr size_t kMaxLogLineLength = 4095;

// "%.19s.%.3hu - %s\n": the time text up to the seconds (the year is left
// off), the milliseconds in three digits, the line's text.
std::wstring TimestampedLine(std::wstring_view clockText, uint16_t milliseconds,
                             std::wstring_view text);

// "%23s   %s\n" formatted with the empty text: 26 blanks, the text, a line
// feed.
std::wstring IndentedLine(std::wstring_view text);
