/*
 * SimControl.h - the test-control protocol of the simulated driver.
 *
 * Tests open "\\.\zeko_simctl" and drive the simulated driver with these
 * requests: reset it, choose which driver devices exist, refuse handshakes,
 * read back what requests arrived, and queue scripted replies. Shared by the
 * simulated driver (C) and the tests (C++). Packed, little-endian.
 */
#ifndef SIM_CONTROL_H
#define SIM_CONTROL_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#define SIM_ASSERT(cond, msg) static_assert(cond, msg)
extern "C" {
#else
#define SIM_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif

#define SIMCTL_DEVICE_NAME "zeko_simctl"
#define SIMCTL_DEVICE_PATH "\\\\.\\zeko_simctl"

/* Device type 0x22, buffered, any access; functions from 0x900 on so that
 * they never collide with the device protocol. */
#define SIMCTL_IOCTL(fn) (0x220000u + (0x900u + (uint32_t)(fn)) * 4u)

enum SimCtlFunction {
    SIMCTL_FN_RESET            = 1,  /* in: none. Everything back to the start state. */
    SIMCTL_FN_SET_DRIVERS      = 2,  /* in: SimSetDrivers */
    SIMCTL_FN_SET_HANDSHAKE    = 3,  /* in: SimSetHandshake */
    SIMCTL_FN_GET_STATS        = 4,  /* in: SimDriverSelector; out: SimDriverStats */
    SIMCTL_FN_GET_LAST_REQUEST = 5,  /* in: SimRequestSelector; out: SimCapturedRequest */
    SIMCTL_FN_SCRIPT_REPLY     = 6,  /* in: SimScriptedReply */
    SIMCTL_FN_CLEAR_STATS      = 7   /* in: none. Counters and captures to zero. */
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

#pragma pack(pop)

#ifdef __cplusplus
}
#endif

#endif /* SIM_CONTROL_H */
