// DriverRequests.cpp - the operations on the driver's objects: hardware,
// nets and clients (registration, removal, reset, status, connection,
// client filter) and the driver's version text. Each is one request in the
// frame of DeviceAccess; records are built zero-filled on the stack.
#include "driverclient/DriverClient.h"

#include "driverclient/CutText.h"
#include "driverclient/DebugLog.h"
#include "driverclient/DebugLogText.h"

namespace {

// The handle that a registration or connection answers: on result 0 it
// reaches the caller (when asked for) and the "-Leave" line.
void LeaveWithHandle(DeviceType d, const char *name, ResultCode result, uint8_t handle,
                     uint8_t *out, const char *okFormat)
{
    if (result != ZEKO_ERROR_OK) {
        DebugLogLeaveLine(d, name, result);
        return;
    }
    if (out)
        *out = handle;
    if (DebugLogLevel >= 2)
        DebugLogPrintf(d, okFormat, static_cast<unsigned>(handle));
}

// The status-only operations on one handle byte.
ResultCode HandleOperation(DeviceType d, uint32_t function, const char *name,
                           const char *enterFormat, uint8_t handle)
{
    OperationFrame frame(d, name);
    if (!frame.HasDevice())
        return ZEKO_ERROR_NODRIVER;
    if (DebugLogLevel >= 2)
        DebugLogPrintf(d, enterFormat, static_cast<unsigned>(handle));
    HandleRequest request{};
    request.handle = handle;
    StatusReply reply{};
    ResultCode result = frame.Send(function, &request, sizeof(request), &reply, sizeof(reply));
    DebugLogLeaveLine(d, name, result);
    return result;
}

}  // namespace

ResultCode ZEKO_RegisterHardware(DeviceType d, uint8_t hw, uint16_t driverNo, uint16_t busID,
                                 uint32_t portBase, uint16_t intNo)
{
    static const char *const name = "ZEKO_RegisterHardware";
    OperationFrame frame(d, name);
    if (!frame.HasDevice())
        return ZEKO_ERROR_NODRIVER;
    if (DebugLogLevel >= 2)
        DebugLogPrintf(d,
                       "ZEKO_RegisterHardware -Enter  hw=%d, driverNo=%u, busID=%u, portBase=%u, "
                       "intNo=%u",
                       static_cast<int>(hw), static_cast<unsigned>(driverNo),
                       static_cast<unsigned>(busID), static_cast<unsigned>(portBase),
                       static_cast<unsigned>(intNo));
    ZekoRegisterHardwareRequest request{};
    request.hw = hw;
    request.driverNo = driverNo;
    request.busId = busID;
    request.portBase = portBase;
    request.intNo = intNo;
    StatusReply reply{};
    ResultCode result = frame.Send(ZEKO_FN_REGISTER_HARDWARE, &request, sizeof(request), &reply,
                                   sizeof(reply));
    DebugLogLeaveLine(d, name, result);
    return result;
}

ResultCode ZEKO_RegisterNet(DeviceType d, uint8_t net, const char *netName, uint8_t hw,
                            uint16_t btr0btr1)
{
    static const char *const name = "ZEKO_RegisterNet";
    if (!netName)
        return ZEKO_ERROR_ILLPARAMVAL;
    OperationFrame frame(d, name);
    if (!frame.HasDevice())
        return ZEKO_ERROR_NODRIVER;
    if (DebugLogLevel >= 2)
        DebugLogPrintf(d, "ZEKO_RegisterNet -Enter  hNet=%u, name=%s, hHw=%u, BTR0BTR1=%u",
                       static_cast<unsigned>(net), netName, static_cast<unsigned>(hw),
                       static_cast<unsigned>(btr0btr1));
    ZekoRegisterNetRequest request{};
    request.net = net;
    CopyCutText(request.name, sizeof(request.name), netName);
    request.hw = hw;
    request.btr0btr1 = btr0btr1;
    StatusReply reply{};
    ResultCode result =
        frame.Send(ZEKO_FN_REGISTER_NET, &request, sizeof(request), &reply, sizeof(reply));
    DebugLogLeaveLine(d, name, result);
    return result;
}

ResultCode ZEKO_RemoveNet(DeviceType d, uint8_t net)
{
    return HandleOperation(d, ZEKO_FN_REMOVE_NET, "ZEKO_RemoveNet", "ZEKO_RemoveNet -Enter  net=%u",
                           net);
}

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

ResultCode ZEKO_RegisterClient(DeviceType d, const char *clientName, int32_t wnd, uint8_t *client)
{
    static const char *const name = "ZEKO_RegisterClient";
    if (!clientName)
        return ZEKO_ERROR_ILLPARAMVAL;
    OperationFrame frame(d, name);
    if (!frame.HasDevice())
        return ZEKO_ERROR_NODRIVER;
    if (DebugLogLevel >= 2)
        DebugLogPrintf(d, "ZEKO_RegisterClient -Enter  name=%s, wnd=%u", clientName,
                       static_cast<unsigned>(wnd));
    ZekoRegisterClientRequest request{};
    CopyCutText(request.name, sizeof(request.name), clientName);
    request.wnd = wnd;
    ZekoRegisterClientReply reply{};
    ResultCode result =
        frame.Send(ZEKO_FN_REGISTER_CLIENT, &request, sizeof(request), &reply, sizeof(reply));
    LeaveWithHandle(d, name, result, reply.client, client,
                    "ZEKO_RegisterClient -Leave  OK, client=%u");
    return result;
}

ResultCode ZEKO_ConnectToNet(DeviceType d, uint8_t client, const char *netName, uint8_t *net)
{
    static const char *const name = "ZEKO_ConnectToNet";
    if (!netName)
        return ZEKO_ERROR_ILLPARAMVAL;
    OperationFrame frame(d, name);
    if (!frame.HasDevice())
        return ZEKO_ERROR_NODRIVER;
    if (DebugLogLevel >= 2)
        DebugLogPrintf(d, "ZEKO_ConnectToNet -Enter  client=%u, netName=%s",
                       static_cast<unsigned>(client), netName);
    ZekoConnectToNetRequest request{};
    request.client = client;
    CopyCutText(request.netName, sizeof(request.netName), netName);
    ZekoConnectToNetReply reply{};
    ResultCode result =
        frame.Send(ZEKO_FN_CONNECT_TO_NET, &request, sizeof(request), &reply, sizeof(reply));
    LeaveWithHandle(d, name, result, reply.net, net, "ZEKO_ConnectToNet -Leave  OK, net=%u");
    return result;
}

ResultCode ZEKO_RemoveClient(DeviceType d, uint8_t client)
{
    return HandleOperation(d, ZEKO_FN_REMOVE_CLIENT, "ZEKO_RemoveClient",
                           "ZEKO_RemoveClient -Enter  client=%u", client);
}

ResultCode ZEKO_SetClientFilter(DeviceType d, uint8_t client, uint8_t net, uint32_t extended,
                                uint32_t accCode, uint32_t accMask)
{
    static const char *const name = "ZEKO_SetClientFilter";
    OperationFrame frame(d, name);
    if (!frame.HasDevice())
        return ZEKO_ERROR_NODRIVER;
    if (DebugLogLevel >= 2)
        DebugLogPrintf(d,
                       "ZEKO_SetClientFilter -Enter  client=%u, net=%u, extended=%d, accCode=%Xh, "
                       "accMask=%Xh",
                       static_cast<unsigned>(client), static_cast<unsigned>(net),
                       static_cast<int>(extended), accCode, accMask);
    ZekoSetClientFilterRequest request{};
    request.client = client;
    request.net = net;
    request.extended = extended;
    request.accCode = accCode;
    request.accMask = accMask;
    StatusReply reply{};
    ResultCode result =
        frame.Send(ZEKO_FN_SET_CLIENT_FILTER, &request, sizeof(request), &reply, sizeof(reply));
    DebugLogLeaveLine(d, name, result);
    return result;
}

ResultCode ZEKO_VersionInfo(DeviceType d, char *text, uint16_t length)
{
    static const char *const name = "ZEKO_VersionInfo";
    if (!text)
        return ZEKO_ERROR_ILLPARAMVAL;
    OperationFrame frame(d, name);
    if (!frame.HasDevice())
        return ZEKO_ERROR_NODRIVER;
    if (DebugLogLevel >= 2)
        DebugLogLine(d, "ZEKO_VersionInfo -Enter");
    ZekoVersionInfoRequest request{};
    ZekoVersionInfoReply reply{};
    ResultCode result =
        frame.Send(ZEKO_FN_VERSION_INFO, &request, sizeof(request), &reply, sizeof(reply));
    if (result == ZEKO_ERROR_OK) {
        // A length of 0 leaves no room even for the terminator.
        if (length > 0)
            CopyCutText(text, length, reply.text, sizeof(reply.text));
        if (DebugLogLevel >= 2) {
            // The driver's text holds line feeds; the log line must stay one.
            char version[sizeof(reply.text) + 1];
            FoldLineBreaks(length > 0 ? text : "", version, sizeof(version));
            DebugLogPrintf(d, "ZEKO_VersionInfo -Leave  OK, version=%s", version);
        }
    } else {
        DebugLogLeaveLine(d, name, result);
    }
    return result;
}
