// The string-table walk and the line-feed replacement, on the tables that
// this executable carries as the library does.
#include <windows.h>

#include <gtest/gtest.h>

#include "api/ErrorText.h"

namespace {

struct LoadCase {
    uint32_t id;
    uint16_t language;
    const wchar_t *text;  // null: not found, the text stays as it was
};

const LoadCase kLoadCases[] = {
    {104, 0x09, L"No Error"},
    {103, 0x09, L"Tarnivella"},   // the module name: English only
    {103, 0x07, nullptr},
    {96, 0x09, nullptr},          // entry 0 of the name's block is absent
    {111, 0x0C, L"La queue de r\u00E9ception est vide "},
    {112, 0x10, L"La coda di ricezione \u00E8 stato letto troppo tardi"},  // next block, entry 0
    {131, 0x07, L"Eine Operation wurde erfolgreich durchgef\u00FChrt, aber "
                L"Unregelm\u00E4\u00DFigkeiten wurden registriert"},
    {132, 0x09, nullptr},         // past the texts, same block
    {199, 0x09, nullptr},
    {200, 0x0A, L"[%04d]  ENTRADA  '%s'"},
    {207, 0x10, L"[%04d]  UTENTE  '%s'"},  // the last entry of a short block
    {208, 0x09, nullptr},         // no block at all
    {104, 0x19, nullptr},         // no table of that language
    {0xFFFFFFFFu, 0x09, nullptr},
};

TEST(LoadLangString, WalksTheBlock)
{
    HMODULE module = GetModuleHandleW(nullptr);
    for (const LoadCase &c : kLoadCases) {
        std::wstring text = L"unchanged";
        EXPECT_EQ(LoadLangString(text, module, c.id, c.language), c.text != nullptr)
            << c.id << " " << c.language;
        EXPECT_EQ(text, c.text ? c.text : L"unchanged") << c.id << " " << c.language;
    }
}

TEST(ReplaceLineFeeds, OnlyLineFeedsBecomeBlanks)
{
    struct Case {
        const wchar_t *in;
        const wchar_t *out;
        int32_t count;
    };
    const Case cases[] = {
        {L"Driver 4.2\r\nBuild 7\r\n", L"Driver 4.2\r Build 7\r ", 2},
        {L"a\n\nb", L"a  b", 2},
        {L"no line feed", L"no line feed", 0},
        {L"", L"", 0},
    };
    for (const Case &c : cases) {
        std::wstring text = c.in;
        EXPECT_EQ(ReplaceLineFeeds(text), c.count);
        EXPECT_EQ(text, c.out);
    }
}

}  // namespace
