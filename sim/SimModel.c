/*
 * SimModel.c - the device model of the simulated driver: what each driver
 * answers to the requests of the device protocol.
 */
#include "SimDriver.h"

void SimModelReset(void)
{
}

NTSTATUS SimModelRequest(ULONG driver, SimHandle *handle, ULONG function,
                         const UCHAR *in, ULONG inLength,
                         UCHAR *out, ULONG outLength, ULONG_PTR *information)
{
    (void)driver; (void)handle; (void)function; (void)in; (void)inLength;
    /* Until the model answers a request, every request succeeds with a
     * zeroed reply of the size the caller expects. */
    RtlZeroMemory(out, outLength);
    *information = outLength;
    return STATUS_SUCCESS;
}

void SimModelHandleClosed(ULONG driver, SimHandle *handle)
{
    (void)driver; (void)handle;
}

NTSTATUS SimModelControl(ULONG function, const UCHAR *in, ULONG inLength,
                         UCHAR *out, ULONG outLength, ULONG_PTR *information)
{
    (void)function; (void)in; (void)inLength; (void)out; (void)outLength;
    *information = 0;
    return STATUS_INVALID_DEVICE_REQUEST;
}
