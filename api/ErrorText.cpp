/*
 * Turns a result code into text in two steps: a search of a constant table gives a string id, and
 * the module's string table gives the wide text for that id and language. The text is then
 * converted to 8-bit form in stack buffers. The caller's buffer is written last, after the checks
 * and the conversion have passed, so a refusal leaves it as it was.
 */
#include "api/ErrorText.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string_view>

#include "base/GuardedCopy.h"
#include "base/StringTable.h"
#include "driverclient/Utilities.h"

namespace {

struct CodeText {
    ResultCode code;
    uint32_t id;
};

// The longest stored text has 98 characters; a caller's buffer of 256
// bytes holds every one.
constexpr size_t kLongestErrorText = 255;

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

uint32_t ErrorTextId(ResultCode code)
{
    auto it = std::find_if(std::begin(kCodeTexts), std::end(kCodeTexts),
                           [code](const CodeText &c) { return c.code == code; });
    // 0 can stand for "no text" because no entry has that id. The whole value must match:
    // ZEKO_ERROR_ILLNET gives 119, but a value that joins the bits of two codes gives 0 unless the
    // table lists that very value.
    return it == std::end(kCodeTexts) ? 0 : it->id;
}

ResultCode CopyErrorText(HMODULE module, ResultCode code, uint16_t language, char *buffer)
{
    const uint32_t id = ErrorTextId(code);
    if (id == 0)
        return ZEKO_ERROR_ILLPARAMVAL;
    const std::wstring_view text = LangString(module, id, language);
    if (text.empty() || !buffer || text.size() > kLongestErrorText)
        return ZEKO_ERROR_ILLPARAMVAL;
    // On the stack: the runtime's conversion takes a terminated text.
    wchar_t wide[kLongestErrorText + 1];
    char narrow[kLongestErrorText + 1];
    // The view has a length but promises no terminator, so one is added by hand. The size check
    // above keeps text.size() at 255 or less, which is the last index of the array.
    text.copy(wide, text.size());
    wide[text.size()] = L'\0';
    // The count takes in the terminator, so a text of 98 characters is passed as 99 and the strlen
    // below finds its end.
    if (!WideToNarrow(wide, narrow, static_cast<int>(text.size()) + 1))
        return ZEKO_ERROR_ILLPARAMVAL;
    WriteCaller(buffer, narrow, std::strlen(narrow) + 1);
    return ZEKO_ERROR_OK;
}
