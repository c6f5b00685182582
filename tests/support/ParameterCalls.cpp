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

void ParameterTest::SetUp()
{
    SimTest::SetUp();
    sim::SetDrivers(Drivers());
}

void ParameterTest::TearDown() { CAN_Uninitialize(ZEKO_NONEBUS); }
