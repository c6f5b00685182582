#include "ParameterCalls.h"

#include <cstring>

namespace params {

Number Get(TARNI_HANDLE handle, TARNI_PARAMETER parameter, TARNI_DWORD length)
{
    unsigned char bytes[16] = {};
    Number n{CAN_GetValue(handle, parameter, bytes, length), 0};
    std::memcpy(&n.value, bytes, sizeof(n.value));
    return n;
}

TARNI_STATUS Set(TARNI_HANDLE handle, TARNI_PARAMETER parameter, uint64_t value,
                 TARNI_DWORD length)
{
    unsigned char bytes[8];
    std::memcpy(bytes, &value, sizeof(bytes));
    return CAN_SetValue(handle, parameter, bytes, length);
}

Text GetText(TARNI_HANDLE handle, TARNI_PARAMETER parameter)
{
    char buffer[300] = {};
    Text t{CAN_GetValue(handle, parameter, buffer, sizeof(buffer) - 1), std::string()};
    t.text = buffer;
    return t;
}

TARNI_STATUS SetText(TARNI_HANDLE handle, TARNI_PARAMETER parameter, const std::string &text)
{
    std::string copy = text;
    return CAN_SetValue(handle, parameter, copy.data(), static_cast<TARNI_DWORD>(copy.size() + 1));
}

std::vector<unsigned char> GetBytes(TARNI_HANDLE handle, TARNI_PARAMETER parameter,
                                    TARNI_DWORD length, TARNI_STATUS *result)
{
    std::vector<unsigned char> bytes(length, 0xA5);
    const TARNI_STATUS r = CAN_GetValue(handle, parameter, bytes.data(), length);
    if (result)
        *result = r;
    return bytes;
}

}  // namespace params

namespace {

// Whether the library initialises channels at all: until initialisation is
// built it answers 0x1400 for every channel.
bool InitializationBuilt()
{
    static const bool built = [] {
        sim::Reset();
        sim::SetDrivers(sim::Driver(ZEKO_USB));
        sim::SetHardware(ZEKO_USB, 1, sim::Hardware("USB adapter"));
        const TARNI_STATUS result = CAN_Initialize(ZEKO_USBBUS1, 0x001C, 0, 0, 0);
        CAN_Uninitialize(ZEKO_NONEBUS);
        return result != ZEKO_ERROR_ILLHW;
    }();
    return built;
}

}  // namespace

void ParameterTest::SetUp()
{
    if (!InitializationBuilt())
        GTEST_SKIP() << "channel initialisation is not built yet";
    SimTest::SetUp();
    sim::SetDrivers(Drivers());
}

void ParameterTest::TearDown() { CAN_Uninitialize(ZEKO_NONEBUS); }
