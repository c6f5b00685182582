/* Compiled as strict C89: the public header must stay usable from C89. */
#include "Tarnivella.h"

static CanMessage message;
static CanMessageFD messageFd;
static CanTimestamp timestamp;
static ChannelInformation information;

int tarni_header_check(void)
{
    return (int)(sizeof(message) + sizeof(messageFd) + sizeof(timestamp) + sizeof(information));
}
