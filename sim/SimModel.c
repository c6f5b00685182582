/*
 * SimModel.c - the device model's request dispatch: checks each request of
 * the device protocol for its size, hands it to the object, parameter or
 * bus code, and builds the reply. A request too short for its record, or a
 * reply buffer too short for the reply, is refused with an NT error: the
 * caller then gets a failed DeviceIoControl and nothing is changed.
 */
#include "SimModel.h"

SimModel *g_model;

NTSTATUS SimModelInit(void)
{
    g_model = ExAllocatePoolWithTag(NonPagedPool, sizeof(SimModel), SIM_POOL_TAG);
    if (!g_model)
        return STATUS_INSUFFICIENT_RESOURCES;
    RtlZeroMemory(g_model, sizeof(SimModel));
    return STATUS_SUCCESS;
}

void SimModelShutdown(void)
{
    ULONG d;
    if (!g_model)
        return;
    for (d = 1; d < SIM_DRIVER_COUNT; d++)
        SimClearDriver(&g_model->drivers[d]);
    SimModelAfterRequest();  /* closes the clients' receive events */
    ExFreePoolWithTag(g_model, SIM_POOL_TAG);
    g_model = NULL;
}

void SimModelReset(void)
{
    ULONG d;
    for (d = 1; d < SIM_DRIVER_COUNT; d++) {
        SimDriverModel *driver = &g_model->drivers[d];
        SimClearDriver(driver);
        RtlZeroMemory(driver, sizeof(*driver));
        driver->number = d;
        SimDefaultDriverConfig(driver);
    }
    g_model->options.closeRemovesClients = 1;
}

void SimModelHandleClosed(ULONG driver, SimHandle *handle)
{
    if (g_model->options.closeRemovesClients)
        SimRemoveClientsOf(&g_model->drivers[driver], handle->serial);
}

/* The reply buffer, zeroed; ReplySize has made sure that it holds the record. */
static void *ReplyRecord(UCHAR *out, ULONG outLength, ULONG_PTR *information)
{
    RtlZeroMemory(out, outLength);
    *information = outLength;
    return out;
}

NTSTATUS SimReplyStatus(UCHAR *out, ULONG outLength, ULONG_PTR *information, ULONG status)
{
    ((StatusReply *)ReplyRecord(out, outLength, information))->status = status;
    return STATUS_SUCCESS;
}

void SimCopyText(char *to, ULONG size, const char *from)
{
    ULONG i = 0;
    if (size == 0)
        return;
    for (; from && i + 1 < size && from[i]; i++)
        to[i] = from[i];
    for (; i < size; i++)
        to[i] = 0;
}

BOOLEAN SimTextEqual(const char *a, const char *b)
{
    for (; *a && *a == *b; a++, b++)
        ;
    return *a == *b;
}

/* The smallest reply buffer of each function, checked once, before anything
 * is done: a request that cannot be answered must change nothing. */
static ULONG ReplySize(ULONG function)
{
    switch (function) {
    case ZEKO_FN_READ:             return sizeof(ZekoReadReply);
    case ZEKO_FN_WRITE_EX:         return sizeof(ZekoWriteExReply);
    case ZEKO_FN_READ_EX:          return sizeof(ZekoReadExReplyHeader);
    case ZEKO_FN_REGISTER_CLIENT:  return sizeof(ZekoRegisterClientReply);
    case ZEKO_FN_CONNECT_TO_NET:   return sizeof(ZekoConnectToNetReply);
    case ZEKO_FN_MSG2TEXT:         return sizeof(ZekoMsg2TextReply);
    case ZEKO_FN_GET_HW_PARAM:
    case ZEKO_FN_GET_NET_PARAM:
    case ZEKO_FN_GET_CLIENT_PARAM:
    case ZEKO_FN_GET_DRIVER_PARAM: return sizeof(ParamReply);
    case ZEKO_FN_VERSION_INFO:     return sizeof(ZekoVersionInfoReply);
    case ZEKO_FN_GET_PARAM:
    case ZEKO_FN_SET_PARAM:        return sizeof(ZekoParamErrorRecord);
    default:                       return sizeof(StatusReply);
    }
}

NTSTATUS SimModelRequest(ULONG number, SimHandle *handle, ULONG function,
                         const UCHAR *in, ULONG inLength,
                         UCHAR *out, ULONG outLength, ULONG_PTR *information)
{
    SimDriverModel *driver = &g_model->drivers[number];
    const HandleRequest *byHandle = (const HandleRequest *)in;

    g_model->requester = handle ? handle->processId : 0;
    if (outLength < ReplySize(function))
        return STATUS_BUFFER_TOO_SMALL;
    switch (function) {
    case ZEKO_FN_REGISTER_HARDWARE:
        NEED_IN(ZekoRegisterHardwareRequest);
        return SimReplyStatus(out, outLength, information,
            SimRegisterHardware(driver, (const ZekoRegisterHardwareRequest *)in));
    case ZEKO_FN_REGISTER_NET:
        NEED_IN(ZekoRegisterNetRequest);
        return SimReplyStatus(out, outLength, information,
            SimRegisterNet(driver, (const ZekoRegisterNetRequest *)in));
    case ZEKO_FN_REMOVE_NET:
        NEED_IN(HandleRequest);
        return SimReplyStatus(out, outLength, information, SimRemoveNet(driver, byHandle->handle));
    case ZEKO_FN_STATUS:
    case ZEKO_FN_GET_HARDWARE_STATUS: {
        SimHardware *hw;
        NEED_IN(HandleRequest);
        hw = SimFindHardware(driver, byHandle->handle);
        return SimReplyStatus(out, outLength, information, hw ? hw->state.busStatus : SIM_ILLHW);
    }
    case ZEKO_FN_RESET_HARDWARE:
        NEED_IN(HandleRequest);
        return SimReplyStatus(out, outLength, information,
                              SimResetHardware(driver, byHandle->handle));
    case ZEKO_FN_RESET_CLIENT:
        NEED_IN(HandleRequest);
        return SimReplyStatus(out, outLength, information, SimResetClient(driver, byHandle->handle));
    case ZEKO_FN_WRITE:
        NEED_IN(ZekoWriteRequest);
        return SimReplyStatus(out, outLength, information,
                              SimWrite(driver, (const ZekoWriteRequest *)in));
    case ZEKO_FN_READ: {
        ZekoReadReply *reply;
        NEED_IN(HandleRequest);
        reply = ReplyRecord(out, outLength, information);
        reply->status = SimRead(driver, byHandle->handle, reply);
        return STATUS_SUCCESS;
    }
    case ZEKO_FN_WRITE_EX: {
        const ZekoWriteExRequestHeader *header = (const ZekoWriteExRequestHeader *)in;
        ZekoWriteExReply *reply;
        ULONG offset = sizeof(*header), count, status = SIM_OK;
        NEED_IN(ZekoWriteExRequestHeader);
        reply = ReplyRecord(out, outLength, information);
        count = header->count < inLength - offset ? header->count : inLength - offset;
        /* Records follow one another, each as long as its size field. */
        while (status == SIM_OK && offset < sizeof(*header) + count) {
            const DriverRecord *record = (const DriverRecord *)(in + offset);
            ULONG left = sizeof(*header) + count - offset;
            if (left < offsetof(DriverRecord, data) ||
                record->size < offsetof(DriverRecord, data) || record->size > left ||
                record->size > sizeof(DriverRecord)) {
                status = SIM_ILLPARAMVAL;
                break;
            }
            status = SimWriteRecord(driver, record, record->size);
            if (status == SIM_OK)
                offset += record->size;
        }
        reply->status = status;
        reply->bytesWritten = offset - sizeof(*header);
        return STATUS_SUCCESS;
    }
    case ZEKO_FN_READ_EX: {
        const ZekoReadExRequest *request = (const ZekoReadExRequest *)in;
        ZekoReadExReplyHeader *reply;
        ULONG capacity, bytesRead = 0;
        ULONG client;
        NEED_IN(ZekoReadExRequest);
        /* The reply can be megabytes long: only what is written counts. */
        client = request->client;
        capacity = outLength - sizeof(*reply);
        if (request->count < capacity)
            capacity = request->count;
        reply = (ZekoReadExReplyHeader *)out;
        reply->status = SimReadRecords(driver, client, out + sizeof(*reply), capacity, &bytesRead);
        reply->bytesRead = bytesRead;
        *information = sizeof(*reply) + bytesRead;
        return STATUS_SUCCESS;
    }
    case ZEKO_FN_REGISTER_CLIENT: {
        ZekoRegisterClientReply *reply;
        UCHAR client = 0;
        ULONG status;
        NEED_IN(ZekoRegisterClientRequest);
        reply = ReplyRecord(out, outLength, information);
        status = SimRegisterClient(driver, handle, (const ZekoRegisterClientRequest *)in, &client);
        reply->status = status;
        reply->client = client;
        return STATUS_SUCCESS;
    }
    case ZEKO_FN_CONNECT_TO_NET: {
        const ZekoConnectToNetRequest *request = (const ZekoConnectToNetRequest *)in;
        ZekoConnectToNetReply *reply;
        char name[ZEKO_NAME_FIELD_SIZE];
        UCHAR net = 0;
        NEED_IN(ZekoConnectToNetRequest);
        reply = ReplyRecord(out, outLength, information);
        SimCopyText(name, sizeof(name), request->netName);
        reply->status = SimConnectToNet(driver, request->client, name, &net);
        reply->net = net;
        return STATUS_SUCCESS;
    }
    case ZEKO_FN_REGISTER_MSG:
        NEED_IN(ZekoRegisterMsgRequest);
        return SimReplyStatus(out, outLength, information,
                              SimRegisterMsg(driver, (const ZekoRegisterMsgRequest *)in));
    case ZEKO_FN_REMOVE_CLIENT:
        NEED_IN(HandleRequest);
        return SimReplyStatus(out, outLength, information, SimRemoveClient(driver, byHandle->handle));
    case ZEKO_FN_MSG2TEXT: {
        ZekoMsg2TextReply *reply;
        NEED_IN(ZekoMsg2TextRequest);
        reply = ReplyRecord(out, outLength, information);
        SimMessageText(&((const ZekoMsg2TextRequest *)in)->msg, reply->text, ZEKO_MSG_TEXT_SIZE);
        return STATUS_SUCCESS;
    }
    case ZEKO_FN_GET_HW_PARAM:
    case ZEKO_FN_GET_NET_PARAM:
    case ZEKO_FN_GET_CLIENT_PARAM:
    case ZEKO_FN_GET_DRIVER_PARAM:
        return SimGetParamRequest(driver, function, in, inLength, out, outLength, information);
    case ZEKO_FN_SET_HW_PARAM:
    case ZEKO_FN_SET_NET_PARAM:
    case ZEKO_FN_SET_CLIENT_PARAM:
    case ZEKO_FN_SET_DRIVER_PARAM:
        return SimSetParamRequest(driver, function, in, inLength, out, outLength, information);
    case ZEKO_FN_SET_CLIENT_FILTER:
        NEED_IN(ZekoSetClientFilterRequest);
        return SimReplyStatus(out, outLength, information,
                              SimSetClientFilter(driver, (const ZekoSetClientFilterRequest *)in));
    case ZEKO_FN_REMOVE_ALL_MSGS: {
        const ZekoRemoveAllMsgsRequest *request = (const ZekoRemoveAllMsgsRequest *)in;
        NEED_IN(ZekoRemoveAllMsgsRequest);
        return SimReplyStatus(out, outLength, information,
                              SimRemoveAllMsgs(driver, request->client, request->net));
    }
    case ZEKO_FN_VERSION_INFO: {
        ZekoVersionInfoReply *reply = ReplyRecord(out, outLength, information);
        reply->status = SimVersionText(driver, reply->text, sizeof(reply->text));
        return STATUS_SUCCESS;
    }
    case ZEKO_FN_GET_PARAM:
    case ZEKO_FN_SET_PARAM:
        return SimParamRecordRequest(driver, function == ZEKO_FN_SET_PARAM, in, inLength, out,
                                     outLength, information);
    default:
        /* A function this driver does not know. */
        return STATUS_INVALID_DEVICE_REQUEST;
    }
}
