/*
 * SimModel.h - the device model of the simulated driver: per driver its
 * hardware, nets, clients and non-plug-and-play cards, the receive queues,
 * and the operations that the request dispatch (SimModel.c), the objects
 * (SimObjects.c), the parameters (SimParams.c), the virtual bus (SimBus.c)
 * and the test control (SimSetup.c) share. Everything here runs with the
 * driver's lock held.
 */
#ifndef SIM_MODEL_H
#define SIM_MODEL_H

#include "SimDriver.h"

/* Status words of the device protocol; the library's result codes carry
 * them unchanged. */
#define SIM_OK             0x00000u
#define SIM_BUSLIGHT       0x00004u
#define SIM_BUSHEAVY       0x00008u
#define SIM_BUSOFF         0x00010u
#define SIM_QRCVEMPTY      0x00020u
#define SIM_QOVERRUN       0x00040u
#define SIM_REGTEST        0x00100u
#define SIM_HWINUSE        0x00400u
#define SIM_NETINUSE       0x00800u
#define SIM_ILLHW          0x01400u
#define SIM_ILLNET         0x01800u
#define SIM_ILLCLIENT      0x01C00u
#define SIM_RESOURCE       0x02000u
#define SIM_ILLPARAMTYPE   0x04000u
#define SIM_ILLPARAMVAL    0x08000u
#define SIM_ILLMODE        0x80000u
#define SIM_BUSPASSIVE     0x40000u
#define SIM_BUSERROR       (SIM_BUSLIGHT | SIM_BUSHEAVY | SIM_BUSOFF | SIM_BUSPASSIVE)

#define SIM_POOL_TAG 0x6D536B5Au /* "ZkSm" */

#define SIM_LAN_DRIVER 8  /* the driver number of LAN devices */

/* Refuses a request whose input (inLength bytes) is shorter than its record. */
#define NEED_IN(type) \
    do { if (inLength < sizeof(type)) return STATUS_INVALID_PARAMETER; } while (0)

/* One record of a receive queue, in a form from which both the classic
 * reply and the extended record are made. */
typedef struct SimFrame {
    USHORT   kind;     /* ZekoRecordKind */
    USHORT   flags;    /* frames: ZekoRecordFlags */
    ULONG    id;       /* frames: identifier; status records: the status bits */
    UCHAR    dlc;
    UCHAR    net;      /* the receiving net */
    BOOLEAN  echo;     /* the driver's copy of a frame this client sent */
    UCHAR    data[64]; /* frames: data; error frames: 5 bytes; other records: 2 */
    ULONG64  time;     /* microseconds */
} SimFrame;

typedef struct SimQueue {
    SimFrame *slots;  /* SIM_QUEUE_SIZE of them, allocated with the client */
    ULONG     head;
    ULONG     count;
} SimQueue;

typedef struct SimHardware {
    SimHardwareState state;
} SimHardware;

typedef struct SimNet {
    SimNetState state;
} SimNet;

typedef struct SimClient {
    SimClientState state;
    ULONG          owner;       /* serial of the handle that registered it */
    ULONG          generation;  /* tells a client from a later one at its handle */
    HANDLE         event;       /* the receive event, duplicated into the driver */
    SimQueue       queue;
} SimClient;

/* Work on receive events that needs PASSIVE_LEVEL, queued under the lock
 * and done after it (SimModelAfterRequest). */
enum SimEventWorkKind { SIM_WORK_SIGNAL = 1, SIM_WORK_CLOSE = 2, SIM_WORK_BIND = 3 };
typedef struct SimEventWork {
    ULONG  kind;
    HANDLE handle;      /* SIGNAL, CLOSE */
    ULONG  driver;      /* BIND: the client, the caller's process and handle value */
    ULONG  client;
    ULONG  generation;
    ULONG  process;
    ULONG  value;
} SimEventWork;
#define SIM_EVENT_WORK_MAX 4096  /* a request queues at most one item per client */

typedef struct SimCard {
    SimCardConfig config;
    UCHAR         registeredAt;  /* hardware handle, 0 while not registered */
} SimCard;

typedef struct SimDriverModel {
    ULONG           number;  /* 1..9 */
    SimDriverConfig config;
    SimHardware     hardware[SIM_HANDLE_MAX + 1];  /* index 0 unused */
    SimNet          nets[SIM_HANDLE_MAX + 1];
    SimClient       clients[SIM_HANDLE_MAX + 1];
    SimCard         cards[SIM_CARD_SLOTS];
} SimDriverModel;

typedef struct SimModel {
    SimDriverModel drivers[SIM_DRIVER_COUNT];  /* index 0 unused */
    SimOptions     options;
    ULONG          requester;    /* process of the request being answered */
    ULONG          generations;
    SimEventWork   work[SIM_EVENT_WORK_MAX];
    ULONG          workHead;
    ULONG          workCount;
} SimModel;

extern SimModel *g_model;

/* Reply helpers. SimModelRequest has refused a reply buffer too short for
 * the function's record before any of them runs. */
NTSTATUS SimReplyStatus(UCHAR *out, ULONG outLength, ULONG_PTR *information, ULONG status);
void     SimCopyText(char *to, ULONG size, const char *from);
BOOLEAN  SimTextEqual(const char *a, const char *b);

/* Objects (SimObjects.c). Look-ups give NULL for a handle without object. */
BOOLEAN      SimValidHandle(ULONG handle);
SimHardware *SimFindHardware(SimDriverModel *driver, ULONG hw);
SimNet      *SimFindNet(SimDriverModel *driver, ULONG net);
SimClient   *SimFindClient(SimDriverModel *driver, ULONG client);
SimNet      *SimFindNetByName(SimDriverModel *driver, const char *name);
BOOLEAN      SimClientOnNet(const SimClient *client, ULONG net);
ULONG        SimClientsOnNet(SimDriverModel *driver, ULONG net);
ULONG SimRegisterHardware(SimDriverModel *driver, const ZekoRegisterHardwareRequest *request);
ULONG SimRegisterNet(SimDriverModel *driver, const ZekoRegisterNetRequest *request);
ULONG SimRemoveNet(SimDriverModel *driver, ULONG net);
ULONG SimRegisterClient(SimDriverModel *driver, const SimHandle *handle,
                        const ZekoRegisterClientRequest *request, UCHAR *client);
ULONG SimConnectToNet(SimDriverModel *driver, ULONG client, const char *netName, UCHAR *net);
ULONG SimRemoveClient(SimDriverModel *driver, ULONG client);
ULONG SimRegisterMsg(SimDriverModel *driver, const ZekoRegisterMsgRequest *request);
ULONG SimRemoveAllMsgs(SimDriverModel *driver, ULONG client, ULONG net);
ULONG SimSetClientFilter(SimDriverModel *driver, const ZekoSetClientFilterRequest *request);
void  SimRemoveClientsOf(SimDriverModel *driver, ULONG owner);
void  SimClearDriver(SimDriverModel *driver);
void  SimDefaultDriverConfig(SimDriverModel *driver);

/* Parameters and parameter records (SimParams.c). */
NTSTATUS SimGetParamRequest(SimDriverModel *driver, ULONG function, const UCHAR *in,
                            ULONG inLength, UCHAR *out, ULONG outLength, ULONG_PTR *information);
NTSTATUS SimSetParamRequest(SimDriverModel *driver, ULONG function, const UCHAR *in,
                            ULONG inLength, UCHAR *out, ULONG outLength, ULONG_PTR *information);
NTSTATUS SimParamRecordRequest(SimDriverModel *driver, BOOLEAN set, const UCHAR *in,
                               ULONG inLength, UCHAR *out, ULONG outLength,
                               ULONG_PTR *information);
ULONG SimVersionText(SimDriverModel *driver, char *text, ULONG size);
void  SimMessageText(const ZekoWireMessage *message, char *text, ULONG size);

/* The virtual bus and the receive queues (SimBus.c). */
ULONG64 SimNowMicros(void);
ULONG SimWrite(SimDriverModel *driver, const ZekoWriteRequest *request);
ULONG SimWriteRecord(SimDriverModel *driver, const DriverRecord *record, ULONG size);
ULONG SimRead(SimDriverModel *driver, ULONG client, ZekoReadReply *reply);
ULONG SimReadRecords(SimDriverModel *driver, ULONG client, UCHAR *records, ULONG capacity,
                     ULONG *bytesRead);
void  SimSetBusStatus(SimDriverModel *driver, ULONG hw, ULONG status);
ULONG SimResetHardware(SimDriverModel *driver, ULONG hw);
ULONG SimResetClient(SimDriverModel *driver, ULONG client);
ULONG SimInject(SimDriverModel *driver, const SimInjection *injection);
void  SimEmptyQueue(SimQueue *queue);

/* Receive events (SimEvents.c). */
void SimBindEvent(SimDriverModel *driver, SimClient *client, ULONG value);
void SimDropEvent(SimClient *client);
void SimSignalEvent(SimClient *client);

/* Test control of the model (SimSetup.c). */
NTSTATUS SimSetupControl(ULONG function, const UCHAR *in, ULONG inLength,
                         UCHAR *out, ULONG outLength, ULONG_PTR *information);

#endif
