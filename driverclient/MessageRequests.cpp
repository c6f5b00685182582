// MessageRequests.cpp - the classic message operations: write, read, the
// identifier ranges of a client (register, remove all) and the driver's
// text of a message. Exactly the 14 content bytes of a
// caller's CanMessage and the 8 of a CanTimestamp are read or written.
#include "driverclient/DriverClient.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "driverclient/CutText.h"
#include "driverclient/DebugLog.h"

static_assert(offsetof(CanMessage, DATA) + sizeof(CanMessage::DATA) == sizeof(ZekoWireMessage),
              "the message field is the content of a CanMessage");
static_assert(sizeof(CanTimestamp) == sizeof(ZekoWireTimestamp),
              "the time-stamp field is a CanTimestamp");

namespace {

void ToWire(ZekoWireMessage &field, const CanMessage &msg)
{
    std::memcpy(&field, &msg, sizeof(field));
}

void FromWire(CanMessage &msg, const ZekoWireMessage &field)
{
    std::memcpy(&msg, &field, sizeof(field));
}

// " %.2X" per data byte, as many as the length says and at most 8.
struct DataBytesText {
    explicit DataBytesText(const ZekoWireMessage &msg)
    {
        size_t count = msg.len < sizeof(msg.data) ? msg.len : sizeof(msg.data);
        text[0] = '\0';
        for (size_t i = 0; i < count; ++i)
            std::snprintf(text + 3 * i, sizeof(text) - 3 * i, " %.2X",
                          static_cast<unsigned>(msg.data[i]));
    }
    char text[40];
};

}  // namespace

ResultCode ZEKO_RegisterMsg(DeviceType d, uint8_t client, uint8_t net, const CanMessage *msgFrom,
                            const CanMessage *msgTo)
{
    static const char *const name = "ZEKO_RegisterMsg";
    OperationFrame frame(d, name);
    if (!frame.HasDevice())
        return ZEKO_ERROR_NODRIVER;
    if (DebugLogLevel >= 2) {
        if (msgFrom && msgTo)
            DebugLogPrintf(d,
                           "ZEKO_RegisterMsg -Enter  client=%u, net=%u, msgFrom.ID=%Xh, "
                           "msgTo.ID=%Xh, msgFrom.MSGTYPE=%Xh, msgTo.MSGTYPE=%Xh",
                           static_cast<unsigned>(client), static_cast<unsigned>(net), msgFrom->ID,
                           msgTo->ID, static_cast<unsigned>(msgFrom->MSGTYPE),
                           static_cast<unsigned>(msgTo->MSGTYPE));
        else
            DebugLogPrintf(d, "ZEKO_RegisterMsg -Enter  client=%u, net=%u",
                           static_cast<unsigned>(client), static_cast<unsigned>(net));
    }
    ZekoRegisterMsgRequest request{};
    request.client = client;
    request.net = net;
    if (msgFrom)
        ToWire(request.msgFrom, *msgFrom);
    else
        request.fromMissing = 1;
    if (msgTo)
        ToWire(request.msgTo, *msgTo);
    else
        request.toMissing = 1;
    StatusReply reply{};
    ResultCode result =
        frame.Send(ZEKO_FN_REGISTER_MSG, &request, sizeof(request), &reply, sizeof(reply));
    DebugLogLeaveLine(d, name, result);
    return result;
}

ResultCode ZEKO_RemoveAllMsgs(DeviceType d, uint8_t client, uint8_t net)
{
    static const char *const name = "ZEKO_RemoveAllMsgs";
    OperationFrame frame(d, name, FrameLock::None);
    if (!frame.HasDevice())
        return ZEKO_ERROR_NODRIVER;
    if (DebugLogLevel >= 2)
        DebugLogPrintf(d, "ZEKO_RemoveAllMsgs -Enter  hClient=%u", static_cast<unsigned>(client));
    ZekoRemoveAllMsgsRequest request{};
    request.client = client;
    request.net = net;
    StatusReply reply{};
    ResultCode result =
        frame.Send(ZEKO_FN_REMOVE_ALL_MSGS, &request, sizeof(request), &reply, sizeof(reply));
    DebugLogLeaveLine(d, name, result);
    return result;
}

ResultCode ZEKO_Write(DeviceType d, uint8_t client, uint8_t net, const CanMessage *msg,
                      const CanTimestamp *sendTime)
{
    static const char *const name = "ZEKO_Write";
    if (!msg)
        return ZEKO_ERROR_ILLPARAMVAL;
    OperationFrame frame(d, name);
    if (!frame.HasDevice())
        return ZEKO_ERROR_NODRIVER;
    ZekoWriteRequest request{};
    request.client = client;
    request.net = net;
    ToWire(request.msg, *msg);
    if (sendTime)
        std::memcpy(&request.sendTime, sendTime, sizeof(request.sendTime));
    if (DebugLogLevel >= 2)
        DebugLogPrintf(d, "ZEKO_Write -Enter  client=%u, net=%u, msg=%.3X %u%s, sendTime.millis=%u",
                       static_cast<unsigned>(client), static_cast<unsigned>(net), request.msg.id,
                       static_cast<unsigned>(request.msg.len), DataBytesText(request.msg).text,
                       request.sendTime.millis);
    StatusReply reply{};
    ResultCode result = frame.Send(ZEKO_FN_WRITE, &request, sizeof(request), &reply, sizeof(reply));
    DebugLogLeaveLine(d, name, result);
    return result;
}

ResultCode ZEKO_Read(DeviceType d, uint8_t client, CanMessage *msg, uint8_t *rcvNet,
                     CanTimestamp *timestamp)
{
    static const char *const name = "ZEKO_Read";
    if (!msg)
        return ZEKO_ERROR_ILLPARAMVAL;
    OperationFrame frame(d, name);
    if (!frame.HasDevice())
        return ZEKO_ERROR_NODRIVER;
    if (DebugLogLevel >= 2)
        DebugLogPrintf(d, "ZEKO_Read -Enter  client=%d", static_cast<int>(client));
    HandleRequest request{};
    request.handle = client;
    ZekoReadReply reply{};
    ResultCode failure = 0;
    ResultCode result;
    if (!DeviceRequest(frame.device(), ZEKO_FN_READ, &request, sizeof(request), &reply,
                       sizeof(reply), nullptr, &failure)) {
        result = failure;
    } else {
        // The caller relies on the record also with a status (0x20: the
        // queue is empty; bus errors come with their record).
        result = NtStatusToApiError(reply.status);
        FromWire(*msg, reply.msg);
        if (rcvNet)
            *rcvNet = reply.rcvNet;
        if (timestamp)
            std::memcpy(timestamp, &reply.time, sizeof(reply.time));
    }
    if (DebugLogLevel >= 2) {
        if (result == ZEKO_ERROR_OK) {
            char line[256];
            std::snprintf(line, sizeof(line), "ZEKO_Read -Leave  OK, client=%u, rcvNet=%u, msg=%.3X %u%s",
                          static_cast<unsigned>(client), static_cast<unsigned>(reply.rcvNet),
                          reply.msg.id, static_cast<unsigned>(reply.msg.len),
                          DataBytesText(reply.msg).text);
            DebugLogLine(d, line);
        } else if (IsQueueEmptyResult(result)) {
            DebugLogPrintf(d, "ZEKO_Read -Leave  OK, hClient=%u, Queue Empty",
                           static_cast<unsigned>(client));
        } else {
            DebugLogLeave(d, name, result);
        }
    }
    return result;
}

// Writes its name line at every level and no "-Enter" or "-Leave" line.
ResultCode ZEKO_Msg2Text(DeviceType d, const CanMessage *msg, char *text)
{
    static const char *const name = "ZEKO_Msg2Text";
    if (!msg || !text)
        return ZEKO_ERROR_ILLPARAMVAL;
    OperationFrame frame(d, name, FrameLock::DriverMutex, NameLine::AtEveryLevel);
    if (!frame.HasDevice())
        return ZEKO_ERROR_NODRIVER;
    ZekoMsg2TextRequest request{};
    ToWire(request.msg, *msg);
    ZekoMsg2TextReply reply{};
    ResultCode result =
        frame.Send(ZEKO_FN_MSG2TEXT, &request, sizeof(request), &reply, sizeof(reply));
    if (result == ZEKO_ERROR_OK)
        CopyCutText(text, ZEKO_MSG_TEXT_SIZE, reply.text, sizeof(reply.text));
    return result;
}
