// DriverRequests.cpp - the driver operations, each one request in the frame
// of DeviceAccess. Records are built zero-filled on the stack.
#include "driverclient/DriverClient.h"

#include "driverclient/DebugLog.h"

namespace {

// The status-only operations on one handle byte.
ResultCode HandleOperation(DeviceType d, uint32_t function, const char *name,
                           const char *enterFormat, uint8_t handle)
{
    OperationFrame frame(d, name);
    if (!frame.HasDevice())
        return ZEKO_ERROR_NODRIVER;
    if (DebugLogLevel >= 2)
        DebugLogPrintf(d, enterFormat, static_cast<unsigned>(handle));
    ZekoHandleRequest request{};
    request.handle = handle;
    ZekoStatusReply reply{};
    ResultCode result = frame.Send(function, &request, sizeof(request), &reply, sizeof(reply));
    if (DebugLogLevel >= 2)
        DebugLogLeave(d, name, result);
    return result;
}

}  // namespace

ResultCode ZEKO_Status(DeviceType d, uint8_t hw)
{
    return HandleOperation(d, ZEKO_FN_STATUS, "ZEKO_Status", "ZEKO_Status -Enter  hw=%u", hw);
}

ResultCode ZEKO_GetHardwareStatus(DeviceType d, uint8_t hw)
{
    return HandleOperation(d, ZEKO_FN_GET_HARDWARE_STATUS, "ZEKO_GetHardwareStatus",
                           "ZEKO_GetHardwareStatus -Enter  hw=%u", hw);
}

ResultCode ZEKO_ResetHardware(DeviceType d, uint8_t hw)
{
    return HandleOperation(d, ZEKO_FN_RESET_HARDWARE, "ZEKO_ResetHardware",
                           "ZEKO_ResetHardware -Enter  hw=%u", hw);
}

ResultCode ZEKO_ResetClient(DeviceType d, uint8_t client)
{
    return HandleOperation(d, ZEKO_FN_RESET_CLIENT, "ZEKO_ResetClient",
                           "ZEKO_ResetClient -Enter  client=%u", client);
}

ResultCode ZEKO_RemoveNet(DeviceType d, uint8_t net)
{
    return HandleOperation(d, ZEKO_FN_REMOVE_NET, "ZEKO_RemoveNet", "ZEKO_RemoveNet -Enter  net=%u",
                           net);
}

ResultCode ZEKO_RemoveClient(DeviceType d, uint8_t client)
{
    return HandleOperation(d, ZEKO_FN_REMOVE_CLIENT, "ZEKO_RemoveClient",
                           "ZEKO_RemoveClient -Enter  client=%u", client);
}
