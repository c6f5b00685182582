/*
 * Checks the text that stands for a channel handle from three sides: a table of the values that
 * have a name, a table of near misses that must give the fallback text, and a sweep over every
 * 16-bit value. The first table proves that its 60 names exist, and the count of the sweep then
 * proves that there is no other. A named handle is a device type and an index: 0x58 is type 5,
 * index 8, and 0x509 is type 5, index 9. A new name needs a row in the first table and a higher
 * count.
 */
#include <gtest/gtest.h>

#include <set>

#include "logtrace/ChannelHandleName.h"

namespace {

struct NameCase {
    ChannelHandle handle;
    const wchar_t *name;
};

// Every named handle.
const NameCase kNamedHandles[] = {
    {0x0, L"ZEKO_NONEBUS"}, {0x21, L"ZEKO_ISABUS1"}, {0x22, L"ZEKO_ISABUS2"},
    {0x23, L"ZEKO_ISABUS3"}, {0x24, L"ZEKO_ISABUS4"}, {0x25, L"ZEKO_ISABUS5"},
    {0x26, L"ZEKO_ISABUS6"}, {0x27, L"ZEKO_ISABUS7"}, {0x28, L"ZEKO_ISABUS8"},
    {0x31, L"ZEKO_DNGBUS1"}, {0x41, L"ZEKO_PCIBUS1"}, {0x42, L"ZEKO_PCIBUS2"},
    {0x43, L"ZEKO_PCIBUS3"}, {0x44, L"ZEKO_PCIBUS4"}, {0x45, L"ZEKO_PCIBUS5"},
    {0x46, L"ZEKO_PCIBUS6"}, {0x47, L"ZEKO_PCIBUS7"}, {0x48, L"ZEKO_PCIBUS8"},
    {0x409, L"ZEKO_PCIBUS9"}, {0x40A, L"ZEKO_PCIBUS10"}, {0x40B, L"ZEKO_PCIBUS11"},
    {0x40C, L"ZEKO_PCIBUS12"}, {0x40D, L"ZEKO_PCIBUS13"}, {0x40E, L"ZEKO_PCIBUS14"},
    {0x40F, L"ZEKO_PCIBUS15"}, {0x410, L"ZEKO_PCIBUS16"}, {0x51, L"ZEKO_USBBUS1"},
    {0x52, L"ZEKO_USBBUS2"}, {0x53, L"ZEKO_USBBUS3"}, {0x54, L"ZEKO_USBBUS4"},
    {0x55, L"ZEKO_USBBUS5"}, {0x56, L"ZEKO_USBBUS6"}, {0x57, L"ZEKO_USBBUS7"},
    {0x58, L"ZEKO_USBBUS8"}, {0x509, L"ZEKO_USBBUS9"}, {0x50A, L"ZEKO_USBBUS10"},
    {0x50B, L"ZEKO_USBBUS11"}, {0x50C, L"ZEKO_USBBUS12"}, {0x50D, L"ZEKO_USBBUS13"},
    {0x50E, L"ZEKO_USBBUS14"}, {0x50F, L"ZEKO_USBBUS15"}, {0x510, L"ZEKO_USBBUS16"},
    {0x61, L"ZEKO_PCCBUS1"}, {0x62, L"ZEKO_PCCBUS2"}, {0x801, L"ZEKO_LANBUS1"},
    {0x802, L"ZEKO_LANBUS2"}, {0x803, L"ZEKO_LANBUS3"}, {0x804, L"ZEKO_LANBUS4"},
    {0x805, L"ZEKO_LANBUS5"}, {0x806, L"ZEKO_LANBUS6"}, {0x807, L"ZEKO_LANBUS7"},
    {0x808, L"ZEKO_LANBUS8"}, {0x809, L"ZEKO_LANBUS9"}, {0x80A, L"ZEKO_LANBUS10"},
    {0x80B, L"ZEKO_LANBUS11"}, {0x80C, L"ZEKO_LANBUS12"}, {0x80D, L"ZEKO_LANBUS13"},
    {0x80E, L"ZEKO_LANBUS14"}, {0x80F, L"ZEKO_LANBUS15"}, {0x810, L"ZEKO_LANBUS16"},
};

TEST(ChannelHandleName, EveryNamedHandle)
{
    for (const NameCase &c : kNamedHandles)
        EXPECT_EQ(ChannelHandleNameOf(c.handle), c.name) << std::hex << c.handle;
}

// Near misses: a plain split of 0x501 gives type 5, index 1, yet that name belongs to 0x51 alone.
// The number in the text is the whole value in upper-case hex, so 0x1509 may not pass for 0x509.
const NameCase kUnnamedHandles[] = {
    {0x501, L"UNKNOWN_BUS - 0x501"},    // the long form of a named short form
    {0x508, L"UNKNOWN_BUS - 0x508"},
    {0x221, L"UNKNOWN_BUS - 0x221"},
    {0x331, L"UNKNOWN_BUS - 0x331"},
    {0x401, L"UNKNOWN_BUS - 0x401"},
    {0x602, L"UNKNOWN_BUS - 0x602"},
    {0x49, L"UNKNOWN_BUS - 0x49"},      // short form of an index above 8
    {0x59, L"UNKNOWN_BUS - 0x59"},
    {0x81, L"UNKNOWN_BUS - 0x81"},      // LAN channels have long forms only
    {0x811, L"UNKNOWN_BUS - 0x811"},    // one past the LAN channels
    {0x800, L"UNKNOWN_BUS - 0x800"},    // index 0
    {0x50, L"UNKNOWN_BUS - 0x50"},
    {0x20, L"UNKNOWN_BUS - 0x20"},
    {0x05, L"UNKNOWN_BUS - 0x05"},      // at least two digits
    {0x0F, L"UNKNOWN_BUS - 0x0F"},
    {0x11, L"UNKNOWN_BUS - 0x11"},      // device types 1, 7 and 9 have no names
    {0x71, L"UNKNOWN_BUS - 0x71"},
    {0x91, L"UNKNOWN_BUS - 0x91"},
    {0x901, L"UNKNOWN_BUS - 0x901"},
    {0x29, L"UNKNOWN_BUS - 0x29"},      // one past the ISA channels
    {0x32, L"UNKNOWN_BUS - 0x32"},
    {0x63, L"UNKNOWN_BUS - 0x63"},
    {0x408, L"UNKNOWN_BUS - 0x408"},    // just below the long PCI range
    {0x411, L"UNKNOWN_BUS - 0x411"},    // just above it
    {0x509 | 0x1000, L"UNKNOWN_BUS - 0x1509"},  // no masking of high bits
    {0xFFFF, L"UNKNOWN_BUS - 0xFFFF"},
};

TEST(ChannelHandleName, FallbackForEveryOtherValue)
{
    for (const NameCase &c : kUnnamedHandles)
        EXPECT_EQ(ChannelHandleNameOf(c.handle), c.name) << std::hex << c.handle;
}

TEST(ChannelHandleName, SixtyNamesAcrossAllValues)
{
    // A set counts distinct names, not handles: two values with the same name add one entry.
    std::set<std::wstring> names;
    // The counter is wider than 16 bits, since one of 16 bits would wrap from 0xFFFF to 0 and the
    // loop would not end.
    for (uint32_t h = 0; h <= 0xFFFF; ++h) {
        std::wstring name = ChannelHandleNameOf(static_cast<ChannelHandle>(h));
        // With start position 0, rfind matches at the beginning only, so this leaves out the texts
        // that begin with the fallback prefix.
        if (name.rfind(L"UNKNOWN_BUS - 0x", 0) != 0)
            names.insert(name);
    }
    // None 1, ISA 8, DNG 1, PCI 16, USB 16, PCC 2 and LAN 16 make 60.
    EXPECT_EQ(names.size(), 60u);
}

}  // namespace
