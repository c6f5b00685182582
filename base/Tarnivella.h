/*
 * Tarnivella.h - the application interface of Tarnivella.dll (Tarnivelle),
 * a CAN and CAN FD interface library for 64-bit Windows.
 *
 * C89 compatible; usable from C and C++. Link with one of the two import
 * libraries installed in lib/: libTarnivella.dll.a (MinGW) or
 * Tarnivella.lib (the Microsoft linker).
 *
 * Every function returns a result code (ZEKO_ERROR_...). A channel is named
 * by a 16-bit channel handle (ZEKO_USBBUS1 ...); short and long forms of a
 * handle address the same channel.
 */
#ifndef TARNIVELLA_H
#define TARNIVELLA_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ------------------------------------------------------------------------
 * Basic types. Win64 is LLP64: int is 32 bits.
 */
typedef unsigned char  TARNI_BYTE;
typedef unsigned short TARNI_WORD;
typedef unsigned int   TARNI_DWORD;
#if defined(_MSC_VER)
typedef unsigned __int64 TARNI_UINT64;
#elif defined(__GNUC__)
/* 'long long' is neither C89 nor C++98, and g++ warns about it even after
 * __extension__: the warning is off for this one line (gcc and clang). */
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wlong-long"
typedef unsigned long long TARNI_UINT64;
#pragma GCC diagnostic pop
#else
typedef unsigned long long TARNI_UINT64;
#endif

typedef TARNI_WORD  TARNI_HANDLE;   /* channel handle */
typedef TARNI_DWORD TARNI_STATUS;   /* result code */
typedef TARNI_BYTE  TARNI_PARAMETER;
typedef TARNI_BYTE  TARNI_DEVICE;

#ifndef TARNI_API
#  ifdef _WIN32
#    define TARNI_API __stdcall
#  else
#    define TARNI_API
#  endif
#endif

/* ------------------------------------------------------------------------
 * Channel handles. Short form: device type << 4 | index; long form:
 * device type << 8 | index. The library rewrites 0x51 and 0x151 to 0x501.
 */
#define ZEKO_NONEBUS     0x00U

#define ZEKO_ISABUS1     0x21U
#define ZEKO_ISABUS2     0x22U
#define ZEKO_ISABUS3     0x23U
#define ZEKO_ISABUS4     0x24U
#define ZEKO_ISABUS5     0x25U
#define ZEKO_ISABUS6     0x26U
#define ZEKO_ISABUS7     0x27U
#define ZEKO_ISABUS8     0x28U

#define ZEKO_DNGBUS1     0x31U

#define ZEKO_PCIBUS1     0x41U
#define ZEKO_PCIBUS2     0x42U
#define ZEKO_PCIBUS3     0x43U
#define ZEKO_PCIBUS4     0x44U
#define ZEKO_PCIBUS5     0x45U
#define ZEKO_PCIBUS6     0x46U
#define ZEKO_PCIBUS7     0x47U
#define ZEKO_PCIBUS8     0x48U
#define ZEKO_PCIBUS9     0x409U
#define ZEKO_PCIBUS10    0x40AU
#define ZEKO_PCIBUS11    0x40BU
#define ZEKO_PCIBUS12    0x40CU
#define ZEKO_PCIBUS13    0x40DU
#define ZEKO_PCIBUS14    0x40EU
#define ZEKO_PCIBUS15    0x40FU
#define ZEKO_PCIBUS16    0x410U

#define ZEKO_USBBUS1     0x51U
#define ZEKO_USBBUS2     0x52U
#define ZEKO_USBBUS3     0x53U
#define ZEKO_USBBUS4     0x54U
#define ZEKO_USBBUS5     0x55U
#define ZEKO_USBBUS6     0x56U
#define ZEKO_USBBUS7     0x57U
#define ZEKO_USBBUS8     0x58U
#define ZEKO_USBBUS9     0x509U
#define ZEKO_USBBUS10    0x50AU
#define ZEKO_USBBUS11    0x50BU
#define ZEKO_USBBUS12    0x50CU
#define ZEKO_USBBUS13    0x50DU
#define ZEKO_USBBUS14    0x50EU
#define ZEKO_USBBUS15    0x50FU
#define ZEKO_USBBUS16    0x510U

#define ZEKO_PCCBUS1     0x61U
#define ZEKO_PCCBUS2     0x62U

#define ZEKO_LANBUS1     0x801U
#define ZEKO_LANBUS2     0x802U
#define ZEKO_LANBUS3     0x803U
#define ZEKO_LANBUS4     0x804U
#define ZEKO_LANBUS5     0x805U
#define ZEKO_LANBUS6     0x806U
#define ZEKO_LANBUS7     0x807U
#define ZEKO_LANBUS8     0x808U
#define ZEKO_LANBUS9     0x809U
#define ZEKO_LANBUS10    0x80AU
#define ZEKO_LANBUS11    0x80BU
#define ZEKO_LANBUS12    0x80CU
#define ZEKO_LANBUS13    0x80DU
#define ZEKO_LANBUS14    0x80EU
#define ZEKO_LANBUS15    0x80FU
#define ZEKO_LANBUS16    0x810U

/* ------------------------------------------------------------------------
 * Device types (the kernel driver that serves a channel).
 */
#define ZEKO_VOKRCAN     1U
#define ZEKO_ISA         2U
#define ZEKO_DNG         3U
#define ZEKO_PCI         4U
#define ZEKO_USB         5U
#define ZEKO_PCCARD      6U
#define ZEKO_VIRTUAL     7U
#define ZEKO_LAN         8U

/* ------------------------------------------------------------------------
 * Result codes: a bit set, 0 for success. The bus-status bits come from
 * the driver; several bits may be set at once.
 */
#define ZEKO_ERROR_OK              0x00000U
#define ZEKO_ERROR_XMTFULL         0x00001U  /* transmit buffer in the controller full */
#define ZEKO_ERROR_OVERRUN         0x00002U  /* controller read too late */
#define ZEKO_ERROR_BUSLIGHT        0x00004U  /* bus error: an error counter reached the light limit */
#define ZEKO_ERROR_BUSHEAVY        0x00008U  /* bus error: an error counter reached the heavy limit */
#define ZEKO_ERROR_BUSWARNING      ZEKO_ERROR_BUSHEAVY
#define ZEKO_ERROR_BUSPASSIVE      0x40000U  /* bus error: the controller is error passive */
#define ZEKO_ERROR_BUSOFF          0x00010U  /* bus error: the controller is bus-off */
#define ZEKO_ERROR_BUSERROR        (ZEKO_ERROR_BUSLIGHT | ZEKO_ERROR_BUSHEAVY | ZEKO_ERROR_BUSOFF | ZEKO_ERROR_BUSPASSIVE)
#define ZEKO_ERROR_QRCVEMPTY       0x00020U  /* receive queue empty */
#define ZEKO_ERROR_QOVERRUN        0x00040U  /* receive queue read too late */
#define ZEKO_ERROR_QXMTFULL        0x00080U  /* transmit queue full */
#define ZEKO_ERROR_REGTEST         0x00100U  /* hardware register test failed */
#define ZEKO_ERROR_NODRIVER        0x00200U  /* driver not loaded */
#define ZEKO_ERROR_HWINUSE         0x00400U  /* hardware in use by a net */
#define ZEKO_ERROR_NETINUSE        0x00800U  /* a client is connected to the net */
#define ZEKO_ERROR_ILLHW           0x01400U  /* invalid hardware handle */
#define ZEKO_ERROR_ILLNET          0x01800U  /* invalid net handle */
#define ZEKO_ERROR_ILLCLIENT       0x01C00U  /* invalid client or channel handle */
#define ZEKO_ERROR_ILLHANDLE       ZEKO_ERROR_ILLCLIENT
#define ZEKO_ERROR_RESOURCE        0x02000U  /* resource cannot be created */
#define ZEKO_ERROR_ILLPARAMTYPE    0x04000U  /* invalid parameter */
#define ZEKO_ERROR_ILLPARAMVAL     0x08000U  /* invalid parameter value */
#define ZEKO_ERROR_UNKNOWN         0x10000U  /* unknown error */
#define ZEKO_ERROR_ILLFUNCTION     0x20000U  /* received message invalid */
#define ZEKO_ERROR_ILLMODE         0x80000U  /* driver state wrong for the operation */
#define ZEKO_ERROR_IRREGULARITIES  0x2000000U /* done, with irregularities */
#define ZEKO_ERROR_NOT_INITIALIZED 0x4000000U /* channel not initialised (or in use elsewhere) */
#define ZEKO_ERROR_NOT_ALLOWED     0x8000000U /* not allowed in the present state */

/* ------------------------------------------------------------------------
 * Parameters of CAN_GetValue and CAN_SetValue.
 */
#define ZEKO_DEVICE_ID                  1U
#define ZEKO_5VOLTS_POWER               2U
#define ZEKO_RECEIVE_EVENT              3U
#define ZEKO_MESSAGE_FILTER             4U
#define ZEKO_API_VERSION                5U
#define ZEKO_CHANNEL_VERSION            6U
#define ZEKO_BUSOFF_AUTORESET           7U
#define ZEKO_LISTEN_ONLY                8U
#define ZEKO_LOG_LOCATION               9U
#define ZEKO_LOG_STATUS                 10U
#define ZEKO_LOG_CONFIGURE              11U
#define ZEKO_LOG_TEXT                   12U
#define ZEKO_CHANNEL_CONDITION          13U
#define ZEKO_HARDWARE_NAME              14U
#define ZEKO_RECEIVE_STATUS             15U
#define ZEKO_CONTROLLER_NUMBER          16U
#define ZEKO_TRACE_LOCATION             17U
#define ZEKO_TRACE_STATUS               18U
#define ZEKO_TRACE_SIZE                 19U
#define ZEKO_TRACE_CONFIGURE            20U
#define ZEKO_CHANNEL_IDENTIFYING        21U
#define ZEKO_CHANNEL_FEATURES           22U
#define ZEKO_BITRATE_ADAPTING           23U
#define ZEKO_BITRATE_INFO               24U
#define ZEKO_BITRATE_INFO_FD            25U
#define ZEKO_BUSSPEED_NOMINAL           26U
#define ZEKO_BUSSPEED_DATA              27U
#define ZEKO_IP_ADDRESS                 28U
#define ZEKO_LAN_SERVICE_STATUS         29U
#define ZEKO_ALLOW_STATUS_FRAMES        30U
#define ZEKO_ALLOW_RTR_FRAMES           31U
#define ZEKO_ALLOW_ERROR_FRAMES         32U
#define ZEKO_INTERFRAME_DELAY           33U
#define ZEKO_ACCEPTANCE_FILTER_11BIT    34U
#define ZEKO_ACCEPTANCE_FILTER_29BIT    35U
#define ZEKO_IO_DIGITAL_CONFIGURATION   36U
#define ZEKO_IO_DIGITAL_VALUE           37U
#define ZEKO_IO_DIGITAL_SET             38U
#define ZEKO_IO_DIGITAL_CLEAR           39U
#define ZEKO_PARAM_IO_ANALOG_VALUE      40U
#define ZEKO_FIRMWARE_VERSION           41U
#define ZEKO_ATTACHED_CHANNELS_COUNT    42U
#define ZEKO_ATTACHED_CHANNELS          43U
#define ZEKO_ALLOW_ECHO_FRAMES          44U
#define ZEKO_DEVICE_PART_NUMBER         45U
#define ZEKO_ALLOW_ECHO_FRAMES_NOCHECK  129U
#define ZEKO_USE_HARDWARE_STATUS        130U

/* Values of ZEKO_CHANNEL_CONDITION */
#define ZEKO_CHANNEL_UNAVAILABLE  0U
#define ZEKO_CHANNEL_AVAILABLE    1U
#define ZEKO_CHANNEL_OCCUPIED     2U
#define ZEKO_CHANNEL_OWNNET       3U  /* the hardware carries a net of the channel's own name */

/* Bits of ZEKO_CHANNEL_FEATURES and ChannelInformation.device_features */
#define ZEKO_FEATURE_FD_CAPABLE     0x01U
#define ZEKO_FEATURE_DELAY_CAPABLE  0x02U
#define ZEKO_FEATURE_IO_CAPABLE     0x04U

/* Values of ZEKO_LAN_SERVICE_STATUS */
#define ZEKO_SERVICE_STATUS_STOPPED  0x01U
#define ZEKO_SERVICE_STATUS_RUNNING  0x04U

/* Values of ZEKO_MESSAGE_FILTER */
#define ZEKO_FILTER_CLOSE   0x00U
#define ZEKO_FILTER_OPEN    0x01U
#define ZEKO_FILTER_CUSTOM  0x02U

/* Log flags (ZEKO_LOG_CONFIGURE) */
#define ZEKO_LOGFLAG_ENTRY        0x01U
#define ZEKO_LOGFLAG_PARAMETERS   0x02U
#define ZEKO_LOGFLAG_EXIT         0x04U
#define ZEKO_LOGFLAG_CHANNEL_OUT  0x08U
#define ZEKO_LOGFLAG_CHANNEL_IN   0x10U

/* Trace flags (ZEKO_TRACE_CONFIGURE) */
#define ZEKO_TRACEFLAG_SEGMENTS       0x001U
#define ZEKO_TRACEFLAG_DATE_IN_NAME   0x002U
#define ZEKO_TRACEFLAG_TIME_IN_NAME   0x004U
#define ZEKO_TRACEFLAG_OVERWRITE      0x080U
#define ZEKO_TRACEFLAG_LENGTH_COLUMN  0x100U

/* ------------------------------------------------------------------------
 * Frames.
 */
/* Bits of MSGTYPE */
#define ZEKO_MSGTYPE_STANDARD  0x00U  /* data frame, 11-bit identifier */
#define ZEKO_MSGTYPE_RTR       0x01U  /* remote frame */
#define ZEKO_MSGTYPE_EXTENDED  0x02U  /* 29-bit identifier */
#define ZEKO_MSGTYPE_FD        0x04U  /* CAN FD frame */
#define ZEKO_MSGTYPE_BRS       0x08U  /* bit-rate switch */
#define ZEKO_MSGTYPE_ESI       0x10U  /* error-state indicator */
#define ZEKO_MSGTYPE_ECHO      0x20U  /* the driver's echo of a frame this client sent */
#define ZEKO_MSGTYPE_ERRFRAME  0x40U  /* error frame */
#define ZEKO_MSGTYPE_STATUS    0x80U  /* status record: bus status in the data bytes */

/* A classic frame. The library reads and writes the first 14 bytes only. */
typedef struct CanMessage {
    TARNI_DWORD ID;        /* 11-bit or 29-bit identifier */
    TARNI_BYTE  MSGTYPE;   /* ZEKO_MSGTYPE_... bits */
    TARNI_BYTE  LEN;       /* data length, 0 to 8 */
    TARNI_BYTE  DATA[8];
} CanMessage;

/* A CAN FD frame. The library reads and writes the first 70 bytes only. */
typedef struct CanMessageFD {
    TARNI_DWORD ID;
    TARNI_BYTE  MSGTYPE;
    TARNI_BYTE  DLC;       /* data length code: 0 to 8, CAN FD up to 15 */
    TARNI_BYTE  DATA[64];
} CanMessageFD;

/* Receive time of CAN_Read:
 * microseconds = (millis + millis_overflow * 2^32) * 1000 + micros. */
typedef struct CanTimestamp {
    TARNI_DWORD millis;
    TARNI_WORD  millis_overflow;
    TARNI_WORD  micros;
} CanTimestamp;

/* One attached channel, the element of ZEKO_ATTACHED_CHANNELS. */
#define ZEKO_MAX_LENGTH_HARDWARE_NAME 33
typedef struct ChannelInformation {
    TARNI_HANDLE channel_handle;     /* short form for indexes up to 8 (not LAN) */
    TARNI_DEVICE device_type;        /* ZEKO_ISA ... ZEKO_LAN */
    TARNI_BYTE   controller_number;
    TARNI_DWORD  device_features;    /* ZEKO_FEATURE_... bits */
    char         device_name[ZEKO_MAX_LENGTH_HARDWARE_NAME];
    TARNI_DWORD  device_id;
    TARNI_DWORD  channel_condition;  /* ZEKO_CHANNEL_... */
} ChannelInformation;

/* Compile-time checks of the record layouts. */
#define TARNI_LAYOUT_CHECK(name, cond) typedef char tarni_layout_##name[(cond) ? 1 : -1]
TARNI_LAYOUT_CHECK(msg_size,     sizeof(CanMessage) == 16);
TARNI_LAYOUT_CHECK(msg_type,     offsetof(CanMessage, MSGTYPE) == 4);
TARNI_LAYOUT_CHECK(msg_len,      offsetof(CanMessage, LEN) == 5);
TARNI_LAYOUT_CHECK(msg_data,     offsetof(CanMessage, DATA) == 6);
TARNI_LAYOUT_CHECK(msgfd_size,   sizeof(CanMessageFD) == 72);
TARNI_LAYOUT_CHECK(msgfd_type,   offsetof(CanMessageFD, MSGTYPE) == 4);
TARNI_LAYOUT_CHECK(msgfd_dlc,    offsetof(CanMessageFD, DLC) == 5);
TARNI_LAYOUT_CHECK(msgfd_data,   offsetof(CanMessageFD, DATA) == 6);
TARNI_LAYOUT_CHECK(ts_size,      sizeof(CanTimestamp) == 8);
TARNI_LAYOUT_CHECK(ts_overflow,  offsetof(CanTimestamp, millis_overflow) == 4);
TARNI_LAYOUT_CHECK(ts_micros,    offsetof(CanTimestamp, micros) == 6);
TARNI_LAYOUT_CHECK(ci_size,      sizeof(ChannelInformation) == 52);
TARNI_LAYOUT_CHECK(ci_type,      offsetof(ChannelInformation, device_type) == 2);
TARNI_LAYOUT_CHECK(ci_ctrl,      offsetof(ChannelInformation, controller_number) == 3);
TARNI_LAYOUT_CHECK(ci_features,  offsetof(ChannelInformation, device_features) == 4);
TARNI_LAYOUT_CHECK(ci_name,      offsetof(ChannelInformation, device_name) == 8);
TARNI_LAYOUT_CHECK(ci_id,        offsetof(ChannelInformation, device_id) == 44);
TARNI_LAYOUT_CHECK(ci_condition, offsetof(ChannelInformation, channel_condition) == 48);

/* ------------------------------------------------------------------------
 * Classic bit rates (BTR0BTR1 codes).
 */
#define ZEKO_BAUD_1M    0x0014U
#define ZEKO_BAUD_800K  0x0016U
#define ZEKO_BAUD_500K  0x001CU
#define ZEKO_BAUD_250K  0x011CU
#define ZEKO_BAUD_125K  0x031CU
#define ZEKO_BAUD_100K  0x432FU
#define ZEKO_BAUD_95K   0xC34EU
#define ZEKO_BAUD_83K   0x852BU
#define ZEKO_BAUD_50K   0x472FU
#define ZEKO_BAUD_47K   0x1414U
#define ZEKO_BAUD_33K   0x8B2FU
#define ZEKO_BAUD_20K   0x532FU
#define ZEKO_BAUD_10K   0x672FU
#define ZEKO_BAUD_5K    0x7F7FU

/* Keys of CAN FD bit-rate strings, e.g.
 * "f_clock_mhz=80,nom_brp=10,nom_tseg1=12,nom_tseg2=3,nom_sjw=1,
 *  data_brp=4,data_tseg1=7,data_tseg2=2,data_sjw=1" */
#define ZEKO_BR_CLOCK        "f_clock"
#define ZEKO_BR_CLOCK_MHZ    "f_clock_mhz"
#define ZEKO_BR_NOM_BRP      "nom_brp"
#define ZEKO_BR_NOM_TSEG1    "nom_tseg1"
#define ZEKO_BR_NOM_TSEG2    "nom_tseg2"
#define ZEKO_BR_NOM_SJW      "nom_sjw"
#define ZEKO_BR_NOM_SAMPLE   "nom_sam"
#define ZEKO_BR_DATA_BRP     "data_brp"
#define ZEKO_BR_DATA_TSEG1   "data_tseg1"
#define ZEKO_BR_DATA_TSEG2   "data_tseg2"
#define ZEKO_BR_DATA_SJW     "data_sjw"
#define ZEKO_BR_DATA_SAMPLE  "data_ssp_offset"

/* Keys of CAN_LookUpChannel criteria, e.g. "devicetype=zeko_usb, controllernumber=0" */
#define ZEKO_LOOKUP_DEVICE_TYPE        "devicetype"
#define ZEKO_LOOKUP_DEVICE_ID          "deviceid"
#define ZEKO_LOOKUP_CONTROLLER_NUMBER  "controllernumber"
#define ZEKO_LOOKUP_IP_ADDRESS         "ipaddress"
#define ZEKO_LOOKUP_HARDWARE_HANDLE    "hardwarehandle"

/* ------------------------------------------------------------------------
 * Functions.
 */

/* Initialises a classic channel. The last three arguments describe
 * non-plug-and-play hardware (ISA cards, the dongle); others ignore them. */
TARNI_STATUS TARNI_API CAN_Initialize(TARNI_HANDLE Channel, TARNI_WORD Btr0Btr1,
                                      TARNI_BYTE HwType, TARNI_DWORD IOPort,
                                      TARNI_WORD Interrupt);

/* Initialises a CAN FD channel with a bit-rate string (keys ZEKO_BR_...). */
TARNI_STATUS TARNI_API CAN_InitializeFD(TARNI_HANDLE Channel, const char *BitrateFD);

/* Uninitialises one channel, or every channel of the process for ZEKO_NONEBUS. */
TARNI_STATUS TARNI_API CAN_Uninitialize(TARNI_HANDLE Channel);

/* Resets the channel's receive and transmit queues. */
TARNI_STATUS TARNI_API CAN_Reset(TARNI_HANDLE Channel);

/* Returns the bus status of the channel as its result code. */
TARNI_STATUS TARNI_API CAN_GetStatus(TARNI_HANDLE Channel);

/* Reads one classic frame; Timestamp may be null. */
TARNI_STATUS TARNI_API CAN_Read(TARNI_HANDLE Channel, CanMessage *Message,
                                CanTimestamp *Timestamp);

/* Reads one CAN FD frame; Timestamp (microseconds) may be null. */
TARNI_STATUS TARNI_API CAN_ReadFD(TARNI_HANDLE Channel, CanMessageFD *Message,
                                  TARNI_UINT64 *Timestamp);

/* Writes one classic frame. */
TARNI_STATUS TARNI_API CAN_Write(TARNI_HANDLE Channel, CanMessage *Message);

/* Writes one CAN FD frame. */
TARNI_STATUS TARNI_API CAN_WriteFD(TARNI_HANDLE Channel, CanMessageFD *Message);

/* Adds an identifier range to the reception filter. Mode 0: 11-bit
 * identifiers, any other value: 29-bit identifiers. */
TARNI_STATUS TARNI_API CAN_FilterMessages(TARNI_HANDLE Channel, TARNI_DWORD FromID,
                                          TARNI_DWORD ToID, TARNI_BYTE Mode);

/* Reads a parameter (ZEKO_DEVICE_ID ...) into Buffer. */
TARNI_STATUS TARNI_API CAN_GetValue(TARNI_HANDLE Channel, TARNI_PARAMETER Parameter,
                                    void *Buffer, TARNI_DWORD BufferLength);

/* Changes a parameter to the value in Buffer. */
TARNI_STATUS TARNI_API CAN_SetValue(TARNI_HANDLE Channel, TARNI_PARAMETER Parameter,
                                    void *Buffer, TARNI_DWORD BufferLength);

/* Writes the text of a result code in a language (0x07 German, 0x09
 * English, 0x0A Spanish, 0x0C French, 0x10 Italian, 0 the thread's
 * language) into Buffer, which must hold 256 bytes. */
TARNI_STATUS TARNI_API CAN_GetErrorText(TARNI_STATUS Error, TARNI_WORD Language,
                                        char *Buffer);

/* Finds the first attached channel that meets the criteria. */
TARNI_STATUS TARNI_API CAN_LookUpChannel(const char *Parameters, TARNI_HANDLE *FoundChannel);

#ifdef __cplusplus
}
#endif

#endif /* TARNIVELLA_H */
