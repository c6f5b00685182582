#include "channel/LookupCriteria.h"

#include "channel/QuillmoreNames.h"
#include "base/StringTokenizer.h"
#include "base/TextToNumber.h"

namespace {

const wchar_t *const kKeys[] = {L"devicetype", L"deviceid", L"controllernumber", L"ipaddress",
                                L"hardwarehandle"};

int BitPosition(uint32_t criterion)
{
    for (int i = 0; i < 5; ++i) {
        if (kLookupCriteria[i] == criterion)
            return i;
    }
    return -1;
}

struct DeviceTypeRow {
    const wchar_t *names[2];
    DeviceType type;  // also the number that names it
};
const DeviceTypeRow kDeviceTypes[] = {
    {{L"vokrcan", nullptr}, 1},      {{L"zeko_isa", nullptr}, 2},
    {{L"zeko_dng", nullptr}, 3},     {{L"zeko_pci", nullptr}, 4},
    {{L"zeko_usb", nullptr}, 5},     {{L"zeko_pccard", L"zeko_pcc"}, 6},
    {{L"zeko_virtual", nullptr}, 7}, {{L"zeko_lan", nullptr}, 8},
};

}  // namespace

const std::wstring &LookupCriteria::Value(uint32_t criterion) const
{
    static const std::wstring none;
    const int position = BitPosition(criterion);
    return position < 0 ? none : values[position];
}

LookupCriteria ParseLookupCriteria(const std::wstring &text)
{
    LookupCriteria criteria;
    const StringTokenizer pairs(text, L",");
    for (const std::wstring &pair : pairs.tokens) {
        const StringTokenizer tokens(pair, L" =");
        if (tokens.count != 2)
            continue;
        const std::wstring &key = tokens.tokens.front();
        for (int i = 0; i < 5; ++i) {
            if (EqualsIgnoringCase(key, kKeys[i])) {
                criteria.values[i] = tokens.tokens.back();
                criteria.mask |= kLookupCriteria[i];
                break;
            }
        }
    }
    return criteria;
}

DeviceType DeviceTypeFromText(const std::wstring &text)
{
    // A text that is no number equals no row's number.
    uint32_t number = 0xFFFFFFFFu;
    try {
        number = TextToNumber(text);
    } catch (const ConversionError &) {
    }
    for (const DeviceTypeRow &row : kDeviceTypes) {
        for (const wchar_t *name : row.names) {
            if (name && EqualsIgnoringCase(text, name))
                return row.type;
        }
        if (number == row.type)
            return row.type;
    }
    return 0;
}

bool IsUsableIpAddress(const std::wstring &value)
{
    const StringTokenizer parts(value, L".");
    uint32_t combined = 0;
    int shift = 24;
    for (const std::wstring &part : parts.tokens) {
        const uint32_t number = TextToNumber(part);
        // Parts are not cut to 8 bits; beyond the fourth nothing is shifted in.
        if (shift >= 0)
            combined |= number << shift;
        shift -= 8;
    }
    return parts.count == 4 && combined != 0xFFFFFFFFu;
}
