/*
 * SimObjects.c - hardware, nets and clients of one driver: registration,
 * connection, removal, identifier ranges and acceptance filters.
 *
 * One net per hardware, bound to it by RegisterNet; a client connects to
 * one or more nets by name and keeps, per net, the identifier ranges it
 * receives. Nets outlive the clients and handles that made them, as in the
 * real drivers: only RemoveNet removes a net.
 */
#include "SimModel.h"

BOOLEAN SimValidHandle(ULONG handle)
{
    return handle >= 1 && handle <= SIM_HANDLE_MAX;
}

SimHardware *SimFindHardware(SimDriverModel *driver, ULONG hw)
{
    if (!SimValidHandle(hw) || !driver->hardware[hw].state.props.present)
        return NULL;
    return &driver->hardware[hw];
}

SimNet *SimFindNet(SimDriverModel *driver, ULONG net)
{
    if (!SimValidHandle(net) || !driver->nets[net].state.used)
        return NULL;
    return &driver->nets[net];
}

SimClient *SimFindClient(SimDriverModel *driver, ULONG client)
{
    if (!SimValidHandle(client) || !driver->clients[client].state.used)
        return NULL;
    return &driver->clients[client];
}

SimNet *SimFindNetByName(SimDriverModel *driver, const char *name)
{
    ULONG n;
    for (n = 1; n <= SIM_HANDLE_MAX; n++) {
        if (driver->nets[n].state.used && SimTextEqual(driver->nets[n].state.name, name))
            return &driver->nets[n];
    }
    return NULL;
}

BOOLEAN SimClientOnNet(const SimClient *client, ULONG net)
{
    return SimValidHandle(net) && ((client->state.nets >> net) & 1) != 0;
}

ULONG SimClientsOnNet(SimDriverModel *driver, ULONG net)
{
    ULONG c, count = 0;
    for (c = 1; c <= SIM_HANDLE_MAX; c++) {
        if (driver->clients[c].state.used && SimClientOnNet(&driver->clients[c], net))
            count++;
    }
    return count;
}

void SimDefaultDriverConfig(SimDriverModel *driver)
{
    RtlZeroMemory(&driver->config, sizeof(driver->config));
    driver->config.driver = driver->number;
    driver->config.major = 4;
    driver->config.minor = 6;
    driver->config.probeOrder = 1;
    driver->config.param96 = 1;
}

ULONG SimRegisterHardware(SimDriverModel *driver, const ZekoRegisterHardwareRequest *request)
{
    ULONG slot;
    SimHardware *hw;

    if (!SimValidHandle(request->hw))
        return SIM_ILLHW;
    if (driver->hardware[request->hw].state.props.present)
        return SIM_HWINUSE;
    for (slot = 0; slot < SIM_CARD_SLOTS; slot++) {
        SimCard *card = &driver->cards[slot];
        if (!card->config.props.present || card->config.hwType != request->driverNo ||
            card->config.props.ioPort != request->portBase ||
            card->config.props.interrupt != request->intNo)
            continue;
        if (card->registeredAt)
            return SIM_HWINUSE;
        hw = &driver->hardware[request->hw];
        RtlZeroMemory(hw, sizeof(*hw));
        hw->state.props = card->config.props;
        hw->state.registeredType = request->driverNo;
        card->registeredAt = request->hw;
        return SIM_OK;
    }
    /* Nothing answers at that port: the register test fails. */
    return SIM_REGTEST;
}

ULONG SimRegisterNet(SimDriverModel *driver, const ZekoRegisterNetRequest *request)
{
    char name[ZEKO_NAME_FIELD_SIZE];
    SimHardware *hw;
    SimNet *net;

    if (!SimValidHandle(request->net))
        return SIM_ILLNET;
    SimCopyText(name, sizeof(name), request->name);
    if (driver->nets[request->net].state.used || name[0] == 0 || SimFindNetByName(driver, name))
        return SIM_ILLPARAMVAL;
    hw = SimFindHardware(driver, request->hw);
    if (!hw)
        return SIM_ILLHW;
    if (hw->state.net)
        return SIM_HWINUSE;

    net = &driver->nets[request->net];
    RtlZeroMemory(net, sizeof(*net));
    net->state.used = 1;
    SimCopyText(net->state.name, sizeof(net->state.name), name);
    net->state.hw = request->hw;
    net->state.btr0btr1 = request->btr0btr1;
    hw->state.net = request->net;
    /* A LAN device keeps the bit rate it was configured with. */
    if (driver->number != SIM_LAN_DRIVER)
        hw->state.props.btr0btr1 = request->btr0btr1;
    return SIM_OK;
}

ULONG SimRemoveNet(SimDriverModel *driver, ULONG handle)
{
    SimNet *net = SimFindNet(driver, handle);
    SimHardware *hw;

    if (!net)
        return SIM_ILLNET;
    if (SimClientsOnNet(driver, handle))
        return SIM_NETINUSE;
    hw = SimFindHardware(driver, net->state.hw);
    if (hw && hw->state.net == handle) {
        /* The controller leaves the mode that the net put it in. */
        hw->state.net = 0;
        hw->state.props.listenOnly = 0;
    }
    RtlZeroMemory(net, sizeof(*net));
    return SIM_OK;
}

ULONG SimRegisterClient(SimDriverModel *driver, const SimHandle *handle,
                        const ZekoRegisterClientRequest *request, UCHAR *clientHandle)
{
    char name[ZEKO_NAME_FIELD_SIZE];
    SimClient *client = NULL;
    ULONG c;

    SimCopyText(name, sizeof(name), request->name);
    if (name[0] == 0)
        return SIM_ILLPARAMVAL;
    for (c = 1; c <= SIM_HANDLE_MAX; c++) {
        if (!driver->clients[c].state.used) {
            client = &driver->clients[c];
            break;
        }
    }
    if (!client)
        return SIM_RESOURCE;

    RtlZeroMemory(client, sizeof(*client));
    client->queue.slots = ExAllocatePoolWithTag(NonPagedPool, SIM_QUEUE_SIZE * sizeof(SimFrame),
                                                SIM_POOL_TAG);
    if (!client->queue.slots)
        return SIM_RESOURCE;
    client->state.used = 1;
    client->generation = ++g_model->generations;
    SimCopyText(client->state.name, sizeof(client->state.name), name);
    client->state.wnd = request->wnd;
    client->state.process = handle ? handle->processId : 0;
    client->owner = handle ? handle->serial : 0;
    client->state.accMask11 = 0x7FF;
    client->state.accMask29 = 0x1FFFFFFF;
    /* Status records, error frames and remote frames are delivered until
     * the client switches them off. */
    client->state.errorFrames = 1;
    client->state.remoteFrames = 1;
    client->state.statusFrames = 1;
    *clientHandle = (UCHAR)c;
    return SIM_OK;
}

ULONG SimConnectToNet(SimDriverModel *driver, ULONG handle, const char *netName, UCHAR *netHandle)
{
    SimClient *client = SimFindClient(driver, handle);
    SimNet *net;

    if (!client)
        return SIM_ILLCLIENT;
    net = SimFindNetByName(driver, netName);
    if (!net)
        return SIM_ILLNET;
    *netHandle = (UCHAR)(net - driver->nets);
    client->state.nets |= 1ull << *netHandle;
    return SIM_OK;
}

ULONG SimRemoveClient(SimDriverModel *driver, ULONG handle)
{
    SimClient *client = SimFindClient(driver, handle);
    if (!client)
        return SIM_ILLCLIENT;
    SimDropEvent(client);
    if (client->queue.slots)
        ExFreePoolWithTag(client->queue.slots, SIM_POOL_TAG);
    RtlZeroMemory(client, sizeof(*client));
    return SIM_OK;
}

void SimRemoveClientsOf(SimDriverModel *driver, ULONG owner)
{
    ULONG c;
    for (c = 1; c <= SIM_HANDLE_MAX; c++) {
        if (driver->clients[c].state.used && driver->clients[c].owner == owner)
            SimRemoveClient(driver, c);
    }
}

void SimClearDriver(SimDriverModel *driver)
{
    ULONG c;
    for (c = 1; c <= SIM_HANDLE_MAX; c++) {
        if (driver->clients[c].state.used)
            SimRemoveClient(driver, c);
    }
}

/* The client and net of a range or filter request, the net being one the
 * client is connected to. */
static ULONG ClientAndNet(SimDriverModel *driver, ULONG handle, ULONG net, SimClient **client)
{
    *client = SimFindClient(driver, handle);
    if (!*client)
        return SIM_ILLCLIENT;
    if (!SimClientOnNet(*client, net))
        return SIM_ILLNET;
    return SIM_OK;
}

ULONG SimRegisterMsg(SimDriverModel *driver, const ZekoRegisterMsgRequest *request)
{
    SimClient *client;
    SimRange range;
    ULONG i, status = ClientAndNet(driver, request->client, request->net, &client);

    if (status != SIM_OK)
        return status;
    RtlZeroMemory(&range, sizeof(range));
    range.net = request->net;
    if (request->fromMissing && request->toMissing) {
        range.all = 1;
    } else {
        /* A range of 29-bit identifiers is asked for with any nonzero mode
         * byte; a missing bound is the end of the identifier space. */
        range.extended = (request->fromMissing ? request->msgTo.msgType
                                               : request->msgFrom.msgType) != 0;
        range.from = request->fromMissing ? 0 : request->msgFrom.id;
        range.to = request->toMissing ? (range.extended ? 0x1FFFFFFFu : 0x7FFu) : request->msgTo.id;
        if (range.from > range.to)
            return SIM_ILLPARAMVAL;
    }
    for (i = 0; i < client->state.rangeCount; i++) {
        const SimRange *known = &client->state.ranges[i];
        if (RtlCompareMemory(known, &range, sizeof(range)) == sizeof(range))
            return SIM_OK;
    }
    if (client->state.rangeCount >= SIM_RANGE_MAX)
        return SIM_RESOURCE;
    client->state.ranges[client->state.rangeCount++] = range;
    return SIM_OK;
}

ULONG SimRemoveAllMsgs(SimDriverModel *driver, ULONG handle, ULONG net)
{
    SimClient *client;
    ULONG i, kept = 0, status = ClientAndNet(driver, handle, net, &client);

    if (status != SIM_OK)
        return status;
    for (i = 0; i < client->state.rangeCount; i++) {
        if (client->state.ranges[i].net != net)
            client->state.ranges[kept++] = client->state.ranges[i];
    }
    RtlZeroMemory(&client->state.ranges[kept], (client->state.rangeCount - kept) * sizeof(SimRange));
    client->state.rangeCount = kept;
    return SIM_OK;
}

ULONG SimSetClientFilter(SimDriverModel *driver, const ZekoSetClientFilterRequest *request)
{
    SimClient *client;
    ULONG status = ClientAndNet(driver, request->client, request->net, &client);

    if (status != SIM_OK)
        return status;
    if (request->extended > 1)
        return SIM_ILLPARAMVAL;
    if (request->extended) {
        client->state.accCode29 = request->accCode;
        client->state.accMask29 = request->accMask;
    } else {
        client->state.accCode11 = request->accCode;
        client->state.accMask11 = request->accMask;
    }
    return SIM_OK;
}
