/*
 * SimSetup.c - the test control of the device model (control functions
 * 0x10 up, see SimControl.h): configure hardware, cards, drivers and
 * options, inject bus events, and read back the model's objects.
 */
#include "SimModel.h"

static SimDriverModel *Driver(ULONG number)
{
    return number >= 1 && number < SIM_DRIVER_COUNT ? &g_model->drivers[number] : NULL;
}

static void Terminate(char *text, ULONG size)
{
    text[size - 1] = 0;
}

static void TerminateProps(SimHardwareProps *props)
{
    Terminate(props->name, sizeof(props->name));
    Terminate(props->partNumber, sizeof(props->partNumber));
    Terminate(props->ipAddress, sizeof(props->ipAddress));
}

/* A new hardware at a handle, or none: the net bound to the old one loses
 * its hardware (requests on it answer 0x1400), a card registered there is
 * free again. */
static NTSTATUS SetHardware(const SimHardwareConfig *config)
{
    SimDriverModel *driver = Driver(config->driver);
    SimHardware *hw;
    ULONG slot, net;

    if (!driver || !SimValidHandle(config->hw))
        return STATUS_INVALID_PARAMETER;
    hw = &driver->hardware[config->hw];
    net = hw->state.net;
    for (slot = 0; slot < SIM_CARD_SLOTS; slot++) {
        if (driver->cards[slot].registeredAt == config->hw)
            driver->cards[slot].registeredAt = 0;
    }
    RtlZeroMemory(hw, sizeof(*hw));
    if (config->props.present) {
        hw->state.props = config->props;
        TerminateProps(&hw->state.props);
        /* A net that still names this handle is bound to the new one. */
        if (net && driver->nets[net].state.used && driver->nets[net].state.hw == config->hw)
            hw->state.net = net;
    }
    return STATUS_SUCCESS;
}

static NTSTATUS SetCard(const SimCardConfig *config)
{
    SimDriverModel *driver = Driver(config->driver);
    SimCard *card;

    if (!driver || config->slot >= SIM_CARD_SLOTS)
        return STATUS_INVALID_PARAMETER;
    card = &driver->cards[config->slot];
    card->config = *config;
    TerminateProps(&card->config.props);
    if (!config->props.present)
        card->registeredAt = 0;
    return STATUS_SUCCESS;
}

static NTSTATUS SetDriver(const SimDriverConfig *config)
{
    SimDriverModel *driver = Driver(config->driver);
    if (!driver)
        return STATUS_INVALID_PARAMETER;
    driver->config = *config;
    Terminate(driver->config.versionText, sizeof(driver->config.versionText));
    return STATUS_SUCCESS;
}

static NTSTATUS SetPendingTx(const SimPendingTx *request)
{
    SimDriverModel *driver = Driver(request->driver);
    SimClient *client = driver ? SimFindClient(driver, request->client) : NULL;
    if (!client)
        return STATUS_INVALID_PARAMETER;
    client->state.pendingTx = request->count;
    return STATUS_SUCCESS;
}

static NTSTATUS Inject(const SimInjection *injection)
{
    SimDriverModel *driver = Driver(injection->driver);
    if (!driver)
        return STATUS_INVALID_PARAMETER;
    return SimInject(driver, injection) == SIM_OK ? STATUS_SUCCESS : STATUS_INVALID_PARAMETER;
}

/* Read-back of one object: the state of a handle without one reads as all
 * zero (used 0), so that tests can tell a removed object. */
static NTSTATUS GetObject(ULONG function, const SimObjectSelector *selector, UCHAR *out,
                          ULONG outLength, ULONG_PTR *information)
{
    SimDriverModel *driver = Driver(selector->driver);
    ULONG size = function == SIMCTL_FN_GET_HARDWARE ? sizeof(SimHardwareState)
               : function == SIMCTL_FN_GET_NET      ? sizeof(SimNetState)
                                                    : sizeof(SimClientState);

    if (!driver || !SimValidHandle(selector->handle))
        return STATUS_INVALID_PARAMETER;
    if (outLength < size)
        return STATUS_BUFFER_TOO_SMALL;
    switch (function) {
    case SIMCTL_FN_GET_HARDWARE:
        RtlCopyMemory(out, &driver->hardware[selector->handle].state, size);
        break;
    case SIMCTL_FN_GET_NET: {
        SimNetState *net = (SimNetState *)out;
        RtlCopyMemory(out, &driver->nets[selector->handle].state, size);
        if (net->used)
            net->clients = SimClientsOnNet(driver, selector->handle);
        break;
    }
    default: {
        SimClient *client = &driver->clients[selector->handle];
        RtlCopyMemory(out, &client->state, size);
        ((SimClientState *)out)->queued = client->queue.count;
        break;
    }
    }
    *information = size;
    return STATUS_SUCCESS;
}

NTSTATUS SimSetupControl(ULONG function, const UCHAR *in, ULONG inLength,
                         UCHAR *out, ULONG outLength, ULONG_PTR *information)
{
    *information = 0;
    switch (function) {
    case SIMCTL_FN_SET_HARDWARE:
        NEED_IN(SimHardwareConfig);
        return SetHardware((const SimHardwareConfig *)in);
    case SIMCTL_FN_SET_CARD:
        NEED_IN(SimCardConfig);
        return SetCard((const SimCardConfig *)in);
    case SIMCTL_FN_SET_DRIVER:
        NEED_IN(SimDriverConfig);
        return SetDriver((const SimDriverConfig *)in);
    case SIMCTL_FN_SET_OPTIONS:
        NEED_IN(SimOptions);
        g_model->options.closeRemovesClients = ((const SimOptions *)in)->closeRemovesClients != 0;
        return STATUS_SUCCESS;
    case SIMCTL_FN_INJECT:
        NEED_IN(SimInjection);
        return Inject((const SimInjection *)in);
    case SIMCTL_FN_SET_PENDING_TX:
        NEED_IN(SimPendingTx);
        return SetPendingTx((const SimPendingTx *)in);
    case SIMCTL_FN_GET_HARDWARE:
    case SIMCTL_FN_GET_NET:
    case SIMCTL_FN_GET_CLIENT:
        NEED_IN(SimObjectSelector);
        return GetObject(function, (const SimObjectSelector *)in, out, outLength, information);
    case SIMCTL_FN_GET_DRIVER: {
        SimDriverModel *driver;
        NEED_IN(SimDriverSelector);
        driver = Driver(((const SimDriverSelector *)in)->driver);
        if (!driver)
            return STATUS_INVALID_PARAMETER;
        if (outLength < sizeof(SimDriverConfig))
            return STATUS_BUFFER_TOO_SMALL;
        RtlCopyMemory(out, &driver->config, sizeof(SimDriverConfig));
        *information = sizeof(SimDriverConfig);
        return STATUS_SUCCESS;
    }
    case SIMCTL_FN_GET_OPTIONS:
        if (outLength < sizeof(SimOptions))
            return STATUS_BUFFER_TOO_SMALL;
        RtlCopyMemory(out, &g_model->options, sizeof(SimOptions));
        *information = sizeof(SimOptions);
        return STATUS_SUCCESS;
    default:
        return STATUS_INVALID_DEVICE_REQUEST;
    }
}
