// ParamRequests.cpp - the eight Get/Set parameter operations of hardware,
// nets, clients and drivers. A parameter number's kind (text, block,
// 12-byte block, number) decides what a request carries and what reaches
// the caller; the rule is the same in all eight.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "driverclient/CutText.h"
#include "driverclient/DebugLog.h"
#include "driverclient/DebugLogText.h"
#include "driverclient/DriverClient.h"

namespace {

enum class ParamKind { Number, Text, Block, Block12 };

constexpr uint16_t kTwelveByteParam = 110;

ParamKind KindOf(uint16_t param, bool hardware)
{
    switch (param) {
    case 3: case 31: case 57: case 97: case 128: case 130:
    case 138: case 139: case 140: case 141:
        return ParamKind::Text;
    case 20: case 22:
        return ParamKind::Block;
    case kTwelveByteParam:
        return hardware ? ParamKind::Block12 : ParamKind::Number;
    default:
        return param >= 4112 && param <= 4121 ? ParamKind::Text : ParamKind::Number;
    }
}

// On the set side the block parameters travel as numbers.
ParamKind SetKindOf(uint16_t param, bool hardware)
{
    ParamKind kind = KindOf(param, hardware);
    return kind == ParamKind::Block ? ParamKind::Number : kind;
}

// What reaches the caller of a Get operation with result 0, and the
// debug-log value line for it.
void CopyParamValue(DeviceType d, const char *name, ParamKind kind, const ParamReply &reply,
                    void *buffer, uint16_t buffLen)
{
    auto *out = static_cast<uint8_t *>(buffer);
    bool numberLine = false, textLine = false;
    switch (kind) {
    case ParamKind::Text:
        if (buffLen > 0) {
            CopyCutText(out, buffLen, reply.data, sizeof(reply.data));
            textLine = true;
        }
        break;
    case ParamKind::Block:
        std::memcpy(out, reply.data, buffLen < sizeof(reply.data) ? buffLen : sizeof(reply.data));
        break;
    case ParamKind::Block12:
        std::memcpy(out, reply.data, 12);
        break;
    case ParamKind::Number: {
        size_t width = (buffLen == 0 || buffLen >= 4) ? 4 : buffLen;
        std::memcpy(out, &reply.value, width);
        numberLine = width == 4;
        break;
    }
    }
    if (DebugLogLevel < 2)
        return;
    char line[255];
    if (numberLine) {
        uint32_t value;
        std::memcpy(&value, out, sizeof(value));
        std::snprintf(line, sizeof(line), "%s -Leave  OK, value=%u", name, value);
    } else if (textLine) {
        // A driver's text may hold line breaks; the log line must stay one.
        char value[sizeof(reply.data) + 1];
        FoldLineBreaks(reinterpret_cast<const char *>(out), value, sizeof(value));
        std::snprintf(line, sizeof(line), "%s -Leave  OK, value=\"%s\"", name, value);
    } else {
        std::snprintf(line, sizeof(line), "%s -Leave  OK", name);
    }
    DebugLogLine(d, line);
}

struct GetSpec {
    uint32_t function;
    const char *name;
    bool hardware;
};

// Get operations on a hardware, net or client handle.
ResultCode GetObjectParam(DeviceType d, const GetSpec &spec, const char *enterFormat, int handle,
                          uint16_t param, void *buffer, uint16_t buffLen)
{
    if (!buffer)
        return ZEKO_ERROR_ILLPARAMVAL;
    OperationFrame frame(d, spec.name);
    if (!frame.HasDevice())
        return ZEKO_ERROR_NODRIVER;
    if (DebugLogLevel >= 2)
        DebugLogPrintf(d, enterFormat, handle, static_cast<unsigned>(param),
                       static_cast<unsigned>(buffLen));
    ParamQuery request{};
    request.handle = static_cast<uint8_t>(handle);
    request.param = param;
    ParamReply reply{};
    ResultCode result = frame.Send(spec.function, &request, sizeof(request), &reply, sizeof(reply));
    if (result == ZEKO_ERROR_OK)
        CopyParamValue(d, spec.name, KindOf(param, spec.hardware), reply, buffer, buffLen);
    else
        DebugLogLeaveLine(d, spec.name, result);
    return result;
}

// The value of a Set operation: the number at +4, or the text (or 12 bytes)
// that the value points to at +8. Returns the text for the "-Enter" line.
const char *FillSetValue(ParamKind kind, uint64_t value, uint32_t &number, uint8_t *data)
{
    switch (kind) {
    case ParamKind::Text: {
        const char *text = reinterpret_cast<const char *>(static_cast<uintptr_t>(value));
        if (!text)
            text = "";
        CopyCutText(data, ZEKO_PARAM_TEXT_MAX + 1, text);
        return reinterpret_cast<const char *>(data);
    }
    case ParamKind::Block12: {
        const void *bytes = reinterpret_cast<const void *>(static_cast<uintptr_t>(value));
        if (bytes)
            std::memcpy(data, bytes, 12);
        return nullptr;
    }
    default:
        number = static_cast<uint32_t>(value);
        return nullptr;
    }
}

// ZEKO_SetClientParam passes a receive event through the system's
// OpenVxDHandle where one exists (64-bit kernel32 has none). Looked up once;
// the module stays loaded.
using OpenVxDHandleFn = HANDLE(WINAPI *)(HANDLE);
OpenVxDHandleFn FindOpenVxDHandle()
{
    wchar_t path[MAX_PATH];
    UINT length = GetSystemDirectoryW(path, MAX_PATH);
    if (length == 0 || length + 14 >= MAX_PATH)
        return nullptr;
    std::wcscpy(path + length, L"\\kernel32.dll");
    HMODULE kernel = LoadLibraryW(path);
    if (!kernel)
        return nullptr;
    return reinterpret_cast<OpenVxDHandleFn>(
        reinterpret_cast<void *>(GetProcAddress(kernel, "OpenVxDHandle")));
}

uint64_t TranslateReceiveEvent(uint64_t value)
{
    static const OpenVxDHandleFn open = FindOpenVxDHandle();
    if (!open)
        return value;
    return reinterpret_cast<uintptr_t>(open(reinterpret_cast<HANDLE>(static_cast<uintptr_t>(value))));
}

struct SetSpec {
    uint32_t function;
    const char *name;
    const char *handleLabel;  // "hw", "net", "hClient"
    bool hardware;
};

ResultCode SetObjectParam(DeviceType d, const SetSpec &spec, uint8_t handle, uint16_t param,
                          uint64_t value)
{
    OperationFrame frame(d, spec.name);
    if (!frame.HasDevice())
        return ZEKO_ERROR_NODRIVER;
    ParamSetRequest request{};
    request.handle = handle;
    request.param = param;
    ParamKind kind = SetKindOf(param, spec.hardware);
    const char *text = FillSetValue(kind, value, request.value, request.data);
    if (DebugLogLevel >= 2) {
        if (kind == ParamKind::Block12)
            DebugLogPrintf(d, "%s -Enter  %s=%u, param=%u", spec.name, spec.handleLabel,
                           static_cast<unsigned>(handle), static_cast<unsigned>(param));
        else if (text)
            DebugLogPrintf(d, "%s -Enter  %s=%u, param=%u, value=\"%s\"", spec.name,
                           spec.handleLabel, static_cast<unsigned>(handle),
                           static_cast<unsigned>(param), text);
        else
            DebugLogPrintf(d, "%s -Enter  %s=%u, param=%u, value=%u", spec.name, spec.handleLabel,
                           static_cast<unsigned>(handle), static_cast<unsigned>(param),
                           request.value);
    }
    if (spec.function == ZEKO_FN_SET_CLIENT_PARAM && param == 26)
        request.value = static_cast<uint32_t>(TranslateReceiveEvent(value));
    StatusReply reply{};
    ResultCode result = frame.Send(spec.function, &request, sizeof(request), &reply, sizeof(reply));
    DebugLogLeaveLine(d, spec.name, result);
    return result;
}

}  // namespace

ResultCode ZEKO_GetHwParam(DeviceType d, uint8_t hw, uint16_t param, void *buffer, uint16_t buffLen)
{
    static const GetSpec spec{ZEKO_FN_GET_HW_PARAM, "ZEKO_GetHwParam", true};
    return GetObjectParam(d, spec, "ZEKO_GetHwParam -Enter  hw=%u, param=%u, buffLen=%u", hw, param,
                          buffer, buffLen);
}

ResultCode ZEKO_GetNetParam(DeviceType d, uint8_t net, uint16_t param, void *buffer,
                            uint16_t buffLen)
{
    static const GetSpec spec{ZEKO_FN_GET_NET_PARAM, "ZEKO_GetNetParam", false};
    return GetObjectParam(d, spec, "ZEKO_GetNetParam -Enter  net=%d, param=%u, buffLen=%u", net,
                          param, buffer, buffLen);
}

ResultCode ZEKO_GetClientParam(DeviceType d, uint8_t client, uint16_t param, void *buffer,
                               uint16_t buffLen)
{
    static const GetSpec spec{ZEKO_FN_GET_CLIENT_PARAM, "ZEKO_GetClientParam", false};
    return GetObjectParam(d, spec, "ZEKO_GetClientParam -Enter  client=%u, param=%u, buffLen=%u",
                          client, param, buffer, buffLen);
}

ResultCode ZEKO_GetDriverParam(DeviceType d, uint16_t param, void *buffer, uint16_t buffLen)
{
    static const char *const name = "ZEKO_GetDriverParam";
    if (!buffer)
        return ZEKO_ERROR_ILLPARAMVAL;
    OperationFrame frame(d, name);
    if (!frame.HasDevice())
        return ZEKO_ERROR_NODRIVER;
    if (DebugLogLevel >= 2)
        DebugLogPrintf(d, "ZEKO_GetDriverParam -Enter  param=%u, buffLen=%u",
                       static_cast<unsigned>(param), static_cast<unsigned>(buffLen));
    ZekoDriverParamQuery request{};
    request.param = param;
    ParamReply reply{};
    ResultCode result = frame.Send(ZEKO_FN_GET_DRIVER_PARAM, &request, sizeof(request), &reply,
                                   sizeof(reply), FailedRequest::Unknown);
    if (result == ZEKO_ERROR_OK)
        CopyParamValue(d, name, KindOf(param, false), reply, buffer, buffLen);
    else
        DebugLogLeaveLine(d, name, result);
    return result;
}

ResultCode ZEKO_SetHwParam(DeviceType d, uint8_t hw, uint16_t param, uint64_t value)
{
    static const SetSpec spec{ZEKO_FN_SET_HW_PARAM, "ZEKO_SetHwParam", "hw", true};
    return SetObjectParam(d, spec, hw, param, value);
}

ResultCode ZEKO_SetNetParam(DeviceType d, uint8_t net, uint16_t param, uint64_t value)
{
    static const SetSpec spec{ZEKO_FN_SET_NET_PARAM, "ZEKO_SetNetParam", "net", false};
    return SetObjectParam(d, spec, net, param, value);
}

ResultCode ZEKO_SetClientParam(DeviceType d, uint8_t client, uint16_t param, uint64_t value)
{
    static const SetSpec spec{ZEKO_FN_SET_CLIENT_PARAM, "ZEKO_SetClientParam", "hClient", false};
    return SetObjectParam(d, spec, client, param, value);
}

ResultCode ZEKO_SetDriverParam(DeviceType d, uint16_t param, uint64_t value)
{
    static const char *const name = "ZEKO_SetDriverParam";
    OperationFrame frame(d, name);
    if (!frame.HasDevice())
        return ZEKO_ERROR_NODRIVER;
    ZekoDriverParamSetRequest request{};
    request.param = param;
    ParamKind kind = SetKindOf(param, false);
    const char *text = FillSetValue(kind, value, request.value, request.data);
    if (DebugLogLevel >= 2) {
        if (text)
            DebugLogPrintf(d, "ZEKO_SetDriverParam -Enter  param=%u, value=\"%s\"",
                           static_cast<unsigned>(param), text);
        else
            DebugLogPrintf(d, "ZEKO_SetDriverParam -Enter  param=%u, value=%u",
                           static_cast<unsigned>(param), request.value);
    }
    StatusReply reply{};
    ResultCode result = frame.Send(ZEKO_FN_SET_DRIVER_PARAM, &request, sizeof(request), &reply,
                                   sizeof(reply));
    DebugLogLeaveLine(d, name, result);
    return result;
}
