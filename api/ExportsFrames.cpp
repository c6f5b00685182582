// The exports that move frames and set identifier filters. The four frame
// exports add an inner guard around the caller's buffers and the driver
// call: a failure there gives 0x8000 and keeps the exit line.
#include "driverclient/DriverRecordConversion.h"
#include "api/ExportFrame.h"
#include "logtrace/MessageText.h"

namespace {

// The content of the records that cross the interface; a caller's
// structure may end without the padding.
constexpr size_t kMessageBytes = 14;
constexpr size_t kMessageFDBytes = 70;

// CAN_Read and CAN_ReadFD leave the caller's buffers untouched when the
// queue was empty or the handle was refused.
bool LeavesBuffersUntouched(ResultCode result)
{
    // ZEKO_ERROR_QRCVEMPTY counts even when other bits are set beside it. ZEKO_ERROR_ILLCLIENT is
    // made of several bits, so all of them must be present; a plain test for any of them would
    // also catch codes that share only some.
    return (result & ZEKO_ERROR_QRCVEMPTY) || (result & ZEKO_ERROR_ILLCLIENT) == ZEKO_ERROR_ILLCLIENT;
}

// The leading blank makes both direction words three characters wide, so that they take the same
// room in a trace line.
const wchar_t kReceived[] = L" IN";
const wchar_t kSent[] = L"OUT";

}  // namespace

TARNI_STATUS TARNI_API CAN_Read(TARNI_HANDLE channel, CanMessage *message, CanTimestamp *timestamp)
{
    return RunExport(L"CAN_Read", [&]() -> ResultCode {
        ChannelHandle handle = channel;
        NormalizeChannelHandle(handle);
        g_api.LogParametersFormat(
            L"CAN_Read", L"Channel: 0x%02X, MessageBuffer: 0x%08X, TimestampBuffer: 0x%08X",
            handle, AddressText(message), AddressText(timestamp));
        // The order of the checks shows in the result: a null message on a channel that is not
        // initialised gives ZEKO_ERROR_NOT_INITIALIZED, since the message is looked at only once
        // the channel is found.
        return WithChannel(handle, [&](CanChannel &c) {
            return InnerGuard([&]() -> ResultCode {
                // Tested before the read, so that no frame is taken from the queue when there is
                // nowhere to put it.
                if (!message)
                    return ZEKO_ERROR_ILLPARAMVAL;
                CanMessage own{};
                CanTimestamp ownTime{};
                ResultCode result = 0;
                // The read goes into local structures, and the caller's memory is touched only
                // after the result is known. That is what lets an empty queue leave both buffers
                // unchanged.
                c.Read(own, ownTime, &result);
                if (LeavesBuffersUntouched(result))
                    return result;
                // Also for a refused or failed read: the caller gets zeros.
                g_api.LogChannelMessage(ZEKO_LOGFLAG_CHANNEL_IN, handle, kReceived, [&] {
                    return MessageToText(HandleDeviceType(handle), &own);
                });
                // The message is copied before the timestamp. If the second copy fails, InnerGuard
                // returns 0x8000 although the message has already reached the caller.
                WriteCaller(message, &own, kMessageBytes);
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
        g_api.LogParametersFormat(
            L"CAN_ReadFD", L"Channel: 0x%02X, MessageBuffer: 0x%08X, TimestampBuffer: 0x%08X",
            handle, AddressText(message), AddressText(timestamp));
        return WithChannel(handle, [&](CanChannel &c) {
            return InnerGuard([&]() -> ResultCode {
                if (!message)
                    return ZEKO_ERROR_ILLPARAMVAL;
                // Zeroed so that a read which fails without filling the record is converted from
                // zeros and not from stack contents.
                DriverRecord record{};
                ResultCode result = 0;
                c.ReadFD(record, &result);
                if (LeavesBuffersUntouched(result))
                    return result;
                CanMessageFD own;
                BuildMessageFD(record, own);
                g_api.LogChannelMessage(ZEKO_LOGFLAG_CHANNEL_IN, handle, kReceived,
                                        [&] { return MessageFDToText(&own); });
                WriteCaller(message, &own, kMessageFDBytes);
                // The time is taken straight from the driver record, as the message structure is
                // filled separately. The timestamp is optional, and the field must not be wider
                // than the caller's TARNI_UINT64.
                if (timestamp)
                    WriteCaller(timestamp, &record.time, sizeof(record.time));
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
        g_api.LogParametersFormat(L"CAN_Write", L"Channel: 0x%02X, MessageBuffer: 0x%08X", handle,
                                  AddressText(message));
        return WithChannel(handle, [&](CanChannel &c) {
            return InnerGuard([&]() -> ResultCode {
                if (!message)
                    return ZEKO_ERROR_ILLPARAMVAL;
                // The channel changes MSGTYPE of its copy, never the caller's.
                CanMessage own{};
                // The caller's memory is read once. Both the trace text and the write use this
                // copy, so they agree even if the application changes its buffer in the meantime.
                ReadCaller(&own, message, kMessageBytes);
                // Logged before the write, unlike in CAN_Read, where the result decides whether
                // there is a message to log. An outgoing line therefore says that a frame was
                // handed over, not that the channel accepted it.
                g_api.LogChannelMessage(ZEKO_LOGFLAG_CHANNEL_OUT, handle, kSent, [&] {
                    return MessageToText(HandleDeviceType(handle), &own);
                });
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
        g_api.LogParametersFormat(L"CAN_WriteFD", L"Channel: 0x%02X, MessageBuffer: 0x%08X",
                                  handle, AddressText(message));
        return WithChannel(handle, [&](CanChannel &c) {
            return InnerGuard([&]() -> ResultCode {
                if (!message)
                    return ZEKO_ERROR_ILLPARAMVAL;
                CanMessageFD own;
                ReadCaller(&own, message, kMessageFDBytes);
                // The text is made from the caller's form of the message, before it is converted
                // to the driver's record. CAN_ReadFD logs the same form, so both directions read
                // alike in the trace.
                g_api.LogChannelMessage(ZEKO_LOGFLAG_CHANNEL_OUT, handle, kSent,
                                        [&] { return MessageFDToText(&own); });
                DriverRecord record;
                // The channel takes FD frames only as driver records; this is the counterpart of
                // BuildMessageFD in CAN_ReadFD.
                BuildDriverRecord(own, record);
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
        // Mode 0 prints identifiers with at least three hex digits, other modes with eight: 0x100
        // appears as 0x100 or as 0x00000100. The width is a minimum, so a larger identifier in
        // mode 0 is still printed whole.
        g_api.LogParametersFormat(L"CAN_FilterMessages",
                                  mode ? L"Channel: 0x%02X, FromID: 0x%08X, ToID: 0x%08X, Mode: %d"
                                       : L"Channel: 0x%02X, FromID: 0x%03X, ToID: 0x%03X, Mode: %d",
                                  handle, fromID, toID, mode);
        return WithChannel(handle, [&](CanChannel &c) -> ResultCode {
            ResultCode result = 0;
            // This step must succeed before the range is set. When it returns false, the code it
            // stored goes back to the caller and FilterMessages is not called.
            if (!c.CloseFullyOpenFilter(&result))
                return result;
            c.FilterMessages(fromID, toID, mode, &result);
            return result;
        });
    });
}
