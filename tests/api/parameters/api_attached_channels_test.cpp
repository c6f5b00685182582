// ZEKO_ATTACHED_CHANNELS_COUNT and ZEKO_ATTACHED_CHANNELS: the channels
// that the drivers report, as records of 52 bytes written field by field.
#include <windows.h>

#include <cstring>

#include "ParameterCalls.h"

namespace {

constexpr size_t kRecord = 52;

class AttachedChannels : public ParameterTest {
protected:
    uint32_t Drivers() const override { return sim::Driver(ZEKO_USB) | sim::Driver(ZEKO_PCI); }
    void SetUp() override
    {
        ParameterTest::SetUp();
        SimHardwareProps pci = sim::Hardware("PCI card");
        pci.deviceId = 0x44;
        pci.controllerNumber = 1;
        sim::SetHardware(ZEKO_PCI, 1, pci);

        SimHardwareProps usb = sim::FdHardware("USB adapter");
        usb.deviceId = 0xDEADBEEF;
        usb.controllerNumber = 0x102;  // the record keeps the low byte
        sim::SetHardware(ZEKO_USB, 1, usb);

        // Handle 3: the second USB hardware in probe order is channel 2.
        SimHardwareProps longName = sim::Hardware("");
        std::strcpy(longName.name, "An adapter whose name is longer than the field");
        longName.interframeMax = 10;
        longName.digitalIo = 1;
        sim::SetHardware(ZEKO_USB, 3, longName);
    }
};

struct Expected {
    uint16_t handle;
    uint8_t type;
    uint8_t controller;
    uint32_t features;
    const char *name;
    uint32_t deviceId;
    uint32_t condition;
};

void ExpectRecord(const unsigned char *record, const Expected &e)
{
    uint16_t handle;
    uint32_t features, deviceId, condition;
    std::memcpy(&handle, record, 2);
    std::memcpy(&features, record + 4, 4);
    std::memcpy(&deviceId, record + 44, 4);
    std::memcpy(&condition, record + 48, 4);
    EXPECT_EQ(handle, e.handle);
    EXPECT_EQ(record[2], e.type) << std::hex << e.handle;
    EXPECT_EQ(record[3], e.controller) << std::hex << e.handle;
    EXPECT_EQ(features, e.features) << std::hex << e.handle;
    const size_t length = std::strlen(e.name);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(record + 8), length), e.name);
    EXPECT_EQ(record[8 + length], 0) << std::hex << e.handle;
    // Bytes that no field reaches keep what they held: the rest of the
    // name's field and the padding.
    for (size_t i = 8 + length + 1; i < 44; ++i)
        EXPECT_EQ(record[i], 0xA5) << std::hex << e.handle << " byte " << std::dec << i;
    EXPECT_EQ(deviceId, e.deviceId) << std::hex << e.handle;
    EXPECT_EQ(condition, e.condition) << std::hex << e.handle;
}

TEST_F(AttachedChannels, RecordsFieldByField)
{
    // Held by this process: its net bears the system's name.
    ASSERT_EQ(CAN_Initialize(ZEKO_USBBUS2, 0x001C, 0, 0, 0), 0u);

    params::Number count = params::Get(ZEKO_NONEBUS, ZEKO_ATTACHED_CHANNELS_COUNT, 1);
    ASSERT_EQ(count.result, 0u);
    ASSERT_EQ(count.value, 3u);

    TARNI_STATUS result = 0;
    std::vector<unsigned char> bytes =
        params::GetBytes(ZEKO_NONEBUS, ZEKO_ATTACHED_CHANNELS, 3 * kRecord + 4, &result);
    ASSERT_EQ(result, 0u);
    const Expected expected[] = {
        {ZEKO_PCIBUS1, ZEKO_PCI, 1, 0, "PCI card", 0x44, ZEKO_CHANNEL_AVAILABLE},
        {ZEKO_USBBUS1, ZEKO_USB, 2, 0x1, "USB adapter", 0xDEADBEEF, ZEKO_CHANNEL_AVAILABLE},
        {ZEKO_USBBUS2, ZEKO_USB, 0, 0x6, "An adapter whose name is longer ", 0,
         ZEKO_CHANNEL_OCCUPIED},
    };
    for (size_t i = 0; i < 3; ++i)
        ExpectRecord(bytes.data() + i * kRecord, expected[i]);
    // Beyond the records nothing is written.
    for (size_t i = 3 * kRecord; i < bytes.size(); ++i)
        EXPECT_EQ(bytes[i], 0xA5) << i;
}

TEST_F(AttachedChannels, BufferAndHandleRules)
{
    TARNI_STATUS result = 0;
    EXPECT_EQ(params::GetBytes(ZEKO_NONEBUS, ZEKO_ATTACHED_CHANNELS, 3 * kRecord - 1, &result),
              std::vector<unsigned char>(3 * kRecord - 1, 0xA5));
    EXPECT_EQ(result, ZEKO_ERROR_ILLPARAMVAL);
    for (TARNI_PARAMETER p : {ZEKO_ATTACHED_CHANNELS, ZEKO_ATTACHED_CHANNELS_COUNT})
        EXPECT_EQ(params::Get(ZEKO_USBBUS1, p).result, ZEKO_ERROR_ILLCLIENT) << int(p);

    // No channel at all: nothing is written, whatever the length.
    sim::Reset();
    sim::SetDrivers(Drivers());
    EXPECT_EQ(params::Get(ZEKO_NONEBUS, ZEKO_ATTACHED_CHANNELS_COUNT).value, 0u);
    EXPECT_EQ(params::GetBytes(ZEKO_NONEBUS, ZEKO_ATTACHED_CHANNELS, 0, &result),
              std::vector<unsigned char>());
    EXPECT_EQ(result, 0u);
}

}  // namespace
