// Placeholder until channel initialisation is built: no channel can be
// attached yet, so there is nothing to uninitialise either.
#include "api/ChannelInitialization.h"

#include "api/ApiState.h"
#include "api/CanChannel.h"

ResultCode InitializeChannel(ChannelHandle, uint16_t, uint8_t, uint32_t, uint16_t)
{
    return ZEKO_ERROR_ILLHW;
}

ResultCode InitializeChannelFD(ChannelHandle, const std::string *)
{
    return ZEKO_ERROR_ILLHW;
}

ResultCode UninitializeChannel(ChannelHandle handle)
{
    if (handle == 0) {
        while (!g_api.channels.empty())
            g_api.channels.pop_front();
        return ZEKO_ERROR_OK;
    }
    CanChannel *channel = g_api.FindChannel(handle);
    if (!channel)
        return ZEKO_ERROR_NOT_INITIALIZED;
    g_api.channels.remove_if([channel](const auto &c) { return c.get() == channel; });
    return ZEKO_ERROR_OK;
}

void RemoveStaleNets() {}
