// The criteria text of the channel look-up, the device-type names and the
// address rule.
#include <gtest/gtest.h>

#include "channel/LookupCriteria.h"
#include "base/TextToNumber.h"

namespace {

struct CriteriaCase {
    const wchar_t *text;
    uint32_t mask;
    const wchar_t *deviceType;  // the value of devicetype, when in the mask
    const wchar_t *other;       // the value of the other criterion in the mask
};

const CriteriaCase kCriteriaCases[] = {
    {L"devicetype=zeko_usb", 0x01, L"zeko_usb", nullptr},
    {L"DeviceType=ZEKO_USB", 0x01, L"ZEKO_USB", nullptr},  // keys are case-blind
    {L"devicetype = zeko_usb , controllernumber = 0", 0x05, L"zeko_usb", L"0"},
    {L"devicetype=", 0, nullptr, nullptr},                  // one token
    {L"device type=zeko_usb", 0, nullptr, nullptr},         // three tokens
    {L"devicetype=zeko_usb=1", 0, nullptr, nullptr},
    {L"devicetype=zeko_usb,devicetype=zeko_pci", 0x01, L"zeko_pci", nullptr},  // later wins
    {L"colour=blue,deviceid=0x10", 0x02, nullptr, L"0x10"},  // unknown key ignored
    {L",,,", 0, nullptr, nullptr},
    {L"", 0, nullptr, nullptr},
    {L"ipaddress=192.168.1.10", 0x08, nullptr, L"192.168.1.10"},
    {L"hardwarehandle 257", 0x10, nullptr, L"257"},  // a blank separates too
    {L"==controllernumber==3==", 0x04, nullptr, L"3"},
};

TEST(LookupCriteria, PairsKeysAndValues)
{
    for (const CriteriaCase &c : kCriteriaCases) {
        SCOPED_TRACE(testing::Message() << c.text);
        const LookupCriteria criteria = ParseLookupCriteria(c.text);
        EXPECT_EQ(criteria.mask, c.mask);
        if (c.deviceType)
            EXPECT_EQ(criteria.Value(kCriterionDeviceType), c.deviceType);
        if (c.other) {
            const uint32_t other = c.mask & ~uint32_t(kCriterionDeviceType);
            EXPECT_EQ(criteria.Value(other), c.other);
        }
    }
}

TEST(LookupCriteria, DeviceTypesByNameOrNumber)
{
    struct Case {
        const wchar_t *text;
        DeviceType type;
    };
    const Case cases[] = {
        {L"vokrcan", 1},   {L"ZEKO_ISA", 2},     {L"zeko_dng", 3},  {L"Zeko_Pci", 4},
        {L"zeko_usb", 5},  {L"zeko_pccard", 6},  {L"zeko_pcc", 6},  {L"zeko_virtual", 7},
        {L"zeko_lan", 8},  {L"5", 5},            {L"0x8", 8},       {L"2h", 2},
        {L" 4", 4},        {L"9", 0},            {L"0", 0},         {L"zeko_foo", 0},
        {L"", 0},          {L"zeko_usb ", 0},    {L"-1", 0},        {L"4294967301", 5},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DeviceTypeFromText(c.text), c.type) << c.text;
}

TEST(LookupCriteria, AnAddressNeedsFourPartsThatAreNotAllOnes)
{
    struct Case {
        const wchar_t *value;
        bool usable;
    };
    const Case cases[] = {
        {L"192.168.1.10", true},
        {L"192.168.001.010", true},  // usable; the texts are compared whole
        {L"192..168.1.10", true},    // consecutive dots count as one
        {L"192.168.1", false},
        {L"192.168.1.10.5", false},
        {L"255.255.255.255", false},
        {L"0.0.0.4294967295", false},  // parts are not cut to 8 bits
        {L"0xFF.0xFF.0xFF.0xFE", true},
        {L"256.0.0.0", true},  // 256 << 24 falls off: combined 0
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsUsableIpAddress(c.value), c.usable) << c.value;
    EXPECT_THROW(IsUsableIpAddress(L"192.168.x.10"), ConversionError);
}

}  // namespace
