// The exports that move frames and set identifier filters. The four frame
// exports add an inner guard around the caller's buffers and the driver
// call: a failure there gives 0x8000 and keeps the exit line.
#include <cstring>

#include "api/ExportFrame.h"

TARNI_STATUS TARNI_API CAN_Read(TARNI_HANDLE channel, CanMessage *message, CanTimestamp *timestamp)
{
    return RunExport(L"CAN_Read", [&]() -> ResultCode {
        ChannelHandle handle = channel;
        NormalizeChannelHandle(handle);
        g_api.LogParameters(L"CAN_Read",
                            FormatWide(L"Channel: 0x%02X, MessageBuffer: 0x%08X, TimestampBuffer: 0x%08X",
                                       handle, AddressText(message), AddressText(timestamp)));
        return WithChannel(handle, [&](CanChannel &c) {
            return InnerGuard([&]() -> ResultCode {
                if (!message)
                    return ZEKO_ERROR_ILLPARAMVAL;
                CanMessage own{};
                CanTimestamp ownTime{};
                ResultCode result = 0;
                c.Read(own, ownTime, &result);
                if ((result & ZEKO_ERROR_QRCVEMPTY) ||
                    (result & ZEKO_ERROR_ILLCLIENT) == ZEKO_ERROR_ILLCLIENT)
                    return result;
                WriteCaller(message, &own, 14);
                if (timestamp)
                    WriteCaller(timestamp, &ownTime, sizeof(ownTime));
                return result;
            });
        });
    });
}

TARNI_STATUS TARNI_API CAN_ReadFD(TARNI_HANDLE channel, CanMessageFD *message, TARNI_UINT64 *timestamp)
{
    return RunExport(L"CAN_ReadFD", [&]() -> ResultCode {
        ChannelHandle handle = channel;
        NormalizeChannelHandle(handle);
        g_api.LogParameters(L"CAN_ReadFD",
                            FormatWide(L"Channel: 0x%02X, MessageBuffer: 0x%08X, TimestampBuffer: 0x%08X",
                                       handle, AddressText(message), AddressText(timestamp)));
        return WithChannel(handle, [&](CanChannel &c) {
            return InnerGuard([&]() -> ResultCode {
                if (!message)
                    return ZEKO_ERROR_ILLPARAMVAL;
                ZekoDriverRecord record{};
                ResultCode result = 0;
                c.ReadFD(record, &result);
                return result;
            });
        });
    });
}

TARNI_STATUS TARNI_API CAN_Write(TARNI_HANDLE channel, CanMessage *message)
{
    return RunExport(L"CAN_Write", [&]() -> ResultCode {
        ChannelHandle handle = channel;
        NormalizeChannelHandle(handle);
        g_api.LogParameters(L"CAN_Write", FormatWide(L"Channel: 0x%02X, MessageBuffer: 0x%08X",
                                                     handle, AddressText(message)));
        return WithChannel(handle, [&](CanChannel &c) {
            return InnerGuard([&]() -> ResultCode {
                if (!message)
                    return ZEKO_ERROR_ILLPARAMVAL;
                CanMessage own{};
                ReadCaller(&own, message, 14);
                ResultCode result = 0;
                c.Write(own, &result);
                return result;
            });
        });
    });
}

TARNI_STATUS TARNI_API CAN_WriteFD(TARNI_HANDLE channel, CanMessageFD *message)
{
    return RunExport(L"CAN_WriteFD", [&]() -> ResultCode {
        ChannelHandle handle = channel;
        NormalizeChannelHandle(handle);
        g_api.LogParameters(L"CAN_WriteFD", FormatWide(L"Channel: 0x%02X, MessageBuffer: 0x%08X",
                                                       handle, AddressText(message)));
        return WithChannel(handle, [&](CanChannel &c) {
            return InnerGuard([&]() -> ResultCode {
                if (!message)
                    return ZEKO_ERROR_ILLPARAMVAL;
                CanMessageFD own{};
                ReadCaller(&own, message, 70);
                ZekoDriverRecord record{};
                ResultCode result = 0;
                c.WriteFD(record, &result);
                return result;
            });
        });
    });
}

TARNI_STATUS TARNI_API CAN_FilterMessages(TARNI_HANDLE channel, TARNI_DWORD fromID, TARNI_DWORD toID,
                                          TARNI_BYTE mode)
{
    return RunExport(L"CAN_FilterMessages", [&]() -> ResultCode {
        ChannelHandle handle = channel;
        NormalizeChannelHandle(handle);
        g_api.LogParameters(
            L"CAN_FilterMessages",
            FormatWide(mode ? L"Channel: 0x%02X, FromID: 0x%08X, ToID: 0x%08X, Mode: %d"
                            : L"Channel: 0x%02X, FromID: 0x%03X, ToID: 0x%03X, Mode: %d",
                       handle, fromID, toID, mode));
        return WithChannel(handle, [&](CanChannel &c) -> ResultCode {
            ResultCode result = 0;
            if (c.GetFilterState() == 1) {
                c.CloseFilter(&result);
                if (result != ZEKO_ERROR_OK)
                    return result;
            }
            c.FilterMessages(fromID, toID, mode, &result);
            return result;
        });
    });
}
