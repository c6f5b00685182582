/*
 * SimDriver.c - the simulated kernel driver: one image that creates the
 * devices of every driver name of the device family and a control device
 * for tests, and dispatches their requests.
 *
 * Dispatch is serialised by Wine (one thread per driver host), so no
 * dispatch routine may block. All state lives in non-paged pool and is
 * guarded by one spin lock all the same.
 */
#include "SimModel.h"


/* Not declared by the DDK headers at hand. */
NTKERNELAPI PEPROCESS NTAPI IoGetRequestorProcess(PIRP irp);

#define WIDE_LITERAL(s) L##s
#define WIDE(s) WIDE_LITERAL(s)  /* expands s first: SIMCTL_DEVICE_NAME is a macro */

/* Device 0 is the control device. */
static const WCHAR *const kDriverNames[SIM_DRIVER_COUNT] = {
    WIDE(SIMCTL_DEVICE_NAME), ZEKO_DRIVER_NAME_LIST(WIDE)};

typedef struct SimDriverState {
    BOOLEAN            present;
    ULONG              handshakeMode;
    SimDriverStats     stats;
    SimCapturedRequest captures[SIM_FN_SLOTS];
} SimDriverState;

#define SIM_SCRIPT_QUEUE 64

typedef struct SimState {
    SimDriverState   drivers[SIM_DRIVER_COUNT];
    SimScriptedReply scripts[SIM_SCRIPT_QUEUE];
    ULONG            scriptCount;
} SimState;

static KSPIN_LOCK     g_lock;
static SimState      *g_state;
static PDEVICE_OBJECT g_devices[SIM_DRIVER_COUNT];
static ULONG          g_handleSerial;

void SimLock(KIRQL *irql) { KeAcquireSpinLock(&g_lock, irql); }
void SimUnlock(KIRQL irql) { KeReleaseSpinLock(&g_lock, irql); }

static void ResetStats(void)
{
    ULONG d;
    for (d = 0; d < SIM_DRIVER_COUNT; d++) {
        ULONG open = g_state->drivers[d].stats.openHandles;
        RtlZeroMemory(&g_state->drivers[d].stats, sizeof(g_state->drivers[d].stats));
        RtlZeroMemory(g_state->drivers[d].captures, sizeof(g_state->drivers[d].captures));
        g_state->drivers[d].stats.openHandles = open;  /* handles stay open */
    }
}

static void ResetAll(void)
{
    ULONG d;
    ResetStats();
    for (d = 0; d < SIM_DRIVER_COUNT; d++) {
        g_state->drivers[d].present = TRUE;
        g_state->drivers[d].handshakeMode = SIM_HANDSHAKE_ACCEPT;
    }
    g_state->scriptCount = 0;
    SimModelReset();
}

static NTSTATUS Complete(PIRP irp, NTSTATUS status, ULONG_PTR information)
{
    irp->IoStatus.Status = status;
    irp->IoStatus.Information = NT_SUCCESS(status) ? information : 0;
    IoCompleteRequest(irp, IO_NO_INCREMENT);
    return status;
}

static ULONG DeviceDriver(PDEVICE_OBJECT device)
{
    return ((SimDeviceExtension *)device->DeviceExtension)->driver;
}

static NTSTATUS DispatchCreate(PDEVICE_OBJECT device, PIRP irp)
{
    PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(irp);
    ULONG driver = DeviceDriver(device);
    SimHandle *handle;
    KIRQL irql;

    SimLock(&irql);
    if (driver != 0 && !g_state->drivers[driver].present) {
        g_state->drivers[driver].stats.refusedOpens++;
        SimUnlock(irql);
        return Complete(irp, STATUS_OBJECT_NAME_NOT_FOUND, 0);
    }
    SimUnlock(irql);

    handle = ExAllocatePoolWithTag(NonPagedPool, sizeof(*handle), SIM_POOL_TAG);
    if (!handle)
        return Complete(irp, STATUS_INSUFFICIENT_RESOURCES, 0);
    handle->driver = driver;
    handle->processId = (ULONG)(ULONG_PTR)PsGetProcessId(IoGetRequestorProcess(irp));
    stack->FileObject->FsContext = handle;

    SimLock(&irql);
    handle->serial = ++g_handleSerial;
    g_state->drivers[driver].stats.openHandles++;
    g_state->drivers[driver].stats.createCount++;
    SimUnlock(irql);
    return Complete(irp, STATUS_SUCCESS, 0);
}

/* Wine sends CLOSE (never CLEANUP) when a handle closes, also when its
 * process ends without closing it. */
static NTSTATUS DispatchClose(PDEVICE_OBJECT device, PIRP irp)
{
    PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(irp);
    SimHandle *handle = stack->FileObject->FsContext;
    ULONG driver = DeviceDriver(device);
    KIRQL irql;

    if (handle) {
        SimLock(&irql);
        if (g_state->drivers[driver].stats.openHandles)
            g_state->drivers[driver].stats.openHandles--;
        if (driver != 0)
            SimModelHandleClosed(driver, handle);
        SimUnlock(irql);
        SimModelAfterRequest();
        stack->FileObject->FsContext = NULL;
        ExFreePoolWithTag(handle, SIM_POOL_TAG);
    }
    return Complete(irp, STATUS_SUCCESS, 0);
}

static NTSTATUS ControlRequest(ULONG function, const UCHAR *in, ULONG inLength,
                               UCHAR *out, ULONG outLength, ULONG_PTR *information)
{
    *information = 0;
    switch (function) {
    case SIMCTL_FN_RESET:
        ResetAll();
        return STATUS_SUCCESS;
    case SIMCTL_FN_SET_DRIVERS: {
        const SimSetDrivers *request = (const SimSetDrivers *)in;
        ULONG d;
        if (inLength < sizeof(*request))
            return STATUS_INVALID_PARAMETER;
        for (d = 1; d < SIM_DRIVER_COUNT; d++)
            g_state->drivers[d].present = (request->presentMask >> d) & 1;
        return STATUS_SUCCESS;
    }
    case SIMCTL_FN_SET_HANDSHAKE: {
        const SimSetHandshake *request = (const SimSetHandshake *)in;
        if (inLength < sizeof(*request) || request->driver == 0 ||
            request->driver >= SIM_DRIVER_COUNT || request->mode > SIM_HANDSHAKE_NO_BYTES)
            return STATUS_INVALID_PARAMETER;
        g_state->drivers[request->driver].handshakeMode = request->mode;
        return STATUS_SUCCESS;
    }
    case SIMCTL_FN_GET_STATS: {
        const SimDriverSelector *request = (const SimDriverSelector *)in;
        if (inLength < sizeof(*request) || request->driver >= SIM_DRIVER_COUNT ||
            outLength < sizeof(SimDriverStats))
            return STATUS_INVALID_PARAMETER;
        RtlCopyMemory(out, &g_state->drivers[request->driver].stats, sizeof(SimDriverStats));
        *information = sizeof(SimDriverStats);
        return STATUS_SUCCESS;
    }
    case SIMCTL_FN_GET_LAST_REQUEST: {
        const SimRequestSelector *request = (const SimRequestSelector *)in;
        const SimCapturedRequest *capture;
        if (inLength < sizeof(*request) || request->driver >= SIM_DRIVER_COUNT ||
            request->function < ZEKO_FN_FIRST || request->function > ZEKO_FN_LAST ||
            outLength < sizeof(SimCapturedRequest))
            return STATUS_INVALID_PARAMETER;
        capture = &g_state->drivers[request->driver].captures[request->function - ZEKO_FN_FIRST];
        RtlCopyMemory(out, capture, sizeof(SimCapturedRequest));
        *information = sizeof(SimCapturedRequest);
        return STATUS_SUCCESS;
    }
    case SIMCTL_FN_SCRIPT_REPLY: {
        const SimScriptedReply *request = (const SimScriptedReply *)in;
        if (inLength < sizeof(*request) || request->length > SIM_SCRIPT_MAX ||
            g_state->scriptCount >= SIM_SCRIPT_QUEUE)
            return STATUS_INVALID_PARAMETER;
        g_state->scripts[g_state->scriptCount++] = *request;
        return STATUS_SUCCESS;
    }
    case SIMCTL_FN_CLEAR_STATS:
        ResetStats();
        return STATUS_SUCCESS;
    default:
        /* Control functions from 0x10 up belong to the model. */
        return SimSetupControl(function, in, inLength, out, outLength, information);
    }
}

/* Takes the first scripted reply queued for this request, if any. */
static BOOLEAN TakeScript(ULONG driver, ULONG function, SimScriptedReply *script)
{
    ULONG i;
    for (i = 0; i < g_state->scriptCount; i++) {
        if (g_state->scripts[i].driver == driver && g_state->scripts[i].function == function) {
            *script = g_state->scripts[i];
            for (; i + 1 < g_state->scriptCount; i++)
                g_state->scripts[i] = g_state->scripts[i + 1];
            g_state->scriptCount--;
            return TRUE;
        }
    }
    return FALSE;
}

static NTSTATUS Handshake(SimDriverState *state, UCHAR *out, ULONG outLength, ULONG_PTR *information)
{
    state->stats.handshakes++;
    RtlZeroMemory(out, outLength);
    switch (state->handshakeMode) {
    case SIM_HANDSHAKE_BAD_STATUS:
        if (outLength >= 4)
            *(ULONG *)out = 0x200;
        *information = outLength;
        break;
    case SIM_HANDSHAKE_NO_BYTES:
        *information = 0;
        break;
    default:
        *information = outLength;
        break;
    }
    return STATUS_SUCCESS;
}

static NTSTATUS DriverRequest(ULONG driver, SimHandle *handle, ULONG function,
                              const UCHAR *in, ULONG inLength,
                              UCHAR *out, ULONG outLength, ULONG_PTR *information)
{
    SimDriverState *state = &g_state->drivers[driver];
    SimScriptedReply script;
    SimCapturedRequest *capture;

    *information = 0;
    if (function < ZEKO_FN_FIRST || function > ZEKO_FN_LAST)
        return STATUS_INVALID_DEVICE_REQUEST;

    if (function == ZEKO_FN_GET_DRIVER_PARAM && inLength >= sizeof(ZekoDriverParamQuery)) {
        const ZekoDriverParamQuery *query = (const ZekoDriverParamQuery *)in;
        if (query->word == ZEKO_HANDSHAKE_WORD && query->param == ZEKO_DRIVER_PARAM_HANDSHAKE)
            return Handshake(state, out, outLength, information);
    }

    state->stats.requests[function - ZEKO_FN_FIRST]++;
    capture = &state->captures[function - ZEKO_FN_FIRST];
    capture->count++;
    capture->inLength = inLength;
    capture->outLength = outLength;
    capture->captured = inLength < SIM_CAPTURE_MAX ? inLength : SIM_CAPTURE_MAX;
    RtlZeroMemory(capture->data, sizeof(capture->data));
    RtlCopyMemory(capture->data, in, capture->captured);

    if (TakeScript(driver, function, &script)) {
        ULONG length = script.length < outLength ? script.length : outLength;
        RtlZeroMemory(out, outLength);
        RtlCopyMemory(out, script.reply, length);
        *information = script.information < outLength ? script.information : outLength;
        return script.ntStatus;
    }
    return SimModelRequest(driver, handle, function, in, inLength, out, outLength, information);
}

#define LINK_PREFIX   L"\\??\\"
#define DEVICE_PREFIX L"\\Device\\"

/* A driver's device name (DEVICE_PREFIX) or link (LINK_PREFIX), built in buffer. */
static void ObjectName(const WCHAR *prefix, ULONG driver, UNICODE_STRING *name, WCHAR *buffer,
                       USHORT size)
{
    RtlZeroMemory(buffer, size);
    name->Buffer = buffer;
    name->Length = 0;
    name->MaximumLength = size;
    RtlAppendUnicodeToString(name, prefix);
    RtlAppendUnicodeToString(name, kDriverNames[driver]);
}

/* Whether a driver's \??\ link exists. A missing driver has none, so that
 * opening it fails as it does on Windows: Wine hands out a handle even when
 * CREATE refuses it. */
static BOOLEAN g_linked[SIM_DRIVER_COUNT];

/* Brings the links in line with the drivers' presence; outside the lock. */
static void SyncDriverLinks(void)
{
    BOOLEAN present[SIM_DRIVER_COUNT];
    WCHAR nameBuffer[64], linkBuffer[64];
    UNICODE_STRING name, link;
    KIRQL irql;
    ULONG d;

    SimLock(&irql);
    for (d = 1; d < SIM_DRIVER_COUNT; d++)
        present[d] = g_state->drivers[d].present;
    SimUnlock(irql);
    for (d = 1; d < SIM_DRIVER_COUNT; d++) {
        if (!g_devices[d] || present[d] == g_linked[d])
            continue;
        ObjectName(LINK_PREFIX, d, &link, linkBuffer, sizeof(linkBuffer));
        if (present[d]) {
            ObjectName(DEVICE_PREFIX, d, &name, nameBuffer, sizeof(nameBuffer));
            g_linked[d] = NT_SUCCESS(IoCreateSymbolicLink(&link, &name));
        } else {
            IoDeleteSymbolicLink(&link);
            g_linked[d] = FALSE;
        }
    }
}

/* Whether a request to the control device can change which drivers exist. */
static BOOLEAN ChangesPresence(ULONG function)
{
    return function == SIMCTL_FN_BASE + SIMCTL_FN_RESET ||
           function == SIMCTL_FN_BASE + SIMCTL_FN_SET_DRIVERS;
}

static NTSTATUS DispatchDeviceControl(PDEVICE_OBJECT device, PIRP irp)
{
    PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(irp);
    ULONG code = stack->Parameters.DeviceIoControl.IoControlCode;
    ULONG inLength = stack->Parameters.DeviceIoControl.InputBufferLength;
    ULONG outLength = stack->Parameters.DeviceIoControl.OutputBufferLength;
    UCHAR *buffer = irp->AssociatedIrp.SystemBuffer;
    ULONG driver = DeviceDriver(device);
    ULONG function = (code >> 2) & 0xFFF;
    UCHAR small[1024];
    UCHAR *in = small;
    ULONG_PTR information = 0;
    NTSTATUS status;
    KIRQL irql;

    if (((code >> 16) & 0xFFFF) != 0x22 || (code & 3) != METHOD_BUFFERED)
        return Complete(irp, STATUS_INVALID_DEVICE_REQUEST, 0);

    /* Wine hands out a handle even when CREATE refused it (a missing
     * driver); no device stands behind such a handle, so it answers
     * nothing, as on Windows, where the open itself fails. */
    if (driver != 0 && !stack->FileObject->FsContext)
        return Complete(irp, STATUS_OBJECT_NAME_NOT_FOUND, 0);

    /* Input and output share the system buffer: keep a copy of the input
     * so that a reply can be built in place. */
    if (inLength > sizeof(small)) {
        in = ExAllocatePoolWithTag(NonPagedPool, inLength, SIM_POOL_TAG);
        if (!in)
            return Complete(irp, STATUS_INSUFFICIENT_RESOURCES, 0);
    }
    if (inLength)
        RtlCopyMemory(in, buffer, inLength);

    SimLock(&irql);
    if (driver == 0) {
        status = function >= SIMCTL_FN_BASE
                     ? ControlRequest(function - SIMCTL_FN_BASE, in, inLength, buffer, outLength,
                                      &information)
                     : STATUS_INVALID_DEVICE_REQUEST;
    } else {
        status = DriverRequest(driver, stack->FileObject->FsContext, function, in, inLength,
                               buffer, outLength, &information);
    }
    SimUnlock(irql);
    SimModelAfterRequest();

    if (driver == 0 && ChangesPresence(function))
        SyncDriverLinks();

    if (in != small)
        ExFreePoolWithTag(in, SIM_POOL_TAG);
    if (information > outLength)
        information = outLength;
    return Complete(irp, status, information);
}

static NTSTATUS DispatchOther(PDEVICE_OBJECT device, PIRP irp)
{
    (void)device;
    return Complete(irp, STATUS_SUCCESS, 0);
}

static void DriverUnload(PDRIVER_OBJECT driverObject)
{
    ULONG d;
    WCHAR buffer[64];
    UNICODE_STRING link;
    (void)driverObject;
    for (d = 0; d < SIM_DRIVER_COUNT; d++) {
        if (!g_devices[d])
            continue;
        ObjectName(LINK_PREFIX, d, &link, buffer, sizeof(buffer));
        IoDeleteSymbolicLink(&link);
        IoDeleteDevice(g_devices[d]);
        g_devices[d] = NULL;
    }
    if (g_state) {
        SimModelShutdown();
        ExFreePoolWithTag(g_state, SIM_POOL_TAG);
        g_state = NULL;
    }
}

static NTSTATUS CreateDriverDevice(PDRIVER_OBJECT driverObject, ULONG driver)
{
    WCHAR nameBuffer[64], linkBuffer[64];
    UNICODE_STRING name, link;
    PDEVICE_OBJECT device;
    NTSTATUS status;

    ObjectName(DEVICE_PREFIX, driver, &name, nameBuffer, sizeof(nameBuffer));

    status = IoCreateDevice(driverObject, sizeof(SimDeviceExtension), &name,
                            FILE_DEVICE_UNKNOWN, 0, FALSE, &device);
    if (!NT_SUCCESS(status))
        return status;
    ((SimDeviceExtension *)device->DeviceExtension)->driver = driver;
    device->Flags |= DO_BUFFERED_IO;
    device->Flags &= ~DO_DEVICE_INITIALIZING;
    g_devices[driver] = device;

    ObjectName(LINK_PREFIX, driver, &link, linkBuffer, sizeof(linkBuffer));
    status = IoCreateSymbolicLink(&link, &name);
    if (!NT_SUCCESS(status)) {
        /* A link left behind by a crashed driver host survives it. */
        IoDeleteSymbolicLink(&link);
        status = IoCreateSymbolicLink(&link, &name);
    }
    g_linked[driver] = NT_SUCCESS(status);
    return status;
}

NTSTATUS DriverEntry(PDRIVER_OBJECT driverObject, PUNICODE_STRING registryPath)
{
    ULONG d;
    NTSTATUS status;
    (void)registryPath;

    KeInitializeSpinLock(&g_lock);
    g_state = ExAllocatePoolWithTag(NonPagedPool, sizeof(SimState), SIM_POOL_TAG);
    if (!g_state)
        return STATUS_INSUFFICIENT_RESOURCES;
    RtlZeroMemory(g_state, sizeof(SimState));
    status = SimModelInit();
    if (!NT_SUCCESS(status)) {
        ExFreePoolWithTag(g_state, SIM_POOL_TAG);
        g_state = NULL;
        return status;
    }
    ResetAll();

    for (d = 0; d <= IRP_MJ_MAXIMUM_FUNCTION; d++)
        driverObject->MajorFunction[d] = DispatchOther;
    driverObject->MajorFunction[IRP_MJ_CREATE] = DispatchCreate;
    driverObject->MajorFunction[IRP_MJ_CLOSE] = DispatchClose;
    driverObject->MajorFunction[IRP_MJ_DEVICE_CONTROL] = DispatchDeviceControl;
    driverObject->DriverUnload = DriverUnload;

    for (d = 0; d < SIM_DRIVER_COUNT; d++) {
        status = CreateDriverDevice(driverObject, d);
        if (!NT_SUCCESS(status)) {
            DriverUnload(driverObject);
            return status;
        }
    }
    return STATUS_SUCCESS;
}
