#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "base/StringTokenizer.h"

namespace {

struct SplitCase {
    const wchar_t *text;
    const wchar_t *separators;
    std::vector<std::wstring> tokens;
};

const SplitCase kSplitCases[] = {
    {L",,a,,b,", L",", {L"a", L"b"}},
    {L"", L",", {}},
    {L",,,", L",", {}},
    {L"f_clock = 80", L" =", {L"f_clock", L"80"}},
    {L"nom_brp==2", L" =", {L"nom_brp", L"2"}},
    {L"abc", L",", {L"abc"}},
    {L"abc", L"", {L"abc"}},                        // no separator at all
    {L"a\tb c", L" ", {L"a\tb", L"c"}},             // only the set's characters separate
    {L"line one\nline two\n\n", L"\n", {L"line one", L"line two"}},
};

TEST(StringTokenizer, Splits)
{
    for (const SplitCase &c : kSplitCases) {
        StringTokenizer tokenizer(c.text, c.separators);
        EXPECT_EQ(tokenizer.text, c.text);
        ASSERT_EQ(tokenizer.count, c.tokens.size()) << c.text;
        EXPECT_EQ(tokenizer.tokens.size(), c.tokens.size()) << c.text;
        for (size_t i = 0; i < c.tokens.size(); ++i)
            EXPECT_EQ(tokenizer.Token(i), c.tokens[i]) << c.text << " #" << i;
    }
}

TEST(StringTokenizer, SeparatorOutsideTheBasicPlane)
{
    // Native wide characters are 32 bits: a separator above U+FFFF is one character.
    const std::wstring separator(1, static_cast<wchar_t>(sizeof(wchar_t) > 2 ? 0x1F600 : 0xFFFD));
    StringTokenizer tokenizer(L"a" + separator + L"b", separator);
    ASSERT_EQ(tokenizer.count, 2u);
    EXPECT_EQ(tokenizer.Token(1), L"b");
}

TEST(StringTokenizer, AssignReplacesTheTokens)
{
    StringTokenizer tokenizer(L"a,b,c", L",");
    ASSERT_EQ(tokenizer.count, 3u);
    tokenizer.Assign(L"x y", L" ");
    EXPECT_EQ(tokenizer.separators, L" ");
    ASSERT_EQ(tokenizer.count, 2u);
    EXPECT_EQ(tokenizer.Token(0), L"x");

    tokenizer.text = L"p q r";
    tokenizer.Split();
    EXPECT_EQ(tokenizer.count, 3u);
    EXPECT_EQ(tokenizer.Token(2), L"r");
}

TEST(StringTokenizer, TokenPastTheEndThrows)
{
    StringTokenizer tokenizer(L"a,b", L",");
    EXPECT_THROW(tokenizer.Token(2), std::out_of_range);
    StringTokenizer empty(L"", L",");
    EXPECT_THROW(empty.Token(0), std::out_of_range);
}

}  // namespace
