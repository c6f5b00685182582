#include <gtest/gtest.h>

#include <cstring>

#include "base/TextToNumber.h"

namespace {

struct NumberCase {
    const wchar_t *text;
    uint32_t value;
};

const NumberCase kNumberCases[] = {
    {L"31", 31},
    {L"  0x1F  ", 31},
    {L"\t0x1F\r\n", 31},
    {L"1Fh", 31},
    {L"ah", 10},
    {L"hello", 14},          // h removed, "ello" read as hexadecimal
    {L"-1", 0xFFFFFFFF},
    {L"+7", 7},
    {L"12abc", 12},
    {L"0X1F", 0},            // capital X: decimal, stops at the X
    {L"0", 0},
    {L"007", 7},
    {L"2147483647", 0x7FFFFFFF},
    {L"2147483648", 0x80000000},
    {L"4294967295", 0xFFFFFFFF},
    {L"4294967296", 0},      // decimal wraps modulo 2^32
    {L"4294967297", 1},
    {L"-2147483648", 0x80000000},
    {L"99999999999", 0x4876E7FF},
    {L"0xFFFFFFFF", 0xFFFFFFFF},
    {L"0x100000000", 0},     // hexadecimal wraps too
    {L"0x123456789", 0x23456789},
    {L"0xffffffff1", 0xFFFFFFF1},
    {L"0x-1", 0xFFFFFFFF},   // the sign after the dropped characters
    {L"ab0x12", 0x12},       // the first two characters go, wherever the 0x is
    {L"0x0x12", 0x12},       // a second prefix is the scanner's own
    {L"0x0X12", 0x12},
    {L"0x0x", 0},            // a prefix without digits: its 0 is the number
    {L"0x 12", 0x12},        // the scanner skips leading blanks
    {L"0X1Fh", 0x1F},        // h removed, then the scanner takes 0X
    {L"hh1hh", 1},
    {L"-ah", 0xFFFFFFF6},
    {L"1 2", 1},             // inner blanks end the number
};

TEST(TextToNumber, Converts)
{
    for (const NumberCase &c : kNumberCases) {
        try {
            EXPECT_EQ(TextToNumber(c.text), c.value) << c.text;
        } catch (const ConversionError &) {
            ADD_FAILURE() << "no number in " << c.text;
        }
    }
}

const wchar_t *const kNoNumber[] = {
    L"", L"   ", L"10x5", L"xyz", L"0x", L"-", L"+", L"- 1", L"h", L"hhh", L"0xg", L"x1",
    L"\x0661",  // an Arabic-Indic digit is no digit here
};

TEST(TextToNumber, FailsWithoutADigit)
{
    for (const wchar_t *text : kNoNumber) {
        try {
            TextToNumber(text);
            ADD_FAILURE() << "a number in " << text;
        } catch (const ConversionError &e) {
            EXPECT_STREQ(e.what(), "Invalid conversion") << text;
        }
    }
}

TEST(TextToNumber, LeavesTheTextAlone)
{
    const std::wstring text = L"  1Fh ";
    EXPECT_EQ(TextToNumber(text), 31u);
    EXPECT_EQ(text, L"  1Fh ");
}

}  // namespace
