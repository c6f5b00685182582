#include "base/StringTable.h"

bool LoadLangString(std::wstring &text, HMODULE module, uint32_t id, uint16_t language)
{
    const std::wstring_view found = LangString(module, id, language);
    if (found.empty())
        return false;
    text.assign(found);
    return true;
}

std::wstring_view LangString(HMODULE module, uint32_t id, uint16_t language)
{
    const uint32_t block = id / 16 + 1;
    if (block > 0xFFFF)
        return {};
    HRSRC resource = FindResourceExW(module, RT_STRING,
                                     MAKEINTRESOURCEW(block), language);
    if (!resource)
        return {};
    HGLOBAL loaded = LoadResource(module, resource);
    const auto *units = static_cast<const uint16_t *>(loaded ? LockResource(loaded) : nullptr);
    if (!units)
        return {};
    const size_t total = SizeofResource(module, resource) / sizeof(uint16_t);

    // Sixteen entries in order, each a count and that many code units.
    size_t position = 0;
    for (uint32_t entry = 0; entry < id % 16; ++entry) {
        if (position >= total)
            return {};
        position += 1 + units[position];
    }
    if (position >= total)
        return {};
    const size_t count = units[position];
    if (count > total - position - 1)
        return {};
    return std::wstring_view(reinterpret_cast<const wchar_t *>(units + position + 1), count);
}

int32_t ReplaceLineFeeds(std::wstring &text)
{
    int32_t replaced = 0;
    for (wchar_t &c : text) {
        if (c == L'\n') {
            c = L' ';
            ++replaced;
        }
    }
    return replaced;
}
