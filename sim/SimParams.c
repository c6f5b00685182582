/*
 * SimParams.c - the numbered parameters of the driver, its hardware, nets
 * and clients, the parameter records of GetParam and SetParam, the version
 * text and the text of a frame.
 *
 * Each object has one table (a switch) for reading and one for setting; a
 * parameter record whose type has no layout of its own carries the same
 * parameter at record offset 12, so one table serves both ways in.
 */
#include "SimModel.h"

static const char *const kDriverNames[SIM_DRIVER_COUNT] = {"", ZEKO_DRIVER_NAME_LIST(ZEKO_NARROW)};

/* The answer to one parameter read. */
typedef struct SimValue {
    ULONG        number;
    const char  *text;         /* text parameters */
    const UCHAR *block;        /* block parameters */
    ULONG        blockLength;
} SimValue;

static ULONG Number(SimValue *value, ULONG number)
{
    value->number = number;
    return SIM_OK;
}

static ULONG Text(SimValue *value, const char *text)
{
    value->text = text;
    return SIM_OK;
}

static ULONG Flag(ULONG value, uint32_t *field)
{
    if (value > 1)
        return SIM_ILLPARAMVAL;
    *field = value;
    return SIM_OK;
}

/* ---- hardware ---------------------------------------------------------- */

static ULONG GetHwParam(SimDriverModel *driver, ULONG handle, ULONG param, SimValue *value)
{
    SimHardware *hw;
    const SimHardwareProps *p;

    if (param == 11) {
        /* Transmissions pending: asked with a client handle; a draining
         * transmit queue counts down with every read. */
        SimClient *client = SimFindClient(driver, handle);
        if (!client)
            return SIM_ILLCLIENT;
        value->number = client->state.pendingTx;
        if (client->state.pendingTx)
            client->state.pendingTx--;
        return SIM_OK;
    }
    hw = SimFindHardware(driver, handle);
    if (!hw)
        return SIM_ILLHW;
    p = &hw->state.props;
    switch (param) {
    case 2:
        return p->productCode == SIM_PRODUCT_CODE_UNKNOWN ? SIM_ILLPARAMTYPE
                                                          : Number(value, p->productCode);
    case 3:   return Text(value, p->name);
    case 4:   return Number(value, p->ioPort);
    case 5:   return Number(value, p->interrupt);
    case 6:   return Number(value, hw->state.net);
    case 7:   return Number(value, p->btr0btr1);
    case 35:  return Number(value, p->controllerNumber);
    case 49:  return Number(value, p->listenOnly);
    case 50:  return Number(value, p->deviceId);
    case 58:  return Number(value, hw->state.identify);
    case 59:  return Number(value, p->identification[0]);
    case 60:  return Number(value, p->identification[1]);
    case 79:  return Number(value, p->fiveVolts);
    case 127: return Number(value, p->fdCapable);
    case 128:
        return driver->number == SIM_LAN_DRIVER ? Text(value, p->ipAddress) : SIM_ILLPARAMTYPE;
    case 130: return Text(value, p->partNumber);
    case 147: return Number(value, p->interframeMax);
    default:  return SIM_ILLPARAMTYPE;
    }
}

static ULONG SetHwParam(SimDriverModel *driver, ULONG handle, ULONG param, ULONG value)
{
    SimHardware *hw = SimFindHardware(driver, handle);
    if (!hw)
        return SIM_ILLHW;
    switch (param) {
    case 49:
        return Flag(value, &hw->state.props.listenOnly);
    case 50:
        hw->state.props.deviceId = value;
        return SIM_OK;
    case 58:
        hw->state.identify = value;
        hw->state.identifyWrites++;
        return SIM_OK;
    case 79:
        return Flag(value, &hw->state.props.fiveVolts);
    default:
        return SIM_ILLPARAMTYPE;
    }
}

/* ---- nets -------------------------------------------------------------- */

static ULONG GetNetParam(SimDriverModel *driver, ULONG handle, ULONG param, SimValue *value,
                         UCHAR *table)
{
    SimNet *net = SimFindNet(driver, handle);
    ULONG c;

    if (!net)
        return SIM_ILLNET;
    switch (param) {
    case 3:   return Text(value, net->state.name);
    case 7:   return Number(value, net->state.btr0btr1);
    case 19:  return Number(value, net->state.hw);
    case 20:
        /* Byte c is nonzero when client c is connected. */
        RtlZeroMemory(table, SIM_HANDLE_MAX + 1);
        for (c = 1; c <= SIM_HANDLE_MAX; c++)
            table[c] = driver->clients[c].state.used && SimClientOnNet(&driver->clients[c], handle);
        value->block = table;
        value->blockLength = SIM_HANDLE_MAX + 1;
        return SIM_OK;
    case 29:  return Number(value, net->state.echo);
    case 49:  return Number(value, net->state.listenOnly);
    case 127: return Number(value, net->state.fd);
    default:  return SIM_ILLPARAMTYPE;
    }
}

static ULONG SetNetParam(SimDriverModel *driver, ULONG handle, ULONG param, ULONG value)
{
    SimNet *net = SimFindNet(driver, handle);
    SimHardware *hw;
    ULONG status;

    if (!net)
        return SIM_ILLNET;
    switch (param) {
    case 29:
        return Flag(value, &net->state.echo);
    case 49:
        /* The net puts its hardware into the mode. */
        status = Flag(value, &net->state.listenOnly);
        hw = SimFindHardware(driver, net->state.hw);
        if (status == SIM_OK && hw)
            hw->state.props.listenOnly = value;
        return status;
    default:
        return SIM_ILLPARAMTYPE;
    }
}

/* ---- clients ----------------------------------------------------------- */

static ULONG GetClientParam(SimDriverModel *driver, ULONG handle, ULONG param, SimValue *value,
                            UCHAR *table)
{
    SimClient *client = SimFindClient(driver, handle);
    const SimClientState *s;
    ULONG n;

    if (!client)
        return SIM_ILLCLIENT;
    s = &client->state;
    switch (param) {
    case 3:   return Text(value, s->name);
    case 8:   return Number(value, s->accCode29);
    case 9:   return Number(value, s->accMask29);
    case 22:
        /* Byte n is nonzero when the client is connected to net n. */
        for (n = 0; n <= SIM_HANDLE_MAX; n++)
            table[n] = SimClientOnNet(client, n);
        value->block = table;
        value->blockLength = SIM_HANDLE_MAX + 1;
        return SIM_OK;
    case 26:  return Number(value, s->receiveEvent);
    case 28:  return Number(value, s->echo);
    case 53:  return Number(value, s->errorFrames);
    case 54:  return Number(value, s->accCode11);
    case 55:  return Number(value, s->accMask11);
    case 56:  return Number(value, s->param56);
    case 119: return Number(value, s->remoteFrames);
    case 120: return Number(value, s->statusFrames);
    case 133: return Number(value, s->fdMode);
    case 147: return Number(value, s->interframeDelay);
    default:  return SIM_ILLPARAMTYPE;
    }
}

/* The largest interframe delay of the hardware of the client's first net;
 * 0xFFFFFFFF when the client is on no net yet. */
static ULONG InterframeLimit(SimDriverModel *driver, const SimClient *client)
{
    ULONG n;
    for (n = 1; n <= SIM_HANDLE_MAX; n++) {
        SimNet *net = SimClientOnNet(client, n) ? SimFindNet(driver, n) : NULL;
        SimHardware *hw = net ? SimFindHardware(driver, net->state.hw) : NULL;
        if (hw)
            return hw->state.props.interframeMax;
    }
    return 0xFFFFFFFFu;
}

static ULONG SetClientParam(SimDriverModel *driver, ULONG handle, ULONG param, ULONG value)
{
    SimClient *client = SimFindClient(driver, handle);
    SimClientState *s;
    ULONG limit;

    if (!client)
        return SIM_ILLCLIENT;
    s = &client->state;
    switch (param) {
    case 8:   s->accCode29 = value; return SIM_OK;
    case 9:   s->accMask29 = value; return SIM_OK;
    case 26:
        s->receiveEvent = value;
        SimBindEvent(driver, client, value);
        return SIM_OK;
    case 28:  return Flag(value, &s->echo);
    case 53:  return Flag(value, &s->errorFrames);
    case 54:  s->accCode11 = value; return SIM_OK;
    case 55:  s->accMask11 = value; return SIM_OK;
    case 56:  return Flag(value, &s->param56);
    case 119: return Flag(value, &s->remoteFrames);
    case 120: return Flag(value, &s->statusFrames);
    case 133:
        /* The queue holds records of one mode only. */
        if (value <= 1 && value != s->fdMode)
            SimEmptyQueue(&client->queue);
        return Flag(value, &s->fdMode);
    case 147:
        limit = InterframeLimit(driver, client);
        if (limit == 0)
            return SIM_ILLPARAMTYPE;
        if (value > limit)
            return SIM_ILLPARAMVAL;
        s->interframeDelay = value;
        return SIM_OK;
    default:
        return SIM_ILLPARAMTYPE;
    }
}

/* ---- driver ------------------------------------------------------------ */

static ULONG GetDriverParam(SimDriverModel *driver, ULONG param, SimValue *value)
{
    switch (param) {
    case 96:  return Number(value, driver->config.param96);
    case 97:  return Text(value, kDriverNames[driver->number]);
    case 122: return Number(value, driver->config.major);
    case 123: return Number(value, driver->config.minor);
    default:  return SIM_ILLPARAMTYPE;
    }
}

static ULONG SetDriverParam(SimDriverModel *driver, ULONG param, ULONG value)
{
    if (param != 96)
        return SIM_ILLPARAMTYPE;
    driver->config.param96 = value;
    return SIM_OK;
}

/* ---- the Get/Set parameter requests ------------------------------------ */

static ULONG GetParam(SimDriverModel *driver, ULONG function, ULONG handle, ULONG param,
                      SimValue *value, UCHAR *table)
{
    switch (function) {
    case ZEKO_FN_GET_HW_PARAM:     return GetHwParam(driver, handle, param, value);
    case ZEKO_FN_GET_NET_PARAM:    return GetNetParam(driver, handle, param, value, table);
    case ZEKO_FN_GET_CLIENT_PARAM: return GetClientParam(driver, handle, param, value, table);
    default:                       return GetDriverParam(driver, param, value);
    }
}

NTSTATUS SimGetParamRequest(SimDriverModel *driver, ULONG function, const UCHAR *in,
                            ULONG inLength, UCHAR *out, ULONG outLength, ULONG_PTR *information)
{
    UCHAR table[SIM_HANDLE_MAX + 1];
    SimValue value;
    ParamReply *reply = (ParamReply *)out;
    ULONG handle, param;

    if (function == ZEKO_FN_GET_DRIVER_PARAM) {
        if (inLength < sizeof(ZekoDriverParamQuery))
            return STATUS_INVALID_PARAMETER;
        handle = 0;
        param = ((const ZekoDriverParamQuery *)in)->param;
    } else {
        if (inLength < sizeof(ParamQuery))
            return STATUS_INVALID_PARAMETER;
        handle = ((const ParamQuery *)in)->handle;
        param = ((const ParamQuery *)in)->param;
    }
    RtlZeroMemory(out, outLength);
    RtlZeroMemory(&value, sizeof(value));
    reply->status = GetParam(driver, function, handle, param, &value, table);
    if (reply->status == SIM_OK) {
        reply->value = value.number;
        if (value.text)
            SimCopyText((char *)reply->data, sizeof(reply->data), value.text);
        if (value.block)
            RtlCopyMemory(reply->data, value.block, value.blockLength);
    }
    *information = sizeof(ParamReply);
    return STATUS_SUCCESS;
}

static ULONG SetParam(SimDriverModel *driver, ULONG function, ULONG handle, ULONG param,
                      ULONG value)
{
    switch (function) {
    case ZEKO_FN_SET_HW_PARAM:     return SetHwParam(driver, handle, param, value);
    case ZEKO_FN_SET_NET_PARAM:    return SetNetParam(driver, handle, param, value);
    case ZEKO_FN_SET_CLIENT_PARAM: return SetClientParam(driver, handle, param, value);
    default:                       return SetDriverParam(driver, param, value);
    }
}

NTSTATUS SimSetParamRequest(SimDriverModel *driver, ULONG function, const UCHAR *in,
                            ULONG inLength, UCHAR *out, ULONG outLength, ULONG_PTR *information)
{
    ULONG handle, param, value;

    /* Only the fields before the text or block are needed: every parameter
     * that can be set is a number. */
    if (inLength < offsetof(ParamSetRequest, data))
        return STATUS_INVALID_PARAMETER;
    if (function == ZEKO_FN_SET_DRIVER_PARAM) {
        const ZekoDriverParamSetRequest *request = (const ZekoDriverParamSetRequest *)in;
        handle = 0;
        param = request->param;
        value = request->value;
    } else {
        const ParamSetRequest *request = (const ParamSetRequest *)in;
        handle = request->handle;
        param = request->param;
        value = request->value;
    }
    return SimReplyStatus(out, outLength, information,
                          SetParam(driver, function, handle, param, value));
}

/* ---- parameter records ------------------------------------------------- */

#define RECORD_HEADER 12u
/* A record type without a layout of its own: GenericRecord answers it. */
#define NO_OWN_LAYOUT 0xFFFFFFFFu

static ULONG *RecordField(ParamRecord *record, ULONG offset)
{
    return (ULONG *)((UCHAR *)record + offset);
}

static ULONG ProbeOrderRecord(SimDriverModel *driver, BOOLEAN set, ParamRecord *record)
{
    if (set)
        return SIM_ILLPARAMTYPE;
    if (driver->config.probeOrder == SIM_PROBE_ORDER_UNKNOWN)
        return SIM_ILLPARAMTYPE;
    if (record->size < RECORD_HEADER + 4)
        return SIM_ILLPARAMVAL;
    *RecordField(record, 12) = driver->config.probeOrder;
    return SIM_OK;
}

static void CopyTiming(ZekoFdTimingRecord *to, const ZekoFdTimingRecord *from)
{
    /* The fields from f_clock on; the header is the record's own. */
    RtlCopyMemory((UCHAR *)to + RECORD_HEADER, (const UCHAR *)from + RECORD_HEADER,
                  sizeof(ZekoFdTimingRecord) - RECORD_HEADER);
}

/* A mode word left 0 follows the hardware's capability: classic (0x1), or
 * classic and CAN FD (0x5); a LAN device runs one of the two, CAN FD when
 * it can (0x4). */
static ULONG ModeWord(const SimDriverModel *driver, const SimHardwareProps *props)
{
    if (props->modeWord)
        return props->modeWord;
    if (!props->fdCapable)
        return 0x1;
    return driver->number == SIM_LAN_DRIVER ? 0x4 : 0x5;
}

static ULONG HardwareRecord(SimDriverModel *driver, BOOLEAN set, ParamRecord *record)
{
    SimHardware *hw;
    SimHardwareState *s;
    ULONG value;

    /* Parameter 11 names a client; the generic path looks it up. */
    if (record->type == 11)
        return NO_OWN_LAYOUT;
    hw = SimFindHardware(driver, record->index);
    if (!hw)
        return SIM_ILLHW;
    s = &hw->state;
    switch (record->type) {
    case 154:
        if (set)
            return SIM_ILLPARAMTYPE;
        if (record->size < RECORD_HEADER + 4)
            return SIM_ILLPARAMVAL;
        *RecordField(record, 12) = ModeWord(driver, &s->props);
        return SIM_OK;
    case 201:
        if (set)
            return SIM_ILLPARAMTYPE;
        if (record->size < RECORD_HEADER + 12)
            return SIM_ILLPARAMVAL;
        *RecordField(record, 12) = s->props.firmware[0];
        *RecordField(record, 16) = s->props.firmware[1];
        *RecordField(record, 20) = s->props.firmware[2];
        return SIM_OK;
    case ZEKO_PARAM_FD_TIMING:
        if (set)
            return SIM_ILLPARAMTYPE;
        if (record->size < sizeof(ZekoFdTimingRecord))
            return SIM_ILLPARAMVAL;
        CopyTiming((ZekoFdTimingRecord *)record, &s->props.fdTiming);
        return SIM_OK;
    case 213: case 214: case 215: case 216: case 217:
        if (!s->props.digitalIo && record->type != 217)
            return SIM_ILLPARAMTYPE;
        if (record->size < RECORD_HEADER + 8)
            return SIM_ILLPARAMVAL;
        value = *RecordField(record, 16);
        if (!set) {
            switch (record->type) {
            case 213: value = s->digitalConfig; break;
            /* Output pins read their latch, input pins their level. */
            case 214: value = (s->digitalOutputs & s->digitalConfig) |
                              (s->props.digitalInputs & ~s->digitalConfig); break;
            case 217: value = s->props.analogValue; break;
            default:  return SIM_ILLPARAMTYPE;
            }
            *RecordField(record, 16) = value;
            return SIM_OK;
        }
        switch (record->type) {
        case 213: s->digitalConfig = value; return SIM_OK;
        case 214: s->digitalOutputs = value; return SIM_OK;
        case 215: s->digitalOutputs |= value; return SIM_OK;
        case 216: s->digitalOutputs &= ~value; return SIM_OK;
        default:  return SIM_ILLPARAMTYPE;
        }
    default:
        return NO_OWN_LAYOUT;
    }
}

static ULONG NetRecord(SimDriverModel *driver, BOOLEAN set, ParamRecord *record)
{
    SimNet *net = SimFindNet(driver, record->index);
    SimHardware *hw;

    if (!net)
        return SIM_ILLNET;
    if (record->type != ZEKO_PARAM_FD_TIMING)
        return NO_OWN_LAYOUT;
    if (record->size < sizeof(ZekoFdTimingRecord))
        return SIM_ILLPARAMVAL;
    if (!set) {
        if (!net->state.fd)
            return SIM_ILLPARAMTYPE;
        CopyTiming((ZekoFdTimingRecord *)record, &net->state.timing);
        return SIM_OK;
    }
    hw = SimFindHardware(driver, net->state.hw);
    if (!hw || !hw->state.props.fdCapable)
        return SIM_ILLMODE;
    /* A CAN FD timing makes the net a CAN FD net; the hardware runs it,
     * unless it is a LAN device, which keeps its own. */
    CopyTiming(&net->state.timing, (const ZekoFdTimingRecord *)record);
    net->state.fd = 1;
    if (driver->number != SIM_LAN_DRIVER)
        CopyTiming(&hw->state.props.fdTiming, (const ZekoFdTimingRecord *)record);
    return SIM_OK;
}

static ULONG ClientRecord(SimDriverModel *driver, BOOLEAN set, ParamRecord *record)
{
    SimClient *client = SimFindClient(driver, record->index);

    if (!client)
        return SIM_ILLCLIENT;
    if (record->type != ZEKO_PARAM_CLIENT_TAG)
        return NO_OWN_LAYOUT;
    if (record->size < RECORD_HEADER + 4)
        return SIM_ILLPARAMVAL;
    if (set)
        client->state.tag = *RecordField(record, 12);
    else
        *RecordField(record, 12) = client->state.tag;
    return SIM_OK;
}

/* A record that carries a numbered parameter at offset 12. */
static ULONG GenericRecord(SimDriverModel *driver, BOOLEAN set, ParamRecord *record)
{
    static const ULONG kGet[] = {0, ZEKO_FN_GET_DRIVER_PARAM, ZEKO_FN_GET_HW_PARAM,
                                 ZEKO_FN_GET_NET_PARAM, ZEKO_FN_GET_CLIENT_PARAM};
    static const ULONG kSet[] = {0, ZEKO_FN_SET_DRIVER_PARAM, ZEKO_FN_SET_HW_PARAM,
                                 ZEKO_FN_SET_NET_PARAM, ZEKO_FN_SET_CLIENT_PARAM};
    UCHAR table[SIM_HANDLE_MAX + 1];
    ULONG room = record->size - RECORD_HEADER;
    SimValue value;
    ULONG status;

    if (set)
        return room < 4 ? SIM_ILLPARAMVAL
                        : SetParam(driver, kSet[record->kind], record->index, record->type,
                                   *RecordField(record, 12));
    RtlZeroMemory(&value, sizeof(value));
    status = GetParam(driver, kGet[record->kind], record->index, record->type, &value, table);
    if (status != SIM_OK)
        return status;
    if (value.text) {
        SimCopyText((char *)record->value, room, value.text);
    } else if (value.block) {
        RtlCopyMemory(record->value, value.block, value.blockLength < room ? value.blockLength : room);
    } else {
        if (room < 4)
            return SIM_ILLPARAMVAL;
        *RecordField(record, 12) = value.number;
    }
    return SIM_OK;
}

static ULONG AnswerRecord(SimDriverModel *driver, BOOLEAN set, ParamRecord *record)
{
    ULONG status;

    switch (record->kind) {
    case ZEKO_OBJECT_DRIVER:
        if (record->index != 0)
            return SIM_ILLPARAMVAL;
        status = record->type == 146 ? ProbeOrderRecord(driver, set, record) : NO_OWN_LAYOUT;
        break;
    case ZEKO_OBJECT_HARDWARE:
        status = HardwareRecord(driver, set, record);
        break;
    case ZEKO_OBJECT_NET:
        status = NetRecord(driver, set, record);
        break;
    case ZEKO_OBJECT_CLIENT:
        status = ClientRecord(driver, set, record);
        break;
    default:
        /* The library's own parameters are not the driver's. */
        return SIM_ILLPARAMTYPE;
    }
    return status == NO_OWN_LAYOUT ? GenericRecord(driver, set, record) : status;
}

NTSTATUS SimParamRecordRequest(SimDriverModel *driver, BOOLEAN set, const UCHAR *in,
                               ULONG inLength, UCHAR *out, ULONG outLength,
                               ULONG_PTR *information)
{
    ParamRecord record;
    ULONG status;

    if (inLength < RECORD_HEADER)
        return STATUS_INVALID_PARAMETER;
    RtlZeroMemory(&record, sizeof(record));
    RtlCopyMemory(&record, in, inLength < sizeof(record) ? inLength : sizeof(record));
    /* No longer than what arrived, nor than the record. */
    if (record.size > inLength)
        record.size = (USHORT)inLength;
    if (record.size > sizeof(record))
        record.size = sizeof(record);

    status = record.size < RECORD_HEADER ? SIM_ILLPARAMVAL : AnswerRecord(driver, set, &record);
    RtlZeroMemory(out, outLength);
    if (status == SIM_OK && record.size <= outLength) {
        RtlCopyMemory(out, &record, record.size);
        *information = record.size;
    } else {
        ZekoParamErrorRecord *error = (ZekoParamErrorRecord *)out;
        error->size = sizeof(*error);
        error->type = ZEKO_PARAM_ERROR_TYPE;
        error->status = status == SIM_OK ? SIM_ILLPARAMVAL : status;
        *information = sizeof(*error);
    }
    return STATUS_SUCCESS;
}

/* ---- texts ------------------------------------------------------------- */

typedef struct SimText {
    char *text;
    ULONG size;
    ULONG length;
} SimText;

static void Append(SimText *t, const char *s)
{
    for (; *s && t->length + 1 < t->size; s++)
        t->text[t->length++] = *s;
    t->text[t->length] = 0;
}

static void AppendNumber(SimText *t, ULONG value)
{
    char digits[11];
    int n = 0;
    do {
        digits[n++] = (char)('0' + value % 10);
        value /= 10;
    } while (value);
    while (n > 0) {
        char one[2] = {digits[--n], 0};
        Append(t, one);
    }
}

static void AppendHex(SimText *t, ULONG value, int width)
{
    static const char kHex[] = "0123456789ABCDEF";
    int shift;
    for (shift = (width - 1) * 4; shift >= 0; shift -= 4) {
        char one[2] = {kHex[(value >> shift) & 0xF], 0};
        Append(t, one);
    }
}

ULONG SimVersionText(SimDriverModel *driver, char *text, ULONG size)
{
    SimText t = {text, size, 0};

    if (driver->config.versionStatus)
        return driver->config.versionStatus;
    if (size == 0)
        return SIM_OK;
    text[0] = 0;
    if (driver->config.customVersion) {
        Append(&t, driver->config.versionText);
        return SIM_OK;
    }
    Append(&t, "Zeko CAN driver ");
    Append(&t, kDriverNames[driver->number]);
    Append(&t, " (simulated)\nVersion ");
    AppendNumber(&t, driver->config.major);
    Append(&t, ".");
    AppendNumber(&t, driver->config.minor);
    Append(&t, ".0\nTarnivelle test bed\n");
    return SIM_OK;
}

void SimMessageText(const ZekoWireMessage *message, char *text, ULONG size)
{
    SimText t = {text, size, 0};
    BOOLEAN extended = (message->msgType & 0x02) != 0;
    ULONG i, length = message->len < 8 ? message->len : 8;

    text[0] = 0;
    Append(&t, "ID=");
    AppendHex(&t, message->id, extended ? 8 : 3);
    Append(&t, extended ? "h EXT" : "h STD");
    Append(&t, " LEN=");
    AppendNumber(&t, message->len);
    if (message->msgType & 0x01) {
        Append(&t, " RTR");
        return;
    }
    if (length)
        Append(&t, " DATA=");
    for (i = 0; i < length; i++) {
        if (i)
            Append(&t, " ");
        AppendHex(&t, message->data[i], 2);
    }
}
