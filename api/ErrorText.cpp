#include "api/ErrorText.h"

#include <algorithm>
#include <iterator>

namespace {

struct CodeText {
    ResultCode code;
    uint32_t id;
};

// Ids 124 to 126 are stored but no code names them.
constexpr CodeText kCodeTexts[] = {
    {ZEKO_ERROR_OK, 104},           {ZEKO_ERROR_XMTFULL, 105},
    {ZEKO_ERROR_OVERRUN, 106},      {ZEKO_ERROR_BUSLIGHT, 107},
    {ZEKO_ERROR_BUSHEAVY, 108},     {ZEKO_ERROR_BUSOFF, 109},
    {ZEKO_ERROR_BUSERROR, 110},     {ZEKO_ERROR_QRCVEMPTY, 111},
    {ZEKO_ERROR_QOVERRUN, 112},     {ZEKO_ERROR_QXMTFULL, 113},
    {ZEKO_ERROR_REGTEST, 114},      {ZEKO_ERROR_NODRIVER, 115},
    {ZEKO_ERROR_RESOURCE, 116},     {ZEKO_ERROR_ILLPARAMTYPE, 117},
    {ZEKO_ERROR_ILLPARAMVAL, 118},  {ZEKO_ERROR_ILLHW, 119},
    {ZEKO_ERROR_ILLNET, 119},       {ZEKO_ERROR_ILLCLIENT, 119},
    {ZEKO_ERROR_NOT_INITIALIZED, 120}, {ZEKO_ERROR_UNKNOWN, 121},
    {ZEKO_ERROR_HWINUSE, 122},      {ZEKO_ERROR_NETINUSE, 123},
    {ZEKO_ERROR_ILLFUNCTION, 127},  {ZEKO_ERROR_ILLMODE, 128},
    {ZEKO_ERROR_NOT_ALLOWED, 129},  {ZEKO_ERROR_BUSPASSIVE, 130},
    {ZEKO_ERROR_IRREGULARITIES, 131},
};

}  // namespace

bool LoadLangString(std::wstring &text, HMODULE module, uint32_t id, uint16_t language)
{
    const uint32_t block = id / 16 + 1;
    if (block > 0xFFFF)
        return false;
    HRSRC resource = FindResourceExW(module, RT_STRING,
                                     MAKEINTRESOURCEW(block), language);
    if (!resource)
        return false;
    HGLOBAL loaded = LoadResource(module, resource);
    const auto *units = static_cast<const uint16_t *>(loaded ? LockResource(loaded) : nullptr);
    if (!units)
        return false;
    const size_t total = SizeofResource(module, resource) / sizeof(uint16_t);

    // Sixteen entries in order, each a count and that many code units.
    size_t position = 0;
    for (uint32_t entry = 0; entry < id % 16; ++entry) {
        if (position >= total)
            return false;
        position += 1 + units[position];
    }
    if (position >= total)
        return false;
    const size_t count = units[position];
    if (count == 0 || count > total - position - 1)
        return false;
    text.assign(reinterpret_cast<const wchar_t *>(units + position + 1), count);
    return true;
}

uint32_t ErrorTextId(ResultCode code)
{
    auto it = std::find_if(std::begin(kCodeTexts), std::end(kCodeTexts),
                           [code](const CodeText &c) { return c.code == code; });
    return it == std::end(kCodeTexts) ? 0 : it->id;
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
