// ExportFrame.h - the frame that every exported function runs in: the API
// lock (taken before the outer guard), the entry line, the body, the exit
// line, and the outer guard that turns any failure into 0x10000 with an
// exception line instead of the exit line. Nothing escapes an export.
#pragma once

#include <windows.h>

#include <string>
#include <utility>

#include "api/ApiState.h"
#include "channel/CanChannel.h"
#include "base/ChannelHandle.h"
#include "base/CriticalSectionEx.h"
#include "base/GuardedCopy.h"
#include "api/parameters/ParameterText.h"
#include "base/Types.h"
#include "base/WideFormat.h"

// The body gets the frame to write its parameters line and returns the
// result code. An export without an API lock (attach failed, or detach ran
// already) answers 0x10000 without doing anything.
template <class Body>
ResultCode RunExport(const wchar_t *name, Body &&body)
{
    if (!g_api.apiLock)
        return ZEKO_ERROR_UNKNOWN;
    CriticalSectionEx holder(g_api.apiLock.get(), GetCurrentThreadId());
    holder.Lock();
    ResultCode result;
    try {
        g_api.LogEntry(name);
        result = body();
        g_api.LogExit(name, result);
    } catch (...) {
        DWORD error = GetLastError();
        result = ZEKO_ERROR_UNKNOWN;
        try {
            g_api.LogException(name, error);
        } catch (...) {
        }
    }
    try {
        holder.UnlockAll();
    } catch (...) {
    }
    return result;
}

// The inner guard of the four read and write exports: a failure inside
// gives 0x8000 and the frame goes on with its exit line.
template <class Body>
ResultCode InnerGuard(Body &&body)
{
    try {
        return body();
    } catch (...) {
        return ZEKO_ERROR_ILLPARAMVAL;
    }
}

// Frame steps 6 and 7 for an export on one channel of this process.
template <class Operation>
ResultCode WithChannel(ChannelHandle handle, Operation &&operation)
{
    if (CheckChannelHandle(handle) != ZEKO_ERROR_OK)
        return ZEKO_ERROR_ILLCLIENT;
    CanChannel *channel = g_api.FindChannel(handle);
    if (!channel)
        return ZEKO_ERROR_NOT_INITIALIZED;
    return operation(*channel);
}
