// Placeholder until channel identification is built.
#include "api/Identification.h"

void StopIdentifying(bool) {}
ResultCode SetChannelIdentifying(ChannelHandle, bool) { return ZEKO_ERROR_OK; }
