#include "logtrace/ChannelHandleName.h"

#include "base/WideFormat.h"

namespace {

// The named handles: short forms for channels 1 to 8 (but LAN), long forms
// for PCI and USB channels 9 to 16 and for every LAN channel.
struct NamedRange {
    ChannelHandle first;
    ChannelHandle last;
    unsigned firstIndex;
    const wchar_t *deviceWord;
};

const NamedRange kNamedRanges[] = {
    {0x21, 0x28, 1, L"ISA"},   {0x31, 0x31, 1, L"DNG"},   {0x41, 0x48, 1, L"PCI"},
    {0x409, 0x410, 9, L"PCI"}, {0x51, 0x58, 1, L"USB"},   {0x509, 0x510, 9, L"USB"},
    {0x61, 0x62, 1, L"PCC"},   {0x801, 0x810, 1, L"LAN"},
};

}  // namespace

std::wstring ChannelHandleNameOf(ChannelHandle handle)
{
    if (handle == 0)
        return L"ZEKO_NONEBUS";
    for (const NamedRange &range : kNamedRanges)
        if (handle >= range.first && handle <= range.last)
            return FormatWide(L"ZEKO_%sBUS%u", range.deviceWord,
                              range.firstIndex + (handle - range.first));
    return FormatWide(L"UNKNOWN_BUS - 0x%02X", static_cast<unsigned>(handle));
}
