/*
 * demo.c - an application of Tarnivella.dll on the simulated bus: it calls
 * every export and prints what each answers.
 */
#include <stdio.h>
#include <string.h>

#include "Tarnivella.h"

static void show(const char *call, TARNI_STATUS result)
{
    char text[256];
    if (CAN_GetErrorText(result, 0x09, text) != ZEKO_ERROR_OK)
        strcpy(text, "(no text)");
    printf("%-44s -> 0x%08X  %s\n", call, result, text);
}

int main(void)
{
    CanMessage message;
    CanMessageFD messageFd;
    CanTimestamp timestamp;
    TARNI_UINT64 microseconds = 0;
    TARNI_HANDLE found = 0;
    TARNI_DWORD value = 0;
    char version[64];

    memset(&message, 0, sizeof(message));
    memset(&messageFd, 0, sizeof(messageFd));
    memset(version, 0, sizeof(version));

    printf("Tarnivelle demo\n\n");
    show("CAN_GetValue(NONEBUS, API_VERSION)",
         CAN_GetValue(ZEKO_NONEBUS, ZEKO_API_VERSION, version, sizeof(version)));
    if (version[0])
        printf("  library version %s\n", version);

    show("CAN_Initialize(USBBUS1, 500 kBit/s)", CAN_Initialize(ZEKO_USBBUS1, ZEKO_BAUD_500K, 0, 0, 0));
    show("CAN_InitializeFD(USBBUS2, ...)",
         CAN_InitializeFD(ZEKO_USBBUS2, "f_clock_mhz=80,nom_brp=10,nom_tseg1=12,nom_tseg2=3,nom_sjw=1,"
                                        "data_brp=4,data_tseg1=7,data_tseg2=2,data_sjw=1"));
    show("CAN_GetStatus(USBBUS1)", CAN_GetStatus(ZEKO_USBBUS1));
    show("CAN_Reset(USBBUS1)", CAN_Reset(ZEKO_USBBUS1));

    message.ID = 0x123;
    message.MSGTYPE = ZEKO_MSGTYPE_STANDARD;
    message.LEN = 2;
    message.DATA[0] = 0x11;
    message.DATA[1] = 0x22;
    show("CAN_Write(USBBUS1, 0x123 [11 22])", CAN_Write(ZEKO_USBBUS1, &message));
    show("CAN_Read(USBBUS1)", CAN_Read(ZEKO_USBBUS1, &message, &timestamp));
    show("CAN_WriteFD(USBBUS2)", CAN_WriteFD(ZEKO_USBBUS2, &messageFd));
    show("CAN_ReadFD(USBBUS2)", CAN_ReadFD(ZEKO_USBBUS2, &messageFd, &microseconds));
    show("CAN_FilterMessages(USBBUS1, 0x100..0x1FF)", CAN_FilterMessages(ZEKO_USBBUS1, 0x100, 0x1FF, 0));
    value = 1;
    show("CAN_SetValue(USBBUS1, BUSOFF_AUTORESET, 1)",
         CAN_SetValue(ZEKO_USBBUS1, ZEKO_BUSOFF_AUTORESET, &value, sizeof(value)));
    show("CAN_LookUpChannel(devicetype=zeko_usb)", CAN_LookUpChannel("devicetype=zeko_usb", &found));
    printf("  found channel 0x%X\n", found);
    show("CAN_Uninitialize(NONEBUS)", CAN_Uninitialize(ZEKO_NONEBUS));
    show("CAN_Reset(invalid handle 0x811)", CAN_Reset(0x811));
    return 0;
}
