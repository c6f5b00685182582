#include <gtest/gtest.h>

#include "channel/QuillmoreNames.h"

namespace {

struct NameCase {
    DeviceType type;
    uint8_t index;
    const wchar_t *net;
    const wchar_t *client;
    const wchar_t *marker;
};

const NameCase kNameCases[] = {
    {ZEKO_ISA, 1, L"Quillmore_ISA_16", L"Quillmore_ISA_16_Cl_", L"Quillmore_ISA_Cl"},
    {ZEKO_ISA, 8, L"Quillmore_ISA_9", L"Quillmore_ISA_9_Cl_", L"Quillmore_ISA_Cl"},
    {ZEKO_DNG, 1, L"Quillmore_DNG_16", L"Quillmore_DNG_16_Cl_", L"Quillmore_Dongle_Cl"},
    {ZEKO_PCI, 2, L"Quillmore_PCI_15", L"Quillmore_PCI_15_Cl_", L"Quillmore_2PCI_Cl"},
    {ZEKO_USB, 1, L"Quillmore_USB_16", L"Quillmore_USB_16_Cl_", L"Quillmore_USB_Cl"},
    {ZEKO_USB, 2, L"Quillmore_USB_15", L"Quillmore_USB_15_Cl_", L"Quillmore_2USB_Cl"},
    {ZEKO_USB, 16, L"Quillmore_USB_1", L"Quillmore_USB_1_Cl_", L"Quillmore_USB_Cl"},
    {ZEKO_PCCARD, 2, L"Quillmore_PCC_15", L"Quillmore_PCC_15_Cl_", L"Quillmore_2PCC_Cl"},
    {ZEKO_LAN, 16, L"Quillmore_LAN_1", L"Quillmore_LAN_1_Cl_", L"Quillmore_LAN_Cl"},
    {ZEKO_USB, 0, L"Quillmore_USB", L"Quillmore_USB_Cl_", L"Quillmore_USB_Cl"},
    {ZEKO_VOKRCAN, 1, L"", L"", L""},
    {ZEKO_VIRTUAL, 1, L"", L"", L""},
    {9, 2, L"", L"", L""},
};

TEST(QuillmoreNames, NetClientAndMarkerNames)
{
    for (const NameCase &c : kNameCases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " index " << int(c.index));
        EXPECT_EQ(BuildNetName(c.type, c.index), c.net);
        EXPECT_EQ(BuildClientName(c.type, c.index), c.client);
        EXPECT_EQ(BuildMutexName(c.type, c.index), c.marker);
    }
}

TEST(QuillmoreNames, LongestClientNameFitsTheDriversNameField)
{
    size_t longest = 0;
    for (DeviceType t = 0; t <= 9; ++t)
        for (int i = 0; i <= 16; ++i)
            longest = std::max(longest, BuildClientName(t, static_cast<uint8_t>(i)).size());
    EXPECT_EQ(longest, 20u);
}

TEST(QuillmoreNames, DeviceTypeNames)
{
    const wchar_t *expected[] = {L"",         L"",         L"ZEKO_ISA",    L"ZEKO_DNG",
                                 L"ZEKO_PCI", L"ZEKO_USB", L"ZEKO_PCCARD", L"",
                                 L"ZEKO_LAN", L""};
    for (DeviceType t = 0; t <= 9; ++t)
        EXPECT_EQ(DeviceTypeName(t), expected[t]) << t;
}

struct OwnNameCase {
    DeviceType type;
    uint8_t index;
    const wchar_t *name;
    bool own;
};

const OwnNameCase kOwnNameCases[] = {
    {ZEKO_USB, 1, L"Quillmore_USB_16", true},
    {ZEKO_USB, 1, L"quillmore_usb_16", true},  // channels 1 and 2 ignore case
    {ZEKO_USB, 1, L"QUILLMORE_USB", true},     // the bare type name
    {ZEKO_USB, 1, L"Quillmore_USB_15", false},
    {ZEKO_USB, 2, L"Quillmore_USB_15", true},
    {ZEKO_USB, 2, L"quillmore_2usb", true},
    {ZEKO_USB, 2, L"Quillmore_USB", false},
    {ZEKO_USB, 3, L"Quillmore_USB_14", true},
    {ZEKO_USB, 3, L"quillmore_usb_14", false},  // others compare exactly
    {ZEKO_USB, 3, L"Quillmore_USB", false},
    {ZEKO_PCCARD, 2, L"Quillmore_2PCC", true},
    {ZEKO_DNG, 1, L"Quillmore_Dongle", false},  // joined by its own search only
    {ZEKO_USB, 1, L"", false},
    {ZEKO_VIRTUAL, 1, L"", false},  // a type without names owns nothing
    {ZEKO_VIRTUAL, 3, L"", false},
};

TEST(QuillmoreNames, OwnNetNames)
{
    for (const OwnNameCase &c : kOwnNameCases)
        EXPECT_EQ(IsOwnNetNameOf(c.type, c.index, c.name), c.own)
            << "type " << c.type << " index " << int(c.index);
}

// Names of any channel of the type: what a probe may remove.
struct LibraryNameCase {
    DeviceType type;
    const wchar_t *name;
    bool library;
};

const LibraryNameCase kLibraryNameCases[] = {
    {ZEKO_USB, L"Quillmore_USB_1", true},   // channel 16
    {ZEKO_USB, L"quillmore_2usb", true},    // channel 2, case ignored
    {ZEKO_ISA, L"Quillmore_ISA_9", true},   // channel 8, the last
    {ZEKO_ISA, L"Quillmore_ISA_8", false},  // no ninth ISA channel
    {ZEKO_DNG, L"Quillmore_Dongle", false}, // shared, but never registered by the library
    {ZEKO_USB, L"Quillmore_PCI_16", false}, // another type's
    {ZEKO_USB, L"Other net", false},
    {ZEKO_USB, L"", false},
};

TEST(QuillmoreNames, LibraryNetNames)
{
    for (const LibraryNameCase &c : kLibraryNameCases)
        EXPECT_EQ(IsLibraryNetName(c.type, c.name), c.library) << "type " << c.type;
}

}  // namespace
