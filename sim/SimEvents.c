/*
 * SimEvents.c - the receive event of a client (client parameter 26): an
 * event handle of the caller's process that the driver sets whenever a
 * record arrives in the client's queue.
 *
 * Under Wine the driver runs in a process of its own, so the caller's
 * handle is duplicated into it. Opening, duplicating, setting and closing
 * handles needs PASSIVE_LEVEL: the model only queues that work under its
 * lock, and SimModelAfterRequest does it once the lock is released. Wine
 * runs all requests of the driver on one thread, so the work is done in
 * the order it was queued.
 */
#include "SimModel.h"

/* Not declared by the DDK headers at hand without ntifs.h. */
NTSYSAPI NTSTATUS NTAPI ZwDuplicateObject(HANDLE sourceProcess, HANDLE source,
                                          HANDLE targetProcess, PHANDLE target,
                                          ACCESS_MASK access, ULONG attributes, ULONG options);
NTSYSAPI NTSTATUS NTAPI ZwSetEvent(HANDLE event, PLONG previousState);

#define SIM_EVENT_MODIFY_STATE 0x0002

static void QueueWork(const SimEventWork *work)
{
    if (g_model->workCount == SIM_EVENT_WORK_MAX)
        return;  /* cannot happen: the list is emptied after every request */
    g_model->work[(g_model->workHead + g_model->workCount) % SIM_EVENT_WORK_MAX] = *work;
    g_model->workCount++;
}

void SimDropEvent(SimClient *client)
{
    SimEventWork work;
    if (!client->event)
        return;
    RtlZeroMemory(&work, sizeof(work));
    work.kind = SIM_WORK_CLOSE;
    work.handle = client->event;
    QueueWork(&work);
    client->event = NULL;
}

void SimBindEvent(SimDriverModel *driver, SimClient *client, ULONG value)
{
    SimEventWork work;
    SimDropEvent(client);
    if (value == 0 || g_model->requester == 0)
        return;
    RtlZeroMemory(&work, sizeof(work));
    work.kind = SIM_WORK_BIND;
    work.driver = driver->number;
    work.client = (ULONG)(client - driver->clients);
    work.generation = client->generation;
    work.process = g_model->requester;
    work.value = value;
    QueueWork(&work);
}

void SimSignalEvent(SimClient *client)
{
    SimEventWork work;
    if (!client->event)
        return;
    RtlZeroMemory(&work, sizeof(work));
    work.kind = SIM_WORK_SIGNAL;
    work.handle = client->event;
    QueueWork(&work);
}

static HANDLE DuplicateFromProcess(ULONG processId, ULONG value)
{
    OBJECT_ATTRIBUTES attributes;
    CLIENT_ID id;
    HANDLE process = NULL, event = NULL;

    InitializeObjectAttributes(&attributes, NULL, OBJ_KERNEL_HANDLE, NULL, NULL);
    id.UniqueProcess = (HANDLE)(ULONG_PTR)processId;
    id.UniqueThread = NULL;
    if (!NT_SUCCESS(ZwOpenProcess(&process, PROCESS_DUP_HANDLE, &attributes, &id)))
        return NULL;
    if (!NT_SUCCESS(ZwDuplicateObject(process, (HANDLE)(ULONG_PTR)value, NtCurrentProcess(),
                                      &event, SIM_EVENT_MODIFY_STATE, 0, 0)))
        event = NULL;
    ZwClose(process);
    return event;
}

/* Stores a duplicated event with its client, unless the client changed
 * its event, or went, while the handle was duplicated. */
static void Bind(const SimEventWork *work)
{
    HANDLE event = DuplicateFromProcess(work->process, work->value);
    SimClient *client;
    KIRQL irql;

    if (!event)
        return;
    SimLock(&irql);
    client = SimFindClient(&g_model->drivers[work->driver], work->client);
    if (client && client->generation == work->generation && !client->event &&
        client->state.receiveEvent == work->value) {
        client->event = event;
        event = NULL;
    }
    SimUnlock(irql);
    if (event)
        ZwClose(event);
}

void SimModelAfterRequest(void)
{
    for (;;) {
        SimEventWork work;
        BOOLEAN any = FALSE;
        KIRQL irql;

        SimLock(&irql);
        if (g_model && g_model->workCount) {
            work = g_model->work[g_model->workHead];
            g_model->workHead = (g_model->workHead + 1) % SIM_EVENT_WORK_MAX;
            g_model->workCount--;
            any = TRUE;
        }
        SimUnlock(irql);
        if (!any)
            return;
        switch (work.kind) {
        case SIM_WORK_SIGNAL: ZwSetEvent(work.handle, NULL); break;
        case SIM_WORK_CLOSE:  ZwClose(work.handle); break;
        case SIM_WORK_BIND:   Bind(&work); break;
        }
    }
}
