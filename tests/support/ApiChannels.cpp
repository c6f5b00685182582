#include "ApiChannels.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

namespace apitest {

ChannelUsageRecord AllRecords()
{
    ChannelUsageRecord all;
    for (int n : registry::ExistingBlocks()) {
        ChannelUsageRecord record;
        if (!registry::ReadRecord(n, record))
            continue;
        for (int t = 0; t < UsageMask::kWords; ++t)
            all.mask.words[t] |= record.mask.words[t];
        all.typeFlags |= record.typeFlags;
    }
    return all;
}

bool Marked(uint32_t deviceType, uint8_t index)
{
    return AllRecords().mask.Test(deviceType, index);
}

TARNI_STATUS SetNumber(TARNI_HANDLE channel, TARNI_PARAMETER parameter, TARNI_DWORD value)
{
    return CAN_SetValue(channel, parameter, &value, sizeof(value));
}

TARNI_STATUS GetNumber(TARNI_HANDLE channel, TARNI_PARAMETER parameter, TARNI_DWORD &value)
{
    return CAN_GetValue(channel, parameter, &value, sizeof(value));
}

TARNI_STATUS SetText(TARNI_HANDLE channel, TARNI_PARAMETER parameter, const std::string &text)
{
    std::string buffer = text;
    return CAN_SetValue(channel, parameter, buffer.data(), static_cast<TARNI_DWORD>(text.size() + 1));
}

TARNI_DWORD Number(TARNI_HANDLE channel, TARNI_PARAMETER parameter)
{
    TARNI_DWORD value = 0;
    return GetNumber(channel, parameter, value) == ZEKO_ERROR_OK ? value : 0xFFFFFFFFu;
}

CanMessage CanFrame(uint32_t id, uint8_t type, const std::vector<uint8_t> &data, int len)
{
    CanMessage m;
    std::memset(&m, 0, sizeof(m));
    m.ID = id;
    m.MSGTYPE = type;
    m.LEN = static_cast<TARNI_BYTE>(len < 0 ? data.size() : len);
    std::memcpy(m.DATA, data.data(), std::min<size_t>(data.size(), 8));
    return m;
}

}  // namespace apitest
