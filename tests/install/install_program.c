/*
 * install_program.c - an application built against the installed layout
 * alone (include/, lib/libTarnivella.dll.a) and run beside bin/Tarnivella.dll.
 * It takes the address of every export, so that the link resolves all
 * fourteen, and calls two that need no hardware. Exit code 0 when both
 * answer as they should.
 */
#include <stdio.h>
#include <string.h>

#include "Tarnivella.h"

typedef void (*Entry)(void);

static const Entry kEntries[] = {
    (Entry)CAN_Initialize,   (Entry)CAN_InitializeFD, (Entry)CAN_Uninitialize,
    (Entry)CAN_Reset,        (Entry)CAN_GetStatus,    (Entry)CAN_Read,
    (Entry)CAN_ReadFD,       (Entry)CAN_Write,        (Entry)CAN_WriteFD,
    (Entry)CAN_FilterMessages, (Entry)CAN_GetValue,   (Entry)CAN_SetValue,
    (Entry)CAN_GetErrorText, (Entry)CAN_LookUpChannel,
};

int main(void)
{
    char text[256];
    TARNI_STATUS result;
    size_t i;

    for (i = 0; i < sizeof(kEntries) / sizeof(kEntries[0]); ++i) {
        if (!kEntries[i]) {
            printf("export %u has no address\n", (unsigned)i);
            return 1;
        }
    }
    result = CAN_GetErrorText(ZEKO_ERROR_OK, 0x09, text);
    if (result != ZEKO_ERROR_OK || strcmp(text, "No Error") != 0) {
        printf("CAN_GetErrorText: 0x%X\n", (unsigned)result);
        return 1;
    }
    result = CAN_GetStatus(ZEKO_USBBUS1);
    if (result != ZEKO_ERROR_NOT_INITIALIZED) {
        printf("CAN_GetStatus: 0x%X\n", (unsigned)result);
        return 1;
    }
    printf("%u exports linked; %s\n", (unsigned)(sizeof(kEntries) / sizeof(kEntries[0])), text);
    return 0;
}
