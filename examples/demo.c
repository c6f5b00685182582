/*
 * demo.c - an application of Tarnivella.dll on the simulated bus.
 *
 * In the build tree, simctl.exe lies beside this program: the demo first
 * has it load a set-up into the simulated driver (simctl demo), a USB
 * adapter and a PCI card with two CAN FD capable channels each, where
 * USB 1, USB 2 and PCI 1 share one bus. Without simctl.exe it takes the
 * adapters that are there. It then lists the attached channels, sends
 * classic frames from USB 1 to PCI 1 and CAN FD frames from USB 2 to PCI 1
 * (traced to a file in the temporary folder), and shows result texts.
 */
#include <stdio.h>
#include <string.h>

#include <windows.h>

#include "Tarnivella.h"

static const char *text_of(TARNI_STATUS result)
{
    static char text[256];
    if (CAN_GetErrorText(result, 0x09, text) != ZEKO_ERROR_OK)
        sprintf(text, "(no text for 0x%X)", result);
    return text;
}

/* The library's texts are one byte per character (Latin-1); the demo's
 * terminal reads UTF-8. */
static void print_latin1(const char *text)
{
    const unsigned char *p;
    for (p = (const unsigned char *)text; *p; ++p) {
        if (*p < 0x80)
            putchar(*p);
        else {
            putchar(0xC0 | (*p >> 6));
            putchar(0x80 | (*p & 0x3F));
        }
    }
}

static int check(const char *call, TARNI_STATUS result)
{
    printf("  %-48s 0x%08X  ", call, result);
    print_latin1(text_of(result));
    printf("\n");
    return result == ZEKO_ERROR_OK;
}

static void show_file(const char *path)
{
    char line[512];
    FILE *file = fopen(path, "r");
    if (!file)
        return;
    while (fgets(line, sizeof(line), file))
        printf("  | %s", line);
    fclose(file);
}

/* Runs simctl.exe demo from this program's folder, when it is there. */
static void set_up_simulated_bus(void)
{
    static const char simctl[] = "simctl.exe";
    char path[MAX_PATH];
    char command[] = "simctl.exe demo";
    char *folder_end;
    STARTUPINFOA startup;
    PROCESS_INFORMATION process;
    DWORD length = GetModuleFileNameA(NULL, path, sizeof(path));

    if (length == 0 || length >= sizeof(path) || !(folder_end = strrchr(path, '\\')))
        return;
    if ((size_t)(folder_end + 1 - path) + sizeof(simctl) > sizeof(path))
        return;
    strcpy(folder_end + 1, simctl);
    if (GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES)
        return;
    memset(&startup, 0, sizeof(startup));
    startup.cb = sizeof(startup);
    fflush(stdout);
    if (!CreateProcessA(path, command, NULL, NULL, FALSE, 0, NULL, NULL, &startup, &process))
        return;
    WaitForSingleObject(process.hProcess, INFINITE);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

static void list_channels(void)
{
    ChannelInformation channels[16];
    TARNI_DWORD count = 0, i;
    CAN_GetValue(ZEKO_NONEBUS, ZEKO_ATTACHED_CHANNELS_COUNT, &count, sizeof(count));
    if (count > 16)
        count = 16;
    if (CAN_GetValue(ZEKO_NONEBUS, ZEKO_ATTACHED_CHANNELS, channels, sizeof(channels)) != ZEKO_ERROR_OK)
        count = 0;
    printf("Attached channels: %u\n", count);
    for (i = 0; i < count; ++i)
        printf("  0x%03X  type %u  controller %u  features 0x%X  \"%s\"  condition %u\n",
               channels[i].channel_handle, channels[i].device_type, channels[i].controller_number,
               channels[i].device_features, channels[i].device_name, channels[i].channel_condition);
}

static void classic_frames(void)
{
    CanMessage out, in;
    CanTimestamp when;
    int i;

    printf("\nClassic frames, USB 1 -> PCI 1 at 500 kBit/s\n");
    if (!check("CAN_Initialize(ZEKO_USBBUS1, ZEKO_BAUD_500K)", CAN_Initialize(ZEKO_USBBUS1, ZEKO_BAUD_500K, 0, 0, 0)) ||
        !check("CAN_Initialize(ZEKO_PCIBUS1, ZEKO_BAUD_500K)", CAN_Initialize(ZEKO_PCIBUS1, ZEKO_BAUD_500K, 0, 0, 0)))
        return;
    for (i = 0; i < 3; ++i) {
        memset(&out, 0, sizeof(out));
        out.ID = 0x100 + (TARNI_DWORD)i;
        out.MSGTYPE = ZEKO_MSGTYPE_STANDARD;
        out.LEN = 4;
        out.DATA[0] = 0xCA;
        out.DATA[1] = 0xFE;
        out.DATA[2] = (TARNI_BYTE)i;
        out.DATA[3] = (TARNI_BYTE)(i * 16);
        CAN_Write(ZEKO_USBBUS1, &out);
    }
    while (CAN_Read(ZEKO_PCIBUS1, &in, &when) == ZEKO_ERROR_OK) {
        printf("  read  ID 0x%03X  len %u  data %02X %02X %02X %02X  at %u.%03u ms\n", in.ID, in.LEN,
               in.DATA[0], in.DATA[1], in.DATA[2], in.DATA[3], when.millis, when.micros);
    }
    check("CAN_GetStatus(ZEKO_PCIBUS1)", CAN_GetStatus(ZEKO_PCIBUS1));
    check("CAN_Uninitialize(ZEKO_USBBUS1)", CAN_Uninitialize(ZEKO_USBBUS1));
    check("CAN_Uninitialize(ZEKO_PCIBUS1)", CAN_Uninitialize(ZEKO_PCIBUS1));
}

static void fd_frames(void)
{
    static const char bitrate[] =
        "f_clock_mhz=80, nom_brp=10, nom_tseg1=12, nom_tseg2=3, nom_sjw=1, "
        "data_brp=4, data_tseg1=7, data_tseg2=2, data_sjw=1";
    CanMessageFD out, in;
    TARNI_UINT64 when = 0;
    TARNI_DWORD on = 1, overwrite = ZEKO_TRACEFLAG_OVERWRITE, speed = 0;
    char location[MAX_PATH], file[MAX_PATH + 32];
    DWORD length;
    int i;

    printf("\nCAN FD frames, USB 2 -> PCI 1 at 500 kBit/s / 2 MBit/s, traced on PCI 1\n");
    if (!check("CAN_InitializeFD(ZEKO_USBBUS2, ...)", CAN_InitializeFD(ZEKO_USBBUS2, bitrate)) ||
        !check("CAN_InitializeFD(ZEKO_PCIBUS1, ...)", CAN_InitializeFD(ZEKO_PCIBUS1, bitrate)))
        return;
    if (CAN_GetValue(ZEKO_PCIBUS1, ZEKO_BUSSPEED_DATA, &speed, sizeof(speed)) == ZEKO_ERROR_OK)
        printf("  data phase bus speed: %u bit/s\n", speed);
    /* The trace goes to the temporary folder, never where the demo runs. */
    length = GetTempPathA(sizeof(location), location);
    if (length > 0 && length < sizeof(location)) {
        location[length - 1] = '\0'; /* its closing backslash */
        check("CAN_SetValue(ZEKO_PCIBUS1, ZEKO_TRACE_LOCATION, temp)",
              CAN_SetValue(ZEKO_PCIBUS1, ZEKO_TRACE_LOCATION, location, sizeof(location)));
    }
    check("CAN_SetValue(ZEKO_PCIBUS1, ZEKO_TRACE_CONFIGURE, overwrite)",
          CAN_SetValue(ZEKO_PCIBUS1, ZEKO_TRACE_CONFIGURE, &overwrite, sizeof(overwrite)));
    check("CAN_SetValue(ZEKO_PCIBUS1, ZEKO_TRACE_STATUS, 1)",
          CAN_SetValue(ZEKO_PCIBUS1, ZEKO_TRACE_STATUS, &on, sizeof(on)));

    for (i = 0; i < 2; ++i) {
        memset(&out, 0, sizeof(out));
        out.ID = 0x18FF0000u + (TARNI_DWORD)i;
        out.MSGTYPE = ZEKO_MSGTYPE_EXTENDED | ZEKO_MSGTYPE_FD | ZEKO_MSGTYPE_BRS;
        out.DLC = 9; /* 12 data bytes */
        memset(out.DATA, 0x40 + i, 12);
        CAN_WriteFD(ZEKO_USBBUS2, &out);
    }
    while (CAN_ReadFD(ZEKO_PCIBUS1, &in, &when) == ZEKO_ERROR_OK) {
        printf("  read  ID 0x%08X  DLC %u  data %02X .. %02X  at %llu us\n", in.ID, in.DLC,
               in.DATA[0], in.DATA[11], (unsigned long long)when);
    }
    memset(location, 0, sizeof(location));
    CAN_GetValue(ZEKO_PCIBUS1, ZEKO_TRACE_LOCATION, location, sizeof(location) - 1);
    /* Uninitialising stops the trace once everything queued is written. */
    check("CAN_Uninitialize(ZEKO_NONEBUS)", CAN_Uninitialize(ZEKO_NONEBUS));
    sprintf(file, "%s\\ZEKO_PCIBUS1_1.trc", location);
    printf("  the trace file %s:\n", file);
    show_file(file);
}

static void texts(void)
{
    static const TARNI_WORD languages[] = {0x07, 0x09, 0x0A, 0x0C, 0x10};
    char text[256];
    unsigned i;

    printf("\nThe text of ZEKO_ERROR_QRCVEMPTY in five languages\n");
    for (i = 0; i < 5; ++i) {
        if (CAN_GetErrorText(ZEKO_ERROR_QRCVEMPTY, languages[i], text) == ZEKO_ERROR_OK) {
            printf("  0x%02X  ", languages[i]);
            print_latin1(text);
            printf("\n");
        }
    }
}

int main(void)
{
    char version[64];
    TARNI_HANDLE found = 0;

    set_up_simulated_bus();
    memset(version, 0, sizeof(version));
    printf("Tarnivelle demo\n");
    if (CAN_GetValue(ZEKO_NONEBUS, ZEKO_API_VERSION, version, sizeof(version) - 1) == ZEKO_ERROR_OK)
        printf("Library version %s\n\n", version);
    list_channels();
    if (CAN_LookUpChannel("devicetype=zeko_pci, controllernumber=0", &found) == ZEKO_ERROR_OK)
        printf("Look-up of devicetype=zeko_pci, controllernumber=0: channel 0x%X\n", found);

    classic_frames();
    fd_frames();
    texts();
    printf("\nAn invalid handle: ");
    check("CAN_Reset(0x811)", CAN_Reset(0x811));
    return 0;
}
