#include "base/TextToNumber.h"

namespace {

// The white space of the C locale; nothing beyond ASCII counts.
bool IsBlank(wchar_t c)
{
    return c == L' ' || (c >= L'\t' && c <= L'\r');
}

int HexDigit(wchar_t c)
{
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'a' && c <= L'f')
        return c - L'a' + 10;
    if (c >= L'A' && c <= L'F')
        return c - L'A' + 10;
    return -1;
}

// Reads like the runtime's "%x" or "%d": leading blanks, an optional sign,
// for base 16 an optional 0x or 0X (whose 0 alone is already a number),
// then the longest run of digits; the value wraps modulo 2^32 (the
// runtimes' own scanners disagree on overflow, so none of them is used).
// False when no digit is read.
bool ScanNumber(const std::wstring &text, unsigned base, uint32_t &value)
{
    size_t i = 0;
    const size_t n = text.size();
    while (i < n && IsBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == L'-' || text[i] == L'+'))
        negative = text[i++] == L'-';
    bool digits = false;
    if (base == 16 && i + 1 < n && text[i] == L'0' && (text[i + 1] == L'x' || text[i + 1] == L'X')) {
        digits = true;
        i += 2;
    }
    uint32_t number = 0;
    for (; i < n; ++i) {
        int digit = HexDigit(text[i]);
        if (digit < 0 || static_cast<unsigned>(digit) >= base)
            break;
        number = number * base + static_cast<uint32_t>(digit);
        digits = true;
    }
    if (!digits)
        return false;
    value = negative ? 0u - number : number;
    return true;
}

}  // namespace

uint32_t TextToNumber(const std::wstring &text)
{
    size_t first = 0;
    size_t last = text.size();
    while (first < last && IsBlank(text[first]))
        ++first;
    while (last > first && IsBlank(text[last - 1]))
        --last;
    std::wstring trimmed = text.substr(first, last - first);

    uint32_t value = 0;
    bool read;
    if (trimmed.find(L"0x") != std::wstring::npos) {
        // The first two characters go, wherever the 0x stands.
        read = ScanNumber(trimmed.substr(2), 16, value);
    } else if (trimmed.find(L'h') != std::wstring::npos) {
        std::wstring digits;
        for (wchar_t c : trimmed)
            if (c != L'h')
                digits += c;
        read = ScanNumber(digits, 16, value);
    } else {
        read = ScanNumber(trimmed, 10, value);
    }
    if (!read)
        throw ConversionError();
    return value;
}
