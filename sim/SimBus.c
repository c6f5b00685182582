/*
 * SimBus.c - the virtual bus: frames written by clients and injected by
 * tests travel to the receive queues of the clients that admit them; bus
 * status changes, error frames and further records reach the clients of a
 * hardware; reads take records from the queues in the classic or the
 * extended form.
 *
 * A frame reaches every client of the net of every hardware on the bus of
 * the sending hardware (the sender's own net included, the sender not),
 * in every driver: bus numbers are shared, as adapters of several kinds
 * can hang on one cable. A hardware on bus 0 is alone on its bus. Bit
 * rates are not compared. Time stamps are taken once per frame, so all
 * receivers and the echo carry the same time.
 */
#include "SimModel.h"

#define RECORD_DATA_OFFSET  offsetof(DriverRecord, data)

ULONG64 SimNowMicros(void)
{
    LARGE_INTEGER frequency;
    LARGE_INTEGER counter = KeQueryPerformanceCounter(&frequency);
    ULONG64 ticks = (ULONG64)counter.QuadPart;
    ULONG64 perSecond = frequency.QuadPart > 0 ? (ULONG64)frequency.QuadPart : 1;
    return ticks / perSecond * 1000000u + ticks % perSecond * 1000000u / perSecond;
}

static ULONG FdLength(ULONG dlc)
{
    static const UCHAR kLength[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 12, 16, 20, 24, 32, 48, 64};
    return kLength[dlc & 15];
}

/* ---- receive queues ---------------------------------------------------- */

void SimEmptyQueue(SimQueue *queue)
{
    queue->head = 0;
    queue->count = 0;
}

static void Enqueue(SimClient *client, const SimFrame *frame)
{
    SimQueue *queue = &client->queue;
    if (!queue->slots)
        return;
    if (queue->count == SIM_QUEUE_SIZE) {
        /* The newest record is lost; the next read reports it. */
        client->state.overrun = 1;
        return;
    }
    queue->slots[(queue->head + queue->count) % SIM_QUEUE_SIZE] = *frame;
    queue->count++;
    SimSignalEvent(client);
}

static BOOLEAN Dequeue(SimClient *client, SimFrame *frame)
{
    SimQueue *queue = &client->queue;
    if (!queue->slots || queue->count == 0)
        return FALSE;
    *frame = queue->slots[queue->head];
    queue->head = (queue->head + 1) % SIM_QUEUE_SIZE;
    queue->count--;
    return TRUE;
}

/* The status of a read: the overrun is reported once. */
static ULONG TakeOverrun(SimClient *client)
{
    ULONG status = client->state.overrun ? SIM_QOVERRUN : SIM_OK;
    client->state.overrun = 0;
    return status;
}

/* ---- admission --------------------------------------------------------- */

static BOOLEAN IdentifierAdmitted(const SimClientState *c, const SimFrame *frame)
{
    BOOLEAN extended = (frame->flags & ZEKO_RECFLAG_EXTENDED) != 0;
    BOOLEAN inRange = FALSE;
    ULONG i, code, mask;

    for (i = 0; i < c->rangeCount && !inRange; i++) {
        const SimRange *r = &c->ranges[i];
        if (r->net != frame->net)
            continue;
        inRange = r->all || (r->extended == extended && frame->id >= r->from && frame->id <= r->to);
    }
    if (!inRange)
        return FALSE;
    /* Mask bits set are "don't care"; the code is compared over all 32
     * bits, so a code of all ones admits nothing. */
    code = extended ? c->accCode29 : c->accCode11;
    mask = extended ? c->accMask29 : c->accMask11;
    return ((frame->id ^ code) & ~mask) == 0;
}

static BOOLEAN Admitted(const SimClientState *c, const SimFrame *frame)
{
    switch (frame->kind) {
    case ZEKO_RECORD_DATA:   return IdentifierAdmitted(c, frame);
    case ZEKO_RECORD_REMOTE: return c->remoteFrames && IdentifierAdmitted(c, frame);
    case ZEKO_RECORD_FD:     return c->fdMode && IdentifierAdmitted(c, frame);
    case ZEKO_RECORD_STATUS: return c->statusFrames != 0;
    case ZEKO_RECORD_ERROR:  return c->errorFrames != 0;
    default:                 return c->fdMode != 0;  /* further records have no classic form */
    }
}

/* ---- delivery ---------------------------------------------------------- */

/* To the clients of the net on one hardware, the sender excepted. */
static void DeliverToHardware(SimDriverModel *driver, ULONG hw, SimFrame frame,
                              const SimClient *sender)
{
    SimHardware *hardware = SimFindHardware(driver, hw);
    SimNet *net;
    ULONG c;

    if (!hardware || !hardware->state.net)
        return;
    net = SimFindNet(driver, hardware->state.net);
    if (!net || (frame.kind == ZEKO_RECORD_FD && !net->state.fd))
        return;
    frame.net = (UCHAR)hardware->state.net;
    for (c = 1; c <= SIM_HANDLE_MAX; c++) {
        SimClient *client = &driver->clients[c];
        if (client == sender || !client->state.used || !SimClientOnNet(client, frame.net))
            continue;
        if (Admitted(&client->state, &frame))
            Enqueue(client, &frame);
    }
}

static BOOLEAN ReceivesFromBus(const SimHardware *hardware)
{
    return hardware->state.props.present && !(hardware->state.busStatus & SIM_BUSOFF);
}

/* To every hardware on the bus of `hw` that is not bus-off. */
static void DeliverOnBus(SimDriverModel *driver, ULONG hw, const SimFrame *frame,
                         const SimClient *sender)
{
    SimHardware *source = SimFindHardware(driver, hw);
    ULONG bus, d, h;

    if (!source)
        return;
    bus = source->state.props.bus;
    if (bus == 0) {
        if (ReceivesFromBus(source))
            DeliverToHardware(driver, hw, *frame, sender);
        return;
    }
    for (d = 1; d < SIM_DRIVER_COUNT; d++) {
        SimDriverModel *other = &g_model->drivers[d];
        for (h = 1; h <= SIM_HANDLE_MAX; h++) {
            SimHardware *hardware = &other->hardware[h];
            if (ReceivesFromBus(hardware) && hardware->state.props.bus == bus)
                DeliverToHardware(other, h, *frame, sender);
        }
    }
}

/* ---- writing ----------------------------------------------------------- */

static ULONG Transmit(SimDriverModel *driver, SimClient *sender, ULONG netHandle, SimFrame *frame)
{
    SimNet *net = SimFindNet(driver, netHandle);
    SimHardware *hw = net ? SimFindHardware(driver, net->state.hw) : NULL;
    BOOLEAN extended = (frame->flags & ZEKO_RECFLAG_EXTENDED) != 0;

    if (!net)
        return SIM_ILLNET;
    if (!hw)
        return SIM_ILLHW;
    if (frame->id > (extended ? 0x1FFFFFFFu : 0x7FFu) || frame->dlc > 15)
        return SIM_ILLPARAMVAL;
    if (frame->kind == ZEKO_RECORD_FD && !net->state.fd)
        return SIM_ILLMODE;
    if (hw->state.busStatus & SIM_BUSOFF)
        return SIM_BUSOFF;
    if (hw->state.props.listenOnly)
        return SIM_ILLMODE;

    frame->time = SimNowMicros();
    DeliverOnBus(driver, net->state.hw, frame, sender);
    if (sender->state.echo) {
        SimFrame echo = *frame;
        echo.echo = TRUE;
        echo.net = (UCHAR)netHandle;
        Enqueue(sender, &echo);
    }
    return SIM_OK;
}

static ULONG SenderOnNet(SimDriverModel *driver, ULONG client, ULONG net, SimClient **sender)
{
    *sender = SimFindClient(driver, client);
    if (!*sender)
        return SIM_ILLCLIENT;
    return SimClientOnNet(*sender, net) ? SIM_OK : SIM_ILLNET;
}

ULONG SimWrite(SimDriverModel *driver, const ZekoWriteRequest *request)
{
    SimClient *sender;
    SimFrame frame;
    ULONG status = SenderOnNet(driver, request->client, request->net, &sender);

    if (status != SIM_OK)
        return status;
    RtlZeroMemory(&frame, sizeof(frame));
    frame.kind = (request->msg.msgType & 0x01) ? ZEKO_RECORD_REMOTE : ZEKO_RECORD_DATA;
    frame.flags = (request->msg.msgType & 0x02) ? ZEKO_RECFLAG_EXTENDED : 0;
    frame.id = request->msg.id;
    frame.dlc = request->msg.len;
    if (frame.kind == ZEKO_RECORD_DATA)
        RtlCopyMemory(frame.data, request->msg.data, sizeof(request->msg.data));
    return Transmit(driver, sender, request->net, &frame);
}

/* The flags that a frame of this kind carries on the bus: CAN FD frames
 * keep their bit-rate switch and error state, all keep the 29-bit flag. */
static USHORT FrameFlags(USHORT kind, USHORT flags)
{
    return flags & (kind == ZEKO_RECORD_FD
                        ? (ZEKO_RECFLAG_EXTENDED | ZEKO_RECFLAG_BRS | ZEKO_RECFLAG_ESI)
                        : ZEKO_RECFLAG_EXTENDED);
}

ULONG SimWriteRecord(SimDriverModel *driver, const DriverRecord *record, ULONG size)
{
    SimClient *sender;
    SimFrame frame;
    ULONG length, room = size - RECORD_DATA_OFFSET;
    ULONG status = SenderOnNet(driver, record->client, record->net, &sender);

    if (status != SIM_OK)
        return status;
    RtlZeroMemory(&frame, sizeof(frame));
    frame.kind = record->kind;
    frame.flags = FrameFlags(record->kind, record->flags);
    frame.id = record->id;
    frame.dlc = record->dlc;
    switch (record->kind) {
    case ZEKO_RECORD_DATA:
        length = record->dlc < 8 ? record->dlc : 8;
        break;
    case ZEKO_RECORD_REMOTE:
        length = 0;
        break;
    case ZEKO_RECORD_FD:
        length = FdLength(record->dlc);
        break;
    default:
        return SIM_ILLPARAMVAL;
    }
    RtlCopyMemory(frame.data, record->data, length < room ? length : room);
    return Transmit(driver, sender, record->net, &frame);
}

/* ---- reading ----------------------------------------------------------- */

static void ToTimestamp(ULONG64 micros, ZekoWireTimestamp *time)
{
    ULONG64 millis = micros / 1000;
    time->millis = (uint32_t)millis;
    time->millisOverflow = (uint16_t)(millis >> 32);
    time->micros = (uint16_t)(micros % 1000);
}

static void PutBigEndian(uint8_t *to, ULONG value)
{
    to[0] = (uint8_t)(value >> 24);
    to[1] = (uint8_t)(value >> 16);
    to[2] = (uint8_t)(value >> 8);
    to[3] = (uint8_t)value;
}

/* The classic form; status records carry their bits as the read's status. */
static ULONG ToClassic(const SimFrame *frame, ZekoReadReply *reply)
{
    ZekoWireMessage *msg = &reply->msg;

    reply->rcvNet = frame->echo ? 0 : frame->net;
    ToTimestamp(frame->time, &reply->time);
    switch (frame->kind) {
    case ZEKO_RECORD_STATUS:
        msg->id = 1;
        msg->msgType = 0x80;
        msg->len = 4;
        PutBigEndian(msg->data, frame->id);
        return frame->id;
    case ZEKO_RECORD_ERROR:
        msg->id = frame->data[0];
        msg->msgType = 0x40;
        msg->len = 4;
        msg->data[0] = (frame->data[2] >> 5) & 1;
        msg->data[1] = frame->data[2] & 0x1F;
        msg->data[2] = frame->data[3];
        msg->data[3] = frame->data[4];
        return SIM_OK;
    default:
        msg->id = frame->id;
        msg->msgType = (UCHAR)(((frame->flags & ZEKO_RECFLAG_EXTENDED) ? 0x02 : 0) |
                               (frame->kind == ZEKO_RECORD_REMOTE ? 0x01 : 0));
        msg->len = frame->dlc;
        if (frame->kind == ZEKO_RECORD_DATA)
            RtlCopyMemory(msg->data, frame->data, 8);
        return SIM_OK;
    }
}

ULONG SimRead(SimDriverModel *driver, ULONG handle, ZekoReadReply *reply)
{
    SimClient *client = SimFindClient(driver, handle);
    SimFrame frame;
    ULONG status;

    if (!client)
        return SIM_ILLCLIENT;
    /* A client in CAN FD mode is read with ReadEx only. */
    if (client->state.fdMode)
        return SIM_ILLMODE;
    if (!Dequeue(client, &frame))
        return SIM_QRCVEMPTY;
    status = ToClassic(&frame, reply);
    return status | TakeOverrun(client);
}

static void ToRecord(const SimFrame *frame, UCHAR client, DriverRecord *record)
{
    RtlZeroMemory(record, sizeof(*record));
    record->kind = frame->kind;
    record->time = frame->time;
    record->client = client;
    record->net = frame->net;
    switch (frame->kind) {
    case ZEKO_RECORD_DATA:
    case ZEKO_RECORD_REMOTE:
    case ZEKO_RECORD_FD:
        record->size = frame->kind == ZEKO_RECORD_FD     ? ZEKO_RECORD_SIZE_FD
                     : frame->kind == ZEKO_RECORD_DATA ? ZEKO_RECORD_SIZE_DATA
                                                       : ZEKO_RECORD_SIZE_REMOTE;
        record->flags = frame->flags | (frame->echo ? ZEKO_RECFLAG_ECHO : 0);
        record->id = frame->id;
        record->dlc = frame->dlc;
        RtlCopyMemory(record->data, frame->data, sizeof(frame->data));
        break;
    case ZEKO_RECORD_STATUS:
        record->size = ZEKO_RECORD_SIZE_STATUS;
        RtlCopyMemory(&record->flags, &frame->id, 4);
        break;
    case ZEKO_RECORD_ERROR:
        record->size = ZEKO_RECORD_SIZE_ERROR;
        RtlCopyMemory(&record->flags, frame->data, 5);
        break;
    default:
        record->size = ZEKO_RECORD_SIZE_EVENT;
        RtlCopyMemory(&record->flags, frame->data, 2);
        break;
    }
}

ULONG SimReadRecords(SimDriverModel *driver, ULONG handle, UCHAR *records, ULONG capacity,
                     ULONG *bytesRead)
{
    SimClient *client = SimFindClient(driver, handle);
    SimFrame frame;

    *bytesRead = 0;
    if (!client)
        return SIM_ILLCLIENT;
    if (!client->state.fdMode)
        return SIM_ILLMODE;
    if (capacity < sizeof(DriverRecord))
        return SIM_ILLPARAMVAL;
    if (client->queue.count == 0)
        return SIM_QRCVEMPTY;
    /* Each record fills a slot of its full size, whatever its size field
     * says, so that a reader of one record gets exactly one. */
    while (capacity - *bytesRead >= sizeof(DriverRecord) && Dequeue(client, &frame)) {
        ToRecord(&frame, (UCHAR)handle, (DriverRecord *)(records + *bytesRead));
        *bytesRead += sizeof(DriverRecord);
    }
    return TakeOverrun(client);
}

/* ---- bus status, resets, injected events ------------------------------- */

static void DeliverEvent(SimDriverModel *driver, ULONG hw, USHORT kind, ULONG id,
                         const UCHAR *payload, ULONG length)
{
    SimFrame frame;
    RtlZeroMemory(&frame, sizeof(frame));
    frame.kind = kind;
    frame.id = id;
    if (payload)
        RtlCopyMemory(frame.data, payload, length);
    frame.time = SimNowMicros();
    DeliverToHardware(driver, hw, frame, NULL);
}

void SimSetBusStatus(SimDriverModel *driver, ULONG hw, ULONG status)
{
    SimHardware *hardware = SimFindHardware(driver, hw);
    if (!hardware || hardware->state.busStatus == status)
        return;
    hardware->state.busStatus = status;
    DeliverEvent(driver, hw, ZEKO_RECORD_STATUS, status, NULL, 0);
}

ULONG SimResetHardware(SimDriverModel *driver, ULONG hw)
{
    SimHardware *hardware = SimFindHardware(driver, hw);
    ULONG c, net;

    if (!hardware)
        return SIM_ILLHW;
    hardware->state.resets++;
    net = hardware->state.net;
    for (c = 1; c <= SIM_HANDLE_MAX; c++) {
        SimClient *client = &driver->clients[c];
        if (client->state.used && SimClientOnNet(client, net)) {
            SimEmptyQueue(&client->queue);
            client->state.overrun = 0;
            client->state.pendingTx = 0;
        }
    }
    /* The controller comes back error active; its clients learn it. */
    SimSetBusStatus(driver, hw, SIM_OK);
    return SIM_OK;
}

ULONG SimResetClient(SimDriverModel *driver, ULONG handle)
{
    SimClient *client = SimFindClient(driver, handle);
    if (!client)
        return SIM_ILLCLIENT;
    SimEmptyQueue(&client->queue);
    client->state.overrun = 0;
    return SIM_OK;
}

ULONG SimInject(SimDriverModel *driver, const SimInjection *injection)
{
    SimHardware *hardware = SimFindHardware(driver, injection->hw);
    SimFrame frame;

    if (!hardware)
        return SIM_ILLHW;
    switch (injection->event) {
    case SIM_EVENT_FRAME:
        if (injection->kind != ZEKO_RECORD_DATA && injection->kind != ZEKO_RECORD_REMOTE &&
            injection->kind != ZEKO_RECORD_FD)
            return SIM_ILLPARAMVAL;
        if (injection->dlc > 15)
            return SIM_ILLPARAMVAL;
        RtlZeroMemory(&frame, sizeof(frame));
        frame.kind = injection->kind;
        frame.flags = FrameFlags(injection->kind, injection->flags);
        frame.id = injection->id;
        frame.dlc = injection->dlc;
        if (injection->kind != ZEKO_RECORD_REMOTE)
            RtlCopyMemory(frame.data, injection->data, sizeof(frame.data));
        frame.time = SimNowMicros();
        DeliverOnBus(driver, injection->hw, &frame, NULL);
        return SIM_OK;
    case SIM_EVENT_BUS_STATUS:
        if (injection->status & ~SIM_BUSERROR)
            return SIM_ILLPARAMVAL;
        SimSetBusStatus(driver, injection->hw, injection->status);
        return SIM_OK;
    case SIM_EVENT_ERROR_FRAME:
        DeliverEvent(driver, injection->hw, ZEKO_RECORD_ERROR, 0, injection->data, 5);
        return SIM_OK;
    case SIM_EVENT_RECORD:
        if ((injection->kind & 0x1000) == 0 || injection->kind == ZEKO_RECORD_DATA ||
            injection->kind == ZEKO_RECORD_REMOTE || injection->kind == ZEKO_RECORD_FD ||
            injection->kind == ZEKO_RECORD_STATUS || injection->kind == ZEKO_RECORD_ERROR)
            return SIM_ILLPARAMVAL;
        DeliverEvent(driver, injection->hw, injection->kind, 0, injection->data, 2);
        return SIM_OK;
    default:
        return SIM_ILLPARAMVAL;
    }
}
