// CanChannelFrames.cpp - reading and writing frames. Only the refusal of a
// channel that is not connected exists yet.
#include "api/CanChannel.h"

bool CanChannel::Read(CanMessage &, CanTimestamp &, ResultCode *status)
{
    return Store(ZEKO_ERROR_NOT_INITIALIZED, status);
}

bool CanChannel::ReadFD(ZekoDriverRecord &, ResultCode *status)
{
    return Store(ZEKO_ERROR_NOT_INITIALIZED, status);
}

bool CanChannel::Write(CanMessage &, ResultCode *status)
{
    return Store(ZEKO_ERROR_NOT_INITIALIZED, status);
}

bool CanChannel::WriteFD(ZekoDriverRecord &, ResultCode *status)
{
    return Store(ZEKO_ERROR_NOT_INITIALIZED, status);
}
