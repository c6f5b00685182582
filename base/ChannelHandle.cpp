#include "base/ChannelHandle.h"

bool NormalizeChannelHandle(ChannelHandle &handle)
{
    if (handle == 0)
        return false;
    bool wrote = false;
    if (handle > 0x62 && (handle & 0xFF) > 0x10) {
        handle = handle & 0xFF;
        wrote = true;
    }
    if (handle < 0x63) {
        handle = static_cast<ChannelHandle>((handle & 0x0F) | (handle & 0xF0) << 4);
        wrote = true;
    }
    return wrote;
}

DeviceType HandleDeviceType(ChannelHandle handle)
{
    return handle <= 0x100 ? (handle >> 4) & 0x0F : handle >> 8;
}

uint8_t HandleIndex(ChannelHandle handle)
{
    return static_cast<uint8_t>(handle <= 0x100 ? handle & 0x0F : handle & 0xFF);
}

uint32_t ChannelsPerType(DeviceType deviceType)
{
    switch (deviceType) {
    case ZEKO_ISA: return 8;
    case ZEKO_DNG: return 1;
    case ZEKO_PCI: return 16;
    case ZEKO_USB: return 16;
    case ZEKO_PCCARD: return 2;
    case ZEKO_LAN: return 16;
    default: return 0;
    }
}

ResultCode CheckChannelHandle(ChannelHandle handle)
{
    if (handle == 0)
        return ZEKO_ERROR_IRREGULARITIES;
    uint8_t index = HandleIndex(handle);
    if (index == 0 || index > ChannelsPerType(HandleDeviceType(handle)))
        return ZEKO_ERROR_ILLCLIENT;
    return ZEKO_ERROR_OK;
}

ChannelHandle LongHandle(DeviceType deviceType, uint8_t index)
{
    return static_cast<ChannelHandle>(deviceType << 8 | index);
}

ChannelHandle TraceHandle(DeviceType deviceType, uint8_t index)
{
    if (deviceType != ZEKO_LAN && index <= 8)
        return static_cast<ChannelHandle>(deviceType << 4 | index);
    return LongHandle(deviceType, index);
}
