#include "channel/QuillmoreNames.h"

#include "base/WideFormat.h"
#include "base/ChannelHandle.h"

namespace {

constexpr size_t kPrefixLength = 10;  // "Quillmore_"

wchar_t FoldAscii(wchar_t c)
{
    return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

// The type word of the names: the device type name without "ZEKO_", but
// "PCC" for the PC card.
std::wstring TypeWord(DeviceType deviceType)
{
    if (deviceType == ZEKO_PCCARD)
        return L"PCC";
    std::wstring name = DeviceTypeName(deviceType);
    return name.size() > 5 ? name.substr(5) : std::wstring();
}

}  // namespace

std::wstring DeviceTypeName(DeviceType deviceType)
{
    switch (deviceType) {
    case ZEKO_ISA: return L"ZEKO_ISA";
    case ZEKO_DNG: return L"ZEKO_DNG";
    case ZEKO_PCI: return L"ZEKO_PCI";
    case ZEKO_USB: return L"ZEKO_USB";
    case ZEKO_PCCARD: return L"ZEKO_PCCARD";
    case ZEKO_LAN: return L"ZEKO_LAN";
    default: return std::wstring();
    }
}

std::wstring BuildNetName(DeviceType deviceType, uint8_t index)
{
    std::wstring word = TypeWord(deviceType);
    if (word.empty())
        return word;
    if (index == 0)
        return FormatWide(L"Quillmore_%s", word.c_str());
    return FormatWide(L"Quillmore_%s_%d", word.c_str(), 17 - static_cast<int>(index));
}

std::wstring BuildClientName(DeviceType deviceType, uint8_t index)
{
    std::wstring name = BuildNetName(deviceType, index);
    if (!name.empty())
        name += L"_Cl_";
    return name;
}

std::wstring SecondChannelName(const std::wstring &bareName)
{
    if (bareName.size() < kPrefixLength)
        return bareName;
    std::wstring name = bareName;
    name.insert(kPrefixLength, 1, L'2');
    return name;
}

std::wstring BuildMutexName(DeviceType deviceType, uint8_t index)
{
    std::wstring name = BuildNetName(deviceType, 0);
    if (index == 2)
        name = SecondChannelName(name);
    if (deviceType == ZEKO_DNG)
        name = kDongleNetName;
    if (!name.empty())
        name += L"_Cl";
    return name;
}

bool EqualsIgnoringCase(const std::wstring &a, const std::wstring &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (FoldAscii(a[i]) != FoldAscii(b[i]))
            return false;
    }
    return true;
}

bool IsOwnNetNameOf(DeviceType deviceType, uint8_t index, const std::wstring &name)
{
    if (name.empty())
        return false;
    switch (index) {
    case 1:
        return EqualsIgnoringCase(name, BuildNetName(deviceType, 1)) ||
               EqualsIgnoringCase(name, BuildNetName(deviceType, 0));
    case 2:
        return EqualsIgnoringCase(name, BuildNetName(deviceType, 2)) ||
               EqualsIgnoringCase(name, SecondChannelName(BuildNetName(deviceType, 0)));
    default:
        return name == BuildNetName(deviceType, index);
    }
}

bool IsLibraryNetName(DeviceType deviceType, const std::wstring &name)
{
    for (uint32_t i = 1; i <= ChannelsPerType(deviceType); ++i) {
        if (IsOwnNetNameOf(deviceType, static_cast<uint8_t>(i), name))
            return true;
    }
    return false;
}
