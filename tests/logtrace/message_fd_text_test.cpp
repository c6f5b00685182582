#include <gtest/gtest.h>

#include <cstring>

#include "logtrace/MessageText.h"
#include "tests/golden/FdTestData.h"

namespace {

std::wstring DataText(unsigned count)
{
    if (count == 0)
        return std::wstring();
    std::wstring text = L"Data=";
    static const wchar_t kHex[] = L"0123456789ABCDEF";
    for (unsigned i = 0; i < count; ++i)
        text += std::wstring(L"0x") + kHex[i >> 4] + kHex[i & 15] + L" ";
    return text;
}

struct TextCase {
    uint32_t id;
    uint8_t type;
    uint8_t dlc;
    const wchar_t *head;
    unsigned dataBytes;  // how many data bytes follow the head
};

const TextCase kTextCases[] = {
    // Flags: none, then each combination.
    {0x123, 0x00, 2, L" ID=0x0123, DLC=2, Len=2, ", 2},
    {0x123, 0x04, 1, L"[FD] ID=0x0123, DLC=1, Len=1, ", 1},
    {0x123, 0x08, 1, L"[BRS] ID=0x0123, DLC=1, Len=1, ", 1},
    {0x123, 0x10, 1, L"[ESI] ID=0x0123, DLC=1, Len=1, ", 1},
    {0x123, 0x0C, 1, L"[FD|BRS] ID=0x0123, DLC=1, Len=1, ", 1},
    {0x123, 0x14, 1, L"[FD|ESI] ID=0x0123, DLC=1, Len=1, ", 1},
    {0x123, 0x18, 1, L"[BRS|ESI] ID=0x0123, DLC=1, Len=1, ", 1},
    {0x123, 0x1C, 1, L"[FD|BRS|ESI] ID=0x0123, DLC=1, Len=1, ", 1},
    {0x123, 0xE0, 1, L" ID=0x0123, DLC=1, Len=1, ", 1},  // other bits show nothing
    // Identifiers: four digits at least for 11 bits, eight for 29 bits.
    {0x7, 0x00, 0, L" ID=0x0007, DLC=0, Len=0, ", 0},
    {0x12345, 0x00, 0, L" ID=0x12345, DLC=0, Len=0, ", 0},
    {0x1ABCDEF0, 0x02, 0, L" ID=0x1ABCDEF0, DLC= 0, Len=0, ", 0},
    {0x5, 0x02, 3, L" ID=0x00000005, DLC= 3, Len=3, ", 3},
    {0xFFFFFFFF, 0x02, 0, L" ID=0xFFFFFFFF, DLC= 0, Len=0, ", 0},
    // Lengths without the CAN FD bit: the DLC, at most 8.
    {0x1, 0x00, 8, L" ID=0x0001, DLC=8, Len=8, ", 8},
    {0x1, 0x00, 15, L" ID=0x0001, DLC=15, Len=8, ", 8},
    {0x1, 0x08, 12, L"[BRS] ID=0x0001, DLC=12, Len=8, ", 8},
    {0x1, 0x00, 255, L" ID=0x0001, DLC=255, Len=8, ", 8},
    // CAN FD lengths.
    {0x1, 0x04, 8, L"[FD] ID=0x0001, DLC=8, Len=8, ", 8},
    {0x1, 0x04, 9, L"[FD] ID=0x0001, DLC=9, Len=12, ", 12},
    {0x1, 0x04, 10, L"[FD] ID=0x0001, DLC=10, Len=16, ", 16},
    {0x1, 0x04, 11, L"[FD] ID=0x0001, DLC=11, Len=20, ", 20},
    {0x1, 0x04, 12, L"[FD] ID=0x0001, DLC=12, Len=24, ", 24},
    {0x1, 0x04, 13, L"[FD] ID=0x0001, DLC=13, Len=32, ", 32},
    {0x1, 0x04, 14, L"[FD] ID=0x0001, DLC=14, Len=48, ", 48},
    {0x1, 0x04, 15, L"[FD] ID=0x0001, DLC=15, Len=64, ", 64},
    {0x1ABCDEF0, 0x0E, 9, L"[FD|BRS] ID=0x1ABCDEF0, DLC= 9, Len=12, ", 12},
    // A DLC above 15 goes by its three low bits.
    {0x1, 0x04, 16, L"[FD] ID=0x0001, DLC=16, Len=0, ", 0},
    {0x1, 0x04, 17, L"[FD] ID=0x0001, DLC=17, Len=16, ", 16},
    {0x1, 0x04, 18, L"[FD] ID=0x0001, DLC=18, Len=32, ", 32},
    {0x1, 0x04, 19, L"[FD] ID=0x0001, DLC=19, Len=48, ", 48},
    {0x1, 0x04, 20, L"[FD] ID=0x0001, DLC=20, Len=16, ", 16},
    {0x1, 0x04, 21, L"[FD] ID=0x0001, DLC=21, Len=32, ", 32},
    {0x1, 0x04, 22, L"[FD] ID=0x0001, DLC=22, Len=48, ", 48},
    {0x1, 0x04, 23, L"[FD] ID=0x0001, DLC=23, Len=64, ", 64},
    {0x1, 0x04, 255, L"[FD] ID=0x0001, DLC=255, Len=64, ", 64},
    {0x1, 0x04, 248, L"[FD] ID=0x0001, DLC=248, Len=0, ", 0},
};

TEST(MessageFDToText, Frames)
{
    for (const TextCase &c : kTextCases) {
        CanMessageFD m = PatternedMessageFD(c.id, c.type, c.dlc, 0x00);
        EXPECT_EQ(MessageFDToText(&m), c.head + DataText(c.dataBytes))
            << std::hex << c.id << " type " << int(c.type) << std::dec << " dlc " << int(c.dlc);
    }
}

TEST(MessageFDToText, TheExampleFrame)
{
    CanMessageFD m = PatternedMessageFD(0x123, 0, 2, 0x00);
    m.DATA[0] = 0x11;
    m.DATA[1] = 0x22;
    m.DATA[2] = 0xAB;  // past the length: not shown
    EXPECT_EQ(MessageFDToText(&m), L" ID=0x0123, DLC=2, Len=2, Data=0x11 0x22 ");
    m.DATA[1] = 0xFE;
    EXPECT_EQ(MessageFDToText(&m), L" ID=0x0123, DLC=2, Len=2, Data=0x11 0xFE ");
}

TEST(MessageFDToText, RemoteFramesShowNoData)
{
    const struct {
        uint8_t type;
        uint8_t dlc;
        const wchar_t *text;
    } cases[] = {
        {0x01, 4, L" ID=0x0100, DLC=4, Len=4, RTR"},
        {0x01, 0, L" ID=0x0100, DLC=0, Len=0, RTR"},
        {0x05, 15, L"[FD] ID=0x0100, DLC=15, Len=64, RTR"},
        {0x03, 9, L" ID=0x00000100, DLC= 9, Len=8, RTR"},
    };
    for (const auto &c : cases) {
        CanMessageFD m = PatternedMessageFD(0x100, c.type, c.dlc, 0x00);
        EXPECT_EQ(MessageFDToText(&m), c.text);
    }
}

TEST(MessageFDToText, NullMessage)
{
    EXPECT_EQ(MessageFDToText(nullptr), L"");
}

}  // namespace
