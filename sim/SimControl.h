/*
 * SimControl.h - the test-control protocol of the simulated driver.
 *
 * Tests open "\\.\zeko_simctl" and drive the simulated driver with these
 * requests: reset it, choose which driver devices exist, refuse handshakes,
 * read back what requests arrived, and queue scripted replies (1..7); and,
 * for the device model, configure hardware, cards and drivers, inject bus
 * events and read back the model's objects (0x10 up). Shared by the
 * simulated driver (C), the tests and simctl (C++). Packed, little-endian.
 */
#ifndef SIM_CONTROL_H
#define SIM_CONTROL_H

#include <stddef.h>
#include <stdint.h>

#include "../driverclient/ZekoWire.h"

#ifdef __cplusplus
#define SIM_ASSERT(cond, msg) static_assert(cond, msg)
extern "C" {
#else
#define SIM_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif

#define SIMCTL_DEVICE_NAME "zeko_simctl"
#define SIMCTL_DEVICE_PATH "\\\\.\\zeko_simctl"

/* Formed as the device protocol's codes (DriverIoctl); functions from 0x900 on so
 * that they never collide with the device protocol. */
#define SIMCTL_FN_BASE 0x900u
#define SIMCTL_IOCTL(fn) DriverIoctl(SIMCTL_FN_BASE + (uint32_t)(fn))

enum SimCtlFunction {
    SIMCTL_FN_RESET            = 1,  /* in: none. Everything back to the start state. */
    SIMCTL_FN_SET_DRIVERS      = 2,  /* in: SimSetDrivers */
    SIMCTL_FN_SET_HANDSHAKE    = 3,  /* in: SimSetHandshake */
    SIMCTL_FN_GET_STATS        = 4,  /* in: SimDriverSelector; out: SimDriverStats */
    SIMCTL_FN_GET_LAST_REQUEST = 5,  /* in: SimRequestSelector; out: SimCapturedRequest */
    SIMCTL_FN_SCRIPT_REPLY     = 6,  /* in: SimScriptedReply */
    SIMCTL_FN_CLEAR_STATS      = 7,  /* in: none. Counters and captures to zero. */

    /* The device model. */
    SIMCTL_FN_SET_HARDWARE     = 0x10,  /* in: SimHardwareConfig */
    SIMCTL_FN_SET_CARD         = 0x11,  /* in: SimCardConfig */
    SIMCTL_FN_SET_DRIVER       = 0x12,  /* in: SimDriverConfig */
    SIMCTL_FN_SET_OPTIONS      = 0x13,  /* in: SimOptions */
    SIMCTL_FN_INJECT           = 0x14,  /* in: SimInjection */
    SIMCTL_FN_SET_PENDING_TX   = 0x15,  /* in: SimPendingTx */
    SIMCTL_FN_GET_HARDWARE     = 0x20,  /* in: SimObjectSelector; out: SimHardwareState */
    SIMCTL_FN_GET_NET          = 0x21,  /* in: SimObjectSelector; out: SimNetState */
    SIMCTL_FN_GET_CLIENT       = 0x22,  /* in: SimObjectSelector; out: SimClientState */
    SIMCTL_FN_GET_DRIVER       = 0x23,  /* in: SimDriverSelector; out: SimDriverConfig */
    SIMCTL_FN_GET_OPTIONS      = 0x24   /* in: none; out: SimOptions */
};

/* Driver numbers are the library's device types 1..9 (vokrcan .. rtq_can). */
#define SIM_DRIVER_COUNT 10  /* index 0 unused */

#define SIM_FN_SLOTS   0x70   /* protocol functions 0x100..0x16F */
#define SIM_CAPTURE_MAX 512   /* bytes of a request kept for read-back */
#define SIM_SCRIPT_MAX  512   /* bytes of a scripted reply */

enum SimHandshakeMode {
    SIM_HANDSHAKE_ACCEPT     = 0,  /* status 0 in a full reply */
    SIM_HANDSHAKE_BAD_STATUS = 1,  /* reply with a nonzero status */
    SIM_HANDSHAKE_NO_BYTES   = 2   /* success with 0 bytes returned */
};

#pragma pack(push, 1)

typedef struct SimSetDrivers {
    uint32_t presentMask;  /* bit d set: driver d exists; all set after reset */
} SimSetDrivers;
SIM_ASSERT(sizeof(SimSetDrivers) == 4, "SimSetDrivers is 4 bytes");

typedef struct SimSetHandshake {
    uint32_t driver;
    uint32_t mode;  /* SimHandshakeMode */
} SimSetHandshake;
SIM_ASSERT(sizeof(SimSetHandshake) == 8, "SimSetHandshake is 8 bytes");

typedef struct SimDriverSelector {
    uint32_t driver;
} SimDriverSelector;
SIM_ASSERT(sizeof(SimDriverSelector) == 4, "SimDriverSelector is 4 bytes");

typedef struct SimDriverStats {
    uint32_t openHandles;   /* file objects of this driver open right now */
    uint32_t createCount;   /* successful opens since the last reset */
    uint32_t refusedOpens;  /* opens refused because the driver is missing */
    uint32_t handshakes;    /* handshake requests seen */
    uint32_t requests[SIM_FN_SLOTS];  /* per function 0x100 + i */
} SimDriverStats;
SIM_ASSERT(sizeof(SimDriverStats) == 16 + 4 * SIM_FN_SLOTS, "SimDriverStats layout");

typedef struct SimRequestSelector {
    uint32_t driver;
    uint32_t function;  /* 0x100..0x16F */
} SimRequestSelector;
SIM_ASSERT(sizeof(SimRequestSelector) == 8, "SimRequestSelector is 8 bytes");

typedef struct SimCapturedRequest {
    uint32_t count;      /* requests of this function since the last reset */
    uint32_t inLength;   /* input length of the last one */
    uint32_t outLength;  /* output buffer length of the last one */
    uint32_t captured;   /* bytes of it in data (at most SIM_CAPTURE_MAX) */
    uint8_t  data[SIM_CAPTURE_MAX];
} SimCapturedRequest;
SIM_ASSERT(sizeof(SimCapturedRequest) == 16 + SIM_CAPTURE_MAX, "SimCapturedRequest layout");

/* One-shot reply for the next request of a function of a driver; scripts
 * queue up in order. The status is the NTSTATUS that completes the request,
 * information the byte count returned (capped at the output length). */
typedef struct SimScriptedReply {
    uint32_t driver;
    uint32_t function;
    int32_t  ntStatus;
    uint32_t information;
    uint32_t length;  /* bytes of reply that are copied to the output */
    uint8_t  reply[SIM_SCRIPT_MAX];
} SimScriptedReply;
SIM_ASSERT(sizeof(SimScriptedReply) == 20 + SIM_SCRIPT_MAX, "SimScriptedReply layout");

/* ---- The device model ------------------------------------------------ */

#define SIM_HANDLE_MAX   64   /* hardware, net and client handles 1..64 */
#define SIM_CARD_SLOTS   16   /* non-plug-and-play cards per driver */
#define SIM_TEXT_SIZE    64   /* text properties: 63 characters and a zero */
#define SIM_VERSION_SIZE 256  /* the version text of a driver */
#define SIM_RANGE_MAX    32   /* identifier ranges per client */
#define SIM_QUEUE_SIZE   1024 /* receive records per client */

/* Record 146 answers an error, as a driver that does not know it. */
#define SIM_PROBE_ORDER_UNKNOWN 0xFFFFFFFFu
/* Hardware parameter 2 answers 0x4000, as a device that does not tell it. */
#define SIM_PRODUCT_CODE_UNKNOWN 0xFFFFFFFFu

/* What a hardware is and what it does; the values the library reads as
 * hardware parameters (numbers in the comments) and records. */
typedef struct SimHardwareProps {
    uint32_t present;                /* 0: no hardware at this handle */
    uint32_t bus;                    /* virtual bus; 0: a bus of its own */
    char     name[SIM_TEXT_SIZE];        /* 3 */
    char     partNumber[SIM_TEXT_SIZE];  /* 130 */
    char     ipAddress[SIM_TEXT_SIZE];   /* 128, LAN driver only */
    uint32_t ioPort;                 /* 4 */
    uint32_t interrupt;              /* 5 */
    uint32_t btr0btr1;               /* 7: the bit rate it runs (a LAN device's own) */
    uint32_t controllerNumber;       /* 35 */
    uint32_t listenOnly;             /* 49 */
    uint32_t deviceId;               /* 50 */
    uint32_t fiveVolts;              /* 79 */
    uint32_t productCode;            /* 2; SIM_PRODUCT_CODE_UNKNOWN refuses it */
    uint32_t identification[2];      /* 59, 60 */
    uint32_t fdCapable;              /* 127 */
    uint32_t interframeMax;          /* 147: largest interframe delay, 0 none */
    uint32_t modeWord;               /* record 154; 0: from fdCapable (see README) */
    uint32_t firmware[3];            /* record 201: major, minor, build */
    uint32_t digitalIo;              /* nonzero: records 213..216 are answered */
    uint32_t digitalInputs;          /* levels of the input pins (record 214) */
    uint32_t analogValue;            /* record 217 */
    ZekoFdTimingRecord fdTiming;     /* record 206 (only the fields from f_clock on count) */
} SimHardwareProps;
SIM_ASSERT(sizeof(SimHardwareProps) == 8 + 3 * SIM_TEXT_SIZE + 19 * 4 + 53, "SimHardwareProps layout");

/* Plug-and-play hardware, or non-plug-and-play hardware that is registered
 * already: the hardware at a handle, replaced whole (present 0 removes it). */
typedef struct SimHardwareConfig {
    uint32_t driver;
    uint32_t hw;
    SimHardwareProps props;
} SimHardwareConfig;
SIM_ASSERT(sizeof(SimHardwareConfig) == 8 + sizeof(SimHardwareProps), "SimHardwareConfig layout");

/* A non-plug-and-play card (ISA, dongle) that sits at a port and an
 * interrupt; ZEKO_RegisterHardware with that port, interrupt and hardware
 * type makes it the hardware of the handle asked for. */
typedef struct SimCardConfig {
    uint32_t driver;
    uint32_t slot;      /* 0..SIM_CARD_SLOTS-1 */
    uint32_t hwType;    /* the driverNo of the registration */
    SimHardwareProps props;  /* present, ioPort and interrupt place the card */
} SimCardConfig;
SIM_ASSERT(sizeof(SimCardConfig) == 12 + sizeof(SimHardwareProps), "SimCardConfig layout");

/* The driver's own parameters. Set replaces them whole: get, change, set. */
typedef struct SimDriverConfig {
    uint32_t driver;
    uint32_t major;          /* driver parameter 122 */
    uint32_t minor;          /* driver parameter 123 */
    uint32_t probeOrder;     /* record 146; SIM_PROBE_ORDER_UNKNOWN refuses it */
    uint32_t param96;        /* driver parameter 96 */
    uint32_t customVersion;  /* 1: versionText is the version text, even empty */
    uint32_t versionStatus;  /* nonzero: ZEKO_VersionInfo answers this status */
    char     versionText[SIM_VERSION_SIZE];
} SimDriverConfig;
SIM_ASSERT(sizeof(SimDriverConfig) == 28 + SIM_VERSION_SIZE, "SimDriverConfig layout");

typedef struct SimOptions {
    uint32_t closeRemovesClients;  /* 1 (after reset): a closed handle's clients go */
} SimOptions;
SIM_ASSERT(sizeof(SimOptions) == 4, "SimOptions is 4 bytes");

enum SimEvent {
    SIM_EVENT_FRAME       = 1,  /* a frame from a node outside the library, on the hw's bus */
    SIM_EVENT_BUS_STATUS  = 2,  /* the hardware's bus status becomes `status` */
    SIM_EVENT_ERROR_FRAME = 3,  /* the hardware sees an error frame: data[0..4] */
    SIM_EVENT_RECORD      = 4   /* a further record `kind` (CAN FD clients): data[0..1] */
};

typedef struct SimInjection {
    uint32_t driver;
    uint32_t hw;
    uint32_t event;      /* SimEvent */
    uint32_t status;     /* SIM_EVENT_BUS_STATUS */
    uint16_t kind;       /* SIM_EVENT_FRAME: 0x1002, 0x1003, 0x1004; SIM_EVENT_RECORD */
    uint16_t flags;      /* SIM_EVENT_FRAME: ZekoRecordFlags (29-bit, BRS, ESI) */
    uint32_t id;
    uint8_t  dlc;
    uint8_t  data[64];
    uint8_t  reserved[3];
} SimInjection;
SIM_ASSERT(sizeof(SimInjection) == 92, "SimInjection layout");
SIM_ASSERT(offsetof(SimInjection, data) == 25, "SimInjection data at 25");

/* Transmissions still pending for a client: hardware parameter 11, read
 * with the client's handle, answers the count and then counts down. */
typedef struct SimPendingTx {
    uint32_t driver;
    uint32_t client;
    uint32_t count;
} SimPendingTx;
SIM_ASSERT(sizeof(SimPendingTx) == 12, "SimPendingTx is 12 bytes");

typedef struct SimObjectSelector {
    uint32_t driver;
    uint32_t handle;
} SimObjectSelector;
SIM_ASSERT(sizeof(SimObjectSelector) == 8, "SimObjectSelector is 8 bytes");

typedef struct SimHardwareState {
    SimHardwareProps props;   /* as configured, with what the library set since */
    uint32_t registeredType;  /* hardware type of a registration, 0 when configured */
    uint32_t busStatus;       /* bus-status bits, 0 ok */
    uint32_t net;             /* the net bound to it, 0 none */
    uint32_t identify;        /* last value set to hardware parameter 58 */
    uint32_t identifyWrites;  /* how often 58 was set */
    uint32_t digitalConfig;   /* record 213 */
    uint32_t digitalOutputs;  /* records 214, 215, 216 */
    uint32_t resets;          /* ZEKO_ResetHardware requests */
} SimHardwareState;
SIM_ASSERT(sizeof(SimHardwareState) == sizeof(SimHardwareProps) + 32, "SimHardwareState layout");

typedef struct SimNetState {
    uint32_t used;
    char     name[ZEKO_NAME_FIELD_SIZE];
    uint8_t  reserved[3];
    uint32_t hw;
    uint32_t btr0btr1;    /* net parameter 7 */
    uint32_t echo;        /* 29 */
    uint32_t listenOnly;  /* 49 */
    uint32_t fd;          /* 127: a CAN FD timing was set */
    uint32_t clients;     /* clients connected */
    ZekoFdTimingRecord timing;  /* record 206 */
    uint8_t  reserved2[3];
} SimNetState;
SIM_ASSERT(sizeof(SimNetState) == 52 + 56, "SimNetState layout");

typedef struct SimRange {
    uint8_t  net;
    uint8_t  all;       /* every identifier (both bounds missing) */
    uint8_t  extended;  /* 29-bit identifiers; else 11-bit */
    uint8_t  reserved;
    uint32_t from;
    uint32_t to;
} SimRange;
SIM_ASSERT(sizeof(SimRange) == 12, "SimRange is 12 bytes");

typedef struct SimClientState {
    uint32_t used;
    char     name[ZEKO_NAME_FIELD_SIZE];
    uint8_t  reserved[3];
    uint32_t process;      /* process that registered it */
    int32_t  wnd;
    uint64_t nets;         /* bit n: connected to net n */
    uint32_t tag;          /* record 0x800 */
    uint32_t accCode11, accMask11;  /* client parameters 54, 55 */
    uint32_t accCode29, accMask29;  /* 8, 9 */
    uint32_t receiveEvent; /* 26 */
    uint32_t echo;         /* 28 */
    uint32_t errorFrames;  /* 53 */
    uint32_t param56;      /* 56 */
    uint32_t remoteFrames; /* 119 */
    uint32_t statusFrames; /* 120 */
    uint32_t fdMode;       /* 133 */
    uint32_t interframeDelay;  /* 147 */
    uint32_t pendingTx;    /* hardware parameter 11 through this client */
    uint32_t queued;       /* records in the receive queue */
    uint32_t overrun;      /* the queue overflowed since the last read */
    uint32_t rangeCount;
    SimRange ranges[SIM_RANGE_MAX];
} SimClientState;
SIM_ASSERT(sizeof(SimClientState) == 112 + 12 * SIM_RANGE_MAX, "SimClientState layout");
SIM_ASSERT(offsetof(SimClientState, nets) == 36, "SimClientState nets at 36");

#pragma pack(pop)

#ifdef __cplusplus
}
#endif

#endif /* SIM_CONTROL_H */
