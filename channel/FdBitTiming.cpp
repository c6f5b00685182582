#include "channel/FdBitTiming.h"

#include "base/StringTokenizer.h"
#include "base/TextToNumber.h"
#include "base/WideFormat.h"

namespace {

uint32_t BusSpeed(uint32_t clock, uint32_t brp, uint32_t tseg1, uint32_t tseg2)
{
    if (brp == 0)
        return 0;
    uint32_t divisor = (tseg1 + tseg2 + 1) * brp;  // wraps, as the driver computes it
    return divisor == 0 ? 0 : clock / divisor;
}

enum class KeyStore { Field, ClockMhz, Sampling };

struct KeyRule {
    const wchar_t *name;
    uint32_t bit;
    KeyStore store;
    uint32_t FdBitTiming::*field;  // for KeyStore::Field and the clock
};

// In the order in which a key is compared; the first match wins.
const KeyRule kKeyRules[] = {
    {L"f_clock", kKeyClock, KeyStore::Field, &FdBitTiming::f_clock},
    {L"f_clock_mhz", kKeyClock, KeyStore::ClockMhz, &FdBitTiming::f_clock},
    {L"nom_brp", kKeyNomBrp, KeyStore::Field, &FdBitTiming::nom_brp},
    {L"nom_tseg1", kKeyNomTseg1, KeyStore::Field, &FdBitTiming::nom_tseg1},
    {L"nom_tseg2", kKeyNomTseg2, KeyStore::Field, &FdBitTiming::nom_tseg2},
    {L"nom_sjw", kKeyNomSjw, KeyStore::Field, &FdBitTiming::nom_sjw},
    {L"nom_sam", kKeyNomSam, KeyStore::Sampling, nullptr},
    {L"data_brp", kKeyDataBrp, KeyStore::Field, &FdBitTiming::data_brp},
    {L"data_tseg1", kKeyDataTseg1, KeyStore::Field, &FdBitTiming::data_tseg1},
    {L"data_tseg2", kKeyDataTseg2, KeyStore::Field, &FdBitTiming::data_tseg2},
    {L"data_sjw", kKeyDataSjw, KeyStore::Field, &FdBitTiming::data_sjw},
    {L"data_ssp_offset", kKeyDataSspOffset, KeyStore::Field, &FdBitTiming::data_ssp_offset},
};

wchar_t AsciiLower(wchar_t c)
{
    return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

// Case-blind for ASCII letters only; every other character must match.
bool SameKey(const std::wstring &key, const wchar_t *name)
{
    size_t i = 0;
    for (; i < key.size() && name[i]; ++i)
        if (AsciiLower(key[i]) != name[i])
            return false;
    return i == key.size() && !name[i];
}

const KeyRule *FindKey(const std::wstring &key)
{
    for (const KeyRule &rule : kKeyRules)
        if (SameKey(key, rule.name))
            return &rule;
    return nullptr;
}

// The %d of the text form: fields of 2^31 and above show as negative.
int Signed(uint32_t value)
{
    return static_cast<int32_t>(value);
}

}  // namespace

ZekoFdTimingRecord TimingRequest(uint32_t kind, uint32_t index)
{
    ZekoFdTimingRecord record{};
    record.size = sizeof(record);
    record.type = ZEKO_PARAM_FD_TIMING;
    record.kind = kind;
    record.index = index;
    return record;
}

ZekoFdTimingRecord FdBitTiming::ToParamRecord() const
{
    ZekoFdTimingRecord record = TimingRequest(ZEKO_OBJECT_HARDWARE, 0);
    record.fClock = f_clock;
    record.nomBrp = nom_brp;
    record.nomTseg1 = nom_tseg1;
    record.nomTseg2 = nom_tseg2;
    record.nomSjw = nom_sjw;
    record.nomSam = nom_sam;
    record.dataBrp = data_brp;
    record.dataTseg1 = data_tseg1;
    record.dataTseg2 = data_tseg2;
    record.dataSjw = data_sjw;
    record.dataSspOffset = data_ssp_offset;
    return record;
}

std::wstring FdBitTiming::ToText() const
{
    return FormatWide(L"%s=%d,%s=%d,%s=%d,%s=%d,%s=%d,%s=%d,%s=%d,%s=%d,%s=%d",
                      L"f_clock", Signed(f_clock), L"nom_brp", Signed(nom_brp), L"nom_tseg1",
                      Signed(nom_tseg1), L"nom_tseg2", Signed(nom_tseg2), L"nom_sjw",
                      Signed(nom_sjw), L"data_brp", Signed(data_brp), L"data_tseg1",
                      Signed(data_tseg1), L"data_tseg2", Signed(data_tseg2), L"data_sjw",
                      Signed(data_sjw));
}

uint32_t FdBitTiming::NominalBitRate() const
{
    return BusSpeed(f_clock, nom_brp, nom_tseg1, nom_tseg2);
}

uint32_t FdBitTiming::DataBitRate() const
{
    return BusSpeed(f_clock, data_brp, data_tseg1, data_tseg2);
}

FdBitTiming FdBitTimingFromRecord(const ZekoFdTimingRecord &record)
{
    FdBitTiming timing;
    timing.f_clock = record.fClock;
    timing.nom_brp = record.nomBrp;
    timing.nom_tseg1 = record.nomTseg1;
    timing.nom_tseg2 = record.nomTseg2;
    timing.nom_sjw = record.nomSjw;
    timing.nom_sam = record.nomSam > 1 ? 1 : 0;
    timing.data_brp = record.dataBrp;
    timing.data_tseg1 = record.dataTseg1;
    timing.data_tseg2 = record.dataTseg2;
    timing.data_sjw = record.dataSjw;
    timing.data_ssp_offset = record.dataSspOffset;
    return timing;
}

FdBitTiming ParseFdBitrate(const std::wstring &text, uint32_t *keyMask)
{
    FdBitTiming timing;
    uint32_t mask = 0;
    StringTokenizer pairs(text, L",");
    StringTokenizer pair(std::wstring(), L" =");
    for (const std::wstring &piece : pairs.tokens) {
        pair.Assign(piece, L" =");
        if (pair.count != 2)
            continue;
        const KeyRule *rule = FindKey(pair.Token(0));
        if (!rule)
            continue;
        // A bad value raises before the mask is stored.
        uint32_t value = TextToNumber(pair.Token(1));
        switch (rule->store) {
        case KeyStore::Field:
            timing.*rule->field = value;
            break;
        case KeyStore::ClockMhz:
            timing.f_clock = value * 1000000u;
            break;
        case KeyStore::Sampling:
            timing.nom_sam = (value & 0xFF) > 1 ? 1 : 0;
            break;
        }
        mask |= rule->bit;
    }
    if (keyMask)
        *keyMask = mask;
    return timing;
}

bool CompleteFdBitrate(FdBitTiming &timing, uint32_t keyMask)
{
    const uint32_t required = keyMask & ~static_cast<uint32_t>(kKeyDataSspOffset | kKeyNomSam);
    const uint32_t nominal = kKeyClock | kKeyNomBrp | kKeyNomTseg1 | kKeyNomTseg2 | kKeyNomSjw;
    const uint32_t data = kKeyDataBrp | kKeyDataTseg1 | kKeyDataTseg2 | kKeyDataSjw;
    if (required == (nominal | data))
        return true;
    if (required != nominal)
        return false;
    timing.data_brp = timing.nom_brp;
    timing.data_tseg1 = timing.nom_tseg1;
    timing.data_tseg2 = timing.nom_tseg2;
    timing.data_sjw = timing.nom_sjw;
    return true;
}

FdBitTiming TimingOfBtr0Btr1(uint16_t btr0btr1)
{
    const uint32_t btr0 = btr0btr1 >> 8;
    const uint32_t btr1 = btr0btr1 & 0xFF;
    FdBitTiming timing;
    timing.f_clock = 8000000;
    timing.nom_brp = (btr0 & 0x3F) + 1;
    timing.nom_sjw = ((btr0 >> 6) & 3) + 1;
    timing.nom_tseg1 = (btr1 & 0x0F) + 1;
    timing.nom_tseg2 = ((btr1 >> 4) & 7) + 1;
    timing.nom_sam = static_cast<uint8_t>((btr1 >> 7) & 1);
    timing.data_brp = timing.nom_brp;
    timing.data_tseg1 = timing.nom_tseg1;
    timing.data_tseg2 = timing.nom_tseg2;
    timing.data_sjw = timing.nom_sjw;
    timing.data_ssp_offset = 0;
    return timing;
}

std::wstring BitrateToText(uint16_t btr0btr1)
{
    struct KnownRate {
        uint16_t code;
        const wchar_t *text;
    };
    static const KnownRate kKnownRates[] = {
        {0x0014, L"1 MBit/s"},     {0x0016, L"800 kBit/s"},   {0x001C, L"500 kBit/s"},
        {0x011C, L"250 kBit/s"},   {0x031C, L"125 kBit/s"},   {0x432F, L"100 kBit/s"},
        {0xC34E, L"95.23 kBit/s"}, {0x852B, L"83.33 kBit/s"}, {0x472F, L"50 kBit/s"},
        {0x1414, L"47.6 kBit/s"},  {0x8B2F, L"33.33 kBit/s"}, {0x532F, L"20 kBit/s"},
        {0x672F, L"10 kBit/s"},    {0x7F7F, L"5 kBit/s"},
    };
    for (const KnownRate &rate : kKnownRates)
        if (rate.code == btr0btr1)
            return rate.text;
    return FormatWide(L"0x%.4X", static_cast<unsigned>(btr0btr1));
}
