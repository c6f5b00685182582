/*
 * ZekoWire.h - the device protocol between the driver client and the
 * kernel drivers: I/O control codes, request and reply records, the
 * parameter record and the extended message record.
 *
 * Shared by the driver client (C++) and the simulated driver (C). Every
 * record is little-endian and packed; senders zero-fill each record before
 * writing its fields. Layouts are asserted right where they are defined.
 */
#ifndef ZEKO_WIRE_H
#define ZEKO_WIRE_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#define ZEKO_WIRE_ASSERT(cond, msg) static_assert(cond, msg)
extern "C" {
#else
#define ZEKO_WIRE_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif

/* The control code of a driver function: device type 0x22, buffered, any
 * access, the function in bits 2..13. */
static inline uint32_t DriverIoctl(uint32_t function)
{
    return 0x220000u + function * 4u;
}

enum ZekoFunction {
    ZEKO_FN_REGISTER_HARDWARE   = 0x101,
    ZEKO_FN_REGISTER_NET        = 0x102,
    ZEKO_FN_REMOVE_NET          = 0x103,
    ZEKO_FN_STATUS              = 0x10D,
    ZEKO_FN_RESET_HARDWARE      = 0x10E,
    ZEKO_FN_RESET_CLIENT        = 0x10F,
    ZEKO_FN_WRITE               = 0x115,
    ZEKO_FN_READ                = 0x116,
    ZEKO_FN_WRITE_EX            = 0x117,
    ZEKO_FN_READ_EX             = 0x118,
    ZEKO_FN_REGISTER_CLIENT     = 0x11F,
    ZEKO_FN_CONNECT_TO_NET      = 0x120,
    ZEKO_FN_REGISTER_MSG        = 0x121,
    ZEKO_FN_REMOVE_CLIENT       = 0x123,
    ZEKO_FN_MSG2TEXT            = 0x12B,
    ZEKO_FN_SET_HW_PARAM        = 0x136,
    ZEKO_FN_GET_HW_PARAM        = 0x137,
    ZEKO_FN_SET_NET_PARAM       = 0x138,
    ZEKO_FN_GET_NET_PARAM       = 0x139,
    ZEKO_FN_SET_CLIENT_PARAM    = 0x13A,
    ZEKO_FN_GET_CLIENT_PARAM    = 0x13B,
    ZEKO_FN_SET_DRIVER_PARAM    = 0x13D,
    ZEKO_FN_GET_DRIVER_PARAM    = 0x13E,
    ZEKO_FN_SET_CLIENT_FILTER   = 0x13F,
    ZEKO_FN_REMOVE_ALL_MSGS     = 0x145,
    ZEKO_FN_VERSION_INFO        = 0x163,
    ZEKO_FN_SET_PARAM           = 0x164,
    ZEKO_FN_GET_PARAM           = 0x165,
    ZEKO_FN_GET_HARDWARE_STATUS = 0x168
};

/* The functions of the protocol all lie in this range. */
#define ZEKO_FN_FIRST 0x100
#define ZEKO_FN_LAST  0x16F

/* Word that identifies this library in the device-opening handshake: the
 * request of driver parameter 97 carries it where ZEKO_GetDriverParam
 * sends 0. ("Tarn") */
#define ZEKO_HANDSHAKE_WORD 0x6E726154u
#define ZEKO_DRIVER_PARAM_HANDSHAKE 97u

/* The driver names of device types 1..9 in order, each literal passed
 * through S (ZEKO_NARROW, or a wide form); device type 0 has none. A macro,
 * not an array, so that a C file that does not use them holds no copy. */
#define ZEKO_NARROW(s) s
#define ZEKO_DRIVER_NAME_LIST(S)                                               \
    S("vokrcan"), S("zeko_isa"), S("zeko_dng"), S("zeko_pci"), S("zeko_usb"), \
    S("zeko_pccard"), S("zeko_virtual"), S("zeko_lan"), S("rtq_can")

#define ZEKO_NAME_FIELD_SIZE 21   /* at most 20 characters and a zero */
#define ZEKO_PARAM_DATA_SIZE 260  /* text or block of the parameter records */
#define ZEKO_PARAM_TEXT_MAX  256  /* characters of a text parameter set */

#pragma pack(push, 1)

/* The CanMessage content, as carried in requests and trace records. */
typedef struct ZekoWireMessage {
    uint32_t id;
    uint8_t  msgType;
    uint8_t  len;
    uint8_t  data[8];
} ZekoWireMessage;
ZEKO_WIRE_ASSERT(sizeof(ZekoWireMessage) == 14, "message field is 14 bytes");
ZEKO_WIRE_ASSERT(offsetof(ZekoWireMessage, msgType) == 4, "MSGTYPE at 4");
ZEKO_WIRE_ASSERT(offsetof(ZekoWireMessage, data) == 6, "data at 6");

typedef struct ZekoWireTimestamp {
    uint32_t millis;
    uint16_t millisOverflow;
    uint16_t micros;
} ZekoWireTimestamp;
ZEKO_WIRE_ASSERT(sizeof(ZekoWireTimestamp) == 8, "time-stamp field is 8 bytes");

/* The whole reply of every 4-byte-reply operation. */
typedef struct StatusReply {
    uint32_t status;
} StatusReply;
ZEKO_WIRE_ASSERT(sizeof(StatusReply) == 4, "status reply is 4 bytes");

typedef struct ZekoRegisterHardwareRequest {
    uint8_t  hw;
    uint8_t  reserved1;
    uint16_t driverNo;
    uint16_t busId;
    uint16_t reserved6;
    uint32_t portBase;
    uint16_t intNo;
    uint16_t reserved14;
} ZekoRegisterHardwareRequest;
ZEKO_WIRE_ASSERT(sizeof(ZekoRegisterHardwareRequest) == 16, "RegisterHardware request is 16 bytes");
ZEKO_WIRE_ASSERT(offsetof(ZekoRegisterHardwareRequest, driverNo) == 2, "driverNo at 2");
ZEKO_WIRE_ASSERT(offsetof(ZekoRegisterHardwareRequest, busId) == 4, "busID at 4");
ZEKO_WIRE_ASSERT(offsetof(ZekoRegisterHardwareRequest, portBase) == 8, "portBase at 8");
ZEKO_WIRE_ASSERT(offsetof(ZekoRegisterHardwareRequest, intNo) == 12, "intNo at 12");

typedef struct ZekoRegisterNetRequest {
    uint8_t  net;
    char     name[ZEKO_NAME_FIELD_SIZE];
    uint8_t  hw;
    uint8_t  reserved23;
    uint16_t btr0btr1;
} ZekoRegisterNetRequest;
ZEKO_WIRE_ASSERT(sizeof(ZekoRegisterNetRequest) == 26, "RegisterNet request is 26 bytes");
ZEKO_WIRE_ASSERT(offsetof(ZekoRegisterNetRequest, name) == 1, "name at 1");
ZEKO_WIRE_ASSERT(offsetof(ZekoRegisterNetRequest, hw) == 22, "hw at 22");
ZEKO_WIRE_ASSERT(offsetof(ZekoRegisterNetRequest, btr0btr1) == 24, "BTR0BTR1 at 24");

/* RemoveNet, Status, ResetHardware, ResetClient, Read, RemoveClient,
 * GetHardwareStatus: one handle byte. */
typedef struct HandleRequest {
    uint8_t handle;
} HandleRequest;
ZEKO_WIRE_ASSERT(sizeof(HandleRequest) == 1, "handle request is 1 byte");

typedef struct ZekoWriteRequest {
    uint8_t           client;
    uint8_t           net;
    ZekoWireMessage   msg;
    ZekoWireTimestamp sendTime;
} ZekoWriteRequest;
ZEKO_WIRE_ASSERT(sizeof(ZekoWriteRequest) == 24, "Write request is 24 bytes");
ZEKO_WIRE_ASSERT(offsetof(ZekoWriteRequest, msg) == 2, "message at 2");
ZEKO_WIRE_ASSERT(offsetof(ZekoWriteRequest, sendTime) == 16, "sendTime at 16");

typedef struct ZekoReadReply {
    uint32_t          status;
    ZekoWireMessage   msg;
    uint8_t           rcvNet;
    ZekoWireTimestamp time;
    uint8_t           unused;
} ZekoReadReply;
ZEKO_WIRE_ASSERT(sizeof(ZekoReadReply) == 28, "Read reply is 28 bytes");
ZEKO_WIRE_ASSERT(offsetof(ZekoReadReply, msg) == 4, "message at 4");
ZEKO_WIRE_ASSERT(offsetof(ZekoReadReply, rcvNet) == 18, "rcvNet at 18");
ZEKO_WIRE_ASSERT(offsetof(ZekoReadReply, time) == 19, "time stamp at 19");

typedef struct ZekoReadExRequest {
    uint8_t  client;
    uint8_t  reserved[3];
    uint32_t count;
} ZekoReadExRequest;
ZEKO_WIRE_ASSERT(sizeof(ZekoReadExRequest) == 8, "ReadEx request is 8 bytes");
ZEKO_WIRE_ASSERT(offsetof(ZekoReadExRequest, count) == 4, "count at 4");

/* ReadEx reply: this header, then the records read (count bytes). */
typedef struct ZekoReadExReplyHeader {
    uint32_t status;
    uint32_t bytesRead;
} ZekoReadExReplyHeader;
ZEKO_WIRE_ASSERT(sizeof(ZekoReadExReplyHeader) == 8, "ReadEx reply header is 8 bytes");

/* WriteEx request: this header, then the block (count bytes). */
typedef struct ZekoWriteExRequestHeader {
    uint32_t count;
} ZekoWriteExRequestHeader;
ZEKO_WIRE_ASSERT(sizeof(ZekoWriteExRequestHeader) == 4, "WriteEx request header is 4 bytes");

typedef struct ZekoWriteExReply {
    uint32_t status;
    uint32_t bytesWritten;
} ZekoWriteExReply;
ZEKO_WIRE_ASSERT(sizeof(ZekoWriteExReply) == 8, "WriteEx reply is 8 bytes");

/* Block operations: a block is capped at 32768 extended records. */
#define ZEKO_TRANSFER_BLOCK_MAX   9535488u  /* 0x918000 */
#define ZEKO_TRANSFER_BUFFER_SIZE 9535588u  /* 0x918064 */

typedef struct ZekoRegisterClientRequest {
    char     name[ZEKO_NAME_FIELD_SIZE];
    uint8_t  reserved[3];
    int32_t  wnd;
} ZekoRegisterClientRequest;
ZEKO_WIRE_ASSERT(sizeof(ZekoRegisterClientRequest) == 28, "RegisterClient request is 28 bytes");
ZEKO_WIRE_ASSERT(offsetof(ZekoRegisterClientRequest, wnd) == 24, "wnd at 24");

typedef struct ZekoRegisterClientReply {
    uint32_t status;
    uint8_t  client;
    uint8_t  reserved[3];
} ZekoRegisterClientReply;
ZEKO_WIRE_ASSERT(sizeof(ZekoRegisterClientReply) == 8, "RegisterClient reply is 8 bytes");

typedef struct ZekoConnectToNetRequest {
    uint8_t client;
    char    netName[ZEKO_NAME_FIELD_SIZE];
} ZekoConnectToNetRequest;
ZEKO_WIRE_ASSERT(sizeof(ZekoConnectToNetRequest) == 22, "ConnectToNet request is 22 bytes");

typedef struct ZekoConnectToNetReply {
    uint32_t status;
    uint8_t  net;
    uint8_t  reserved[3];
} ZekoConnectToNetReply;
ZEKO_WIRE_ASSERT(sizeof(ZekoConnectToNetReply) == 8, "ConnectToNet reply is 8 bytes");

typedef struct ZekoRegisterMsgRequest {
    uint8_t         client;
    uint8_t         net;
    ZekoWireMessage msgFrom;
    ZekoWireMessage msgTo;
    uint8_t         reserved30[2];
    uint32_t        fromMissing;  /* 1: no lower bound given */
    uint32_t        toMissing;    /* 1: no upper bound given */
} ZekoRegisterMsgRequest;
ZEKO_WIRE_ASSERT(sizeof(ZekoRegisterMsgRequest) == 40, "RegisterMsg request is 40 bytes");
ZEKO_WIRE_ASSERT(offsetof(ZekoRegisterMsgRequest, msgFrom) == 2, "msgFrom at 2");
ZEKO_WIRE_ASSERT(offsetof(ZekoRegisterMsgRequest, msgTo) == 16, "msgTo at 16");
ZEKO_WIRE_ASSERT(offsetof(ZekoRegisterMsgRequest, fromMissing) == 32, "fromMissing at 32");
ZEKO_WIRE_ASSERT(offsetof(ZekoRegisterMsgRequest, toMissing) == 36, "toMissing at 36");

typedef struct ZekoMsg2TextRequest {
    ZekoWireMessage msg;
} ZekoMsg2TextRequest;
ZEKO_WIRE_ASSERT(sizeof(ZekoMsg2TextRequest) == 14, "Msg2Text request is 14 bytes");

#define ZEKO_MSG_TEXT_SIZE 80  /* the caller's text buffer */
typedef struct ZekoMsg2TextReply {
    uint32_t status;
    char     text[84];
} ZekoMsg2TextReply;
ZEKO_WIRE_ASSERT(sizeof(ZekoMsg2TextReply) == 88, "Msg2Text reply is 88 bytes");

/* GetHwParam, GetNetParam, GetClientParam. */
typedef struct ParamQuery {
    uint8_t  handle;
    uint8_t  reserved;
    uint16_t param;
} ParamQuery;
ZEKO_WIRE_ASSERT(sizeof(ParamQuery) == 4, "parameter query is 4 bytes");
ZEKO_WIRE_ASSERT(offsetof(ParamQuery, param) == 2, "parameter at 2");

/* GetDriverParam; also the handshake (word = ZEKO_HANDSHAKE_WORD). */
typedef struct ZekoDriverParamQuery {
    uint32_t word;
    uint16_t param;
    uint16_t reserved;
} ZekoDriverParamQuery;
ZEKO_WIRE_ASSERT(sizeof(ZekoDriverParamQuery) == 8, "driver parameter query is 8 bytes");
ZEKO_WIRE_ASSERT(offsetof(ZekoDriverParamQuery, param) == 4, "parameter at 4");

/* SetHwParam, SetNetParam, SetClientParam. */
typedef struct ParamSetRequest {
    uint8_t  handle;
    uint8_t  reserved;
    uint16_t param;
    uint32_t value;
    uint8_t  data[ZEKO_PARAM_DATA_SIZE];
} ParamSetRequest;
ZEKO_WIRE_ASSERT(sizeof(ParamSetRequest) == 268, "parameter set request is 268 bytes");
ZEKO_WIRE_ASSERT(offsetof(ParamSetRequest, param) == 2, "parameter at 2");
ZEKO_WIRE_ASSERT(offsetof(ParamSetRequest, value) == 4, "value at 4");
ZEKO_WIRE_ASSERT(offsetof(ParamSetRequest, data) == 8, "text or block at 8");

typedef struct ZekoDriverParamSetRequest {
    uint16_t param;
    uint16_t reserved;
    uint32_t value;
    uint8_t  data[ZEKO_PARAM_DATA_SIZE];
} ZekoDriverParamSetRequest;
ZEKO_WIRE_ASSERT(sizeof(ZekoDriverParamSetRequest) == 268, "driver parameter set request is 268 bytes");
ZEKO_WIRE_ASSERT(offsetof(ZekoDriverParamSetRequest, value) == 4, "value at 4");
ZEKO_WIRE_ASSERT(offsetof(ZekoDriverParamSetRequest, data) == 8, "text or block at 8");

/* Reply of the four Get parameter operations. */
typedef struct ParamReply {
    uint32_t status;
    uint32_t value;
    uint8_t  data[ZEKO_PARAM_DATA_SIZE];
} ParamReply;
ZEKO_WIRE_ASSERT(sizeof(ParamReply) == 268, "parameter reply is 268 bytes");
ZEKO_WIRE_ASSERT(offsetof(ParamReply, value) == 4, "value at 4");
ZEKO_WIRE_ASSERT(offsetof(ParamReply, data) == 8, "text or block at 8");

typedef struct ZekoSetClientFilterRequest {
    uint8_t  client;
    uint8_t  net;
    uint16_t reserved;
    uint32_t extended;
    uint32_t accCode;
    uint32_t accMask;
} ZekoSetClientFilterRequest;
ZEKO_WIRE_ASSERT(sizeof(ZekoSetClientFilterRequest) == 16, "SetClientFilter request is 16 bytes");
ZEKO_WIRE_ASSERT(offsetof(ZekoSetClientFilterRequest, extended) == 4, "extended at 4");
ZEKO_WIRE_ASSERT(offsetof(ZekoSetClientFilterRequest, accCode) == 8, "accCode at 8");
ZEKO_WIRE_ASSERT(offsetof(ZekoSetClientFilterRequest, accMask) == 12, "accMask at 12");

typedef struct ZekoRemoveAllMsgsRequest {
    uint8_t client;
    uint8_t net;
} ZekoRemoveAllMsgsRequest;
ZEKO_WIRE_ASSERT(sizeof(ZekoRemoveAllMsgsRequest) == 2, "RemoveAllMsgs request is 2 bytes");

typedef struct ZekoVersionInfoRequest {
    uint32_t zero;
} ZekoVersionInfoRequest;
ZEKO_WIRE_ASSERT(sizeof(ZekoVersionInfoRequest) == 4, "VersionInfo request is 4 bytes");

typedef struct ZekoVersionInfoReply {
    uint32_t status;
    char     text[260];
} ZekoVersionInfoReply;
ZEKO_WIRE_ASSERT(sizeof(ZekoVersionInfoReply) == 264, "VersionInfo reply is 264 bytes");

/* The self-describing parameter record of GetParam and SetParam. */
enum ParamObjectKind {
    ZEKO_OBJECT_DRIVER   = 1,
    ZEKO_OBJECT_HARDWARE = 2,
    ZEKO_OBJECT_NET      = 3,
    ZEKO_OBJECT_CLIENT   = 4,
    ZEKO_OBJECT_LIBRARY  = 5
};

#define ZEKO_PARAM_RECORD_MAX 268
typedef struct ParamRecord {
    uint16_t size;   /* bytes of the record, this field included */
    uint16_t type;   /* parameter number */
    uint32_t kind;   /* ParamObjectKind */
    uint32_t index;  /* hardware, net or client handle; 0 for driver and library */
    uint8_t  value[256];
} ParamRecord;
ZEKO_WIRE_ASSERT(sizeof(ParamRecord) == ZEKO_PARAM_RECORD_MAX,
                 "parameter record is at most 268 bytes");
ZEKO_WIRE_ASSERT(offsetof(ParamRecord, type) == 2, "type at 2");
ZEKO_WIRE_ASSERT(offsetof(ParamRecord, kind) == 4, "object kind at 4");
ZEKO_WIRE_ASSERT(offsetof(ParamRecord, index) == 8, "object index at 8");
ZEKO_WIRE_ASSERT(offsetof(ParamRecord, value) == 12, "value at 12");

/* A reply record of this type carries an error status instead. */
#define ZEKO_PARAM_ERROR_TYPE 0xFFEu
typedef struct ZekoParamErrorRecord {
    uint16_t size;
    uint16_t type;      /* ZEKO_PARAM_ERROR_TYPE */
    uint8_t  reserved[10];
    uint32_t status;    /* unaligned, at 14 */
} ZekoParamErrorRecord;
ZEKO_WIRE_ASSERT(sizeof(ZekoParamErrorRecord) == 18, "error record status ends at 18");
ZEKO_WIRE_ASSERT(offsetof(ZekoParamErrorRecord, status) == 14, "error status at 14");

/* The client tag of the cross-process registry (type 0x800 on a client). */
#define ZEKO_PARAM_CLIENT_TAG 0x800u
typedef struct ZekoClientTagRecord {
    uint16_t size;    /* 16 */
    uint16_t type;    /* ZEKO_PARAM_CLIENT_TAG */
    uint32_t kind;    /* ZEKO_OBJECT_CLIENT */
    uint32_t client;
    uint32_t channelIndex;
} ZekoClientTagRecord;
ZEKO_WIRE_ASSERT(sizeof(ZekoClientTagRecord) == 16, "client tag record is 16 bytes");

/* Record 206: the CAN FD timing of a net or a LAN device; unaligned. */
#define ZEKO_PARAM_FD_TIMING 206u
typedef struct ZekoFdTimingRecord {
    uint16_t size;    /* 53 */
    uint16_t type;    /* 206 */
    uint32_t kind;
    uint32_t index;
    uint32_t fClock;
    uint32_t nomBrp;
    uint32_t nomTseg1;
    uint32_t nomTseg2;
    uint32_t nomSjw;
    uint8_t  nomSam;
    uint32_t dataBrp;
    uint32_t dataTseg1;
    uint32_t dataTseg2;
    uint32_t dataSjw;
    uint32_t dataSspOffset;
} ZekoFdTimingRecord;
ZEKO_WIRE_ASSERT(sizeof(ZekoFdTimingRecord) == 53, "record 206 is 53 bytes");
ZEKO_WIRE_ASSERT(offsetof(ZekoFdTimingRecord, fClock) == 12, "f_clock at 12");
ZEKO_WIRE_ASSERT(offsetof(ZekoFdTimingRecord, nomSam) == 32, "nom_sam at 32");
ZEKO_WIRE_ASSERT(offsetof(ZekoFdTimingRecord, dataBrp) == 33, "data_brp at 33");
ZEKO_WIRE_ASSERT(offsetof(ZekoFdTimingRecord, dataSspOffset) == 49, "data_ssp_offset at 49");

/* Records 201 (firmware version), 213..217 (digital and analog I/O) and
 * 154 (mode word) share the u32 fields after the index. */
typedef struct ZekoValueRecord {
    uint16_t size;
    uint16_t type;
    uint32_t kind;
    uint32_t index;
    uint32_t field[5];  /* at 12, 16, 20, 24, 28 */
} ZekoValueRecord;
ZEKO_WIRE_ASSERT(sizeof(ZekoValueRecord) == 32, "value record is 32 bytes");
ZEKO_WIRE_ASSERT(offsetof(ZekoValueRecord, field) == 12, "first field at 12");

/* The extended message and status record of the CAN FD paths. */
enum ZekoRecordKind {
    ZEKO_RECORD_DATA   = 0x1002,  /* classic data frame */
    ZEKO_RECORD_REMOTE = 0x1003,  /* remote frame */
    ZEKO_RECORD_FD     = 0x1004,  /* CAN FD frame */
    ZEKO_RECORD_STATUS = 0x1101,  /* bus status; u32 at 22 */
    ZEKO_RECORD_ERROR  = 0x1102,  /* error frame; five bytes at 22..26 */
    ZEKO_RECORD_EVENT  = 0x1103   /* further driver record; two bytes at 22, 23 */
};

/* The size field of each kind of record: the bytes in use (payloads above). */
#define ZEKO_RECORD_SIZE_DATA   37  /* eight data bytes */
#define ZEKO_RECORD_SIZE_REMOTE 29  /* no data */
#define ZEKO_RECORD_SIZE_FD     93  /* 64 data bytes */
#define ZEKO_RECORD_SIZE_STATUS 26
#define ZEKO_RECORD_SIZE_ERROR  27
#define ZEKO_RECORD_SIZE_EVENT  24

enum ZekoRecordFlags {
    ZEKO_RECFLAG_EXTENDED = 0x0001,
    ZEKO_RECFLAG_ECHO     = 0x0002,
    ZEKO_RECFLAG_ECHO2    = 0x0004,
    ZEKO_RECFLAG_BRS      = 0x0010,
    ZEKO_RECFLAG_ESI      = 0x0020
};

#define ZEKO_DRIVER_RECORD_SIZE 291
typedef struct DriverRecord {
    uint16_t size;       /* bytes in use: ZEKO_RECORD_SIZE_* */
    uint16_t kind;       /* ZekoRecordKind */
    uint64_t time;       /* microseconds */
    uint8_t  reserved[8];
    uint8_t  client;
    uint8_t  net;
    uint16_t flags;      /* frames: ZekoRecordFlags; else start of the payload */
    uint32_t id;
    uint8_t  dlc;
    uint8_t  data[262];
} DriverRecord;
ZEKO_WIRE_ASSERT(sizeof(DriverRecord) == ZEKO_DRIVER_RECORD_SIZE, "driver record is 291 bytes");
ZEKO_WIRE_ASSERT(offsetof(DriverRecord, kind) == 2, "kind at 2");
ZEKO_WIRE_ASSERT(offsetof(DriverRecord, time) == 4, "time at 4");
ZEKO_WIRE_ASSERT(offsetof(DriverRecord, client) == 20, "client at 20");
ZEKO_WIRE_ASSERT(offsetof(DriverRecord, net) == 21, "net at 21");
ZEKO_WIRE_ASSERT(offsetof(DriverRecord, flags) == 22, "flags at 22");
ZEKO_WIRE_ASSERT(offsetof(DriverRecord, id) == 24, "identifier at 24");
ZEKO_WIRE_ASSERT(offsetof(DriverRecord, dlc) == 28, "DLC at 28");
ZEKO_WIRE_ASSERT(offsetof(DriverRecord, data) == 29, "data at 29");
ZEKO_WIRE_ASSERT(ZEKO_RECORD_SIZE_DATA == offsetof(DriverRecord, data) + 8, "data record");
ZEKO_WIRE_ASSERT(ZEKO_RECORD_SIZE_REMOTE == offsetof(DriverRecord, data), "remote record");
ZEKO_WIRE_ASSERT(ZEKO_RECORD_SIZE_FD == offsetof(DriverRecord, data) + 64, "CAN FD record");
ZEKO_WIRE_ASSERT(ZEKO_RECORD_SIZE_STATUS == offsetof(DriverRecord, flags) + 4, "status record");
ZEKO_WIRE_ASSERT(ZEKO_RECORD_SIZE_ERROR == offsetof(DriverRecord, flags) + 5, "error record");
ZEKO_WIRE_ASSERT(ZEKO_RECORD_SIZE_EVENT == offsetof(DriverRecord, flags) + 2, "event record");

#pragma pack(pop)

#ifdef __cplusplus
}
#endif

#endif /* ZEKO_WIRE_H */
