/*
 * SimDriver.h - what the simulated driver's parts share: the driver
 * numbers, the lock over all state, and the entry points of the device
 * model (SimModel.c) that the dispatch layer (SimDriver.c) calls.
 */
#ifndef SIM_DRIVER_H
#define SIM_DRIVER_H

#include <ntddk.h>
#include "SimControl.h"
#include "../driverclient/ZekoWire.h"

/* The device extension names the driver that a device serves; 0 is the
 * control device. */
typedef struct SimDeviceExtension {
    ULONG driver;
} SimDeviceExtension;

/* One open handle (FileObject->FsContext). */
typedef struct SimHandle {
    ULONG driver;
    ULONG processId;
    ULONG serial;  /* unique among the handles opened since the driver started */
} SimHandle;

/* All state is guarded by this lock; dispatch runs on one thread under
 * Wine, but threads the driver creates itself run concurrently. */
void SimLock(KIRQL *irql);
void SimUnlock(KIRQL irql);

/* Device model. Init and Shutdown run at driver load and unload; the
 * others are called with the lock held. */
NTSTATUS SimModelInit(void);
void     SimModelShutdown(void);
void     SimModelReset(void);
/* Called without the lock after every request and close: finishes work
 * that cannot be done while the lock is held. */
void     SimModelAfterRequest(void);
NTSTATUS SimModelRequest(ULONG driver, SimHandle *handle, ULONG function,
                         const UCHAR *in, ULONG inLength,
                         UCHAR *out, ULONG outLength, ULONG_PTR *information);
/* A handle of driver 1..9 closes. */
void     SimModelHandleClosed(ULONG driver, SimHandle *handle);

#endif
