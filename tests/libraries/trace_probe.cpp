// trace_probe - a library made of the same internal objects as
// Tarnivella.dll and with the same attach and detach, whose exports start a
// trace on a classic or CAN FD channel and queue records to it. Helpers load it to
// see a running trace stopped by the detach, on FreeLibrary and while the
// process ends.
#include <windows.h>

#include <cstring>
#include <memory>

#include "api/ApiState.h"
#include "channel/CanChannel.h"

namespace {

uint32_t g_detachFirst = 0;
uint32_t g_detachCount = 0;

TraceWriter *Trace() { return g_api.channels.empty() ? nullptr : &g_api.channels.front()->trace(); }

// Data frames whose identifiers count up from `first`, 100 µs apart: of a
// classic channel 8 data bytes, of a CAN FD channel 64.
void QueueNumbered(uint32_t first, uint32_t count)
{
    TraceWriter *trace = Trace();
    if (!trace)
        return;
    for (uint32_t n = first; n < first + count; ++n) {
        const uint64_t micros = 1000000 + 100ull * n;
        if (trace->canFd) {
            DriverRecord record{};
            record.kind = ZEKO_RECORD_FD;
            record.time = micros;
            record.flags = ZEKO_RECFLAG_EXTENDED;
            record.id = n;
            record.dlc = 15;
            std::memset(record.data, 0x5A, sizeof(record.data));
            trace->QueueRecordFD(record);
            continue;
        }
        CanMessage message{};
        message.ID = n;
        message.LEN = 8;
        std::memset(message.DATA, 0x5A, sizeof(message.DATA));
        CanTimestamp timestamp{static_cast<TARNI_DWORD>(micros / 1000), 0,
                               static_cast<TARNI_WORD>(micros % 1000)};
        trace->QueueRecord(1, message, timestamp);
    }
}

}  // namespace

// Traces USB channel 1, classic or CAN FD, into `directory`, an existing
// first file overwritten, up to `limit` characters (0: 100 MiB) in one file
// or in segments.
extern "C" __declspec(dllexport) BOOL ProbeStartTrace(const wchar_t *directory, uint32_t limit, BOOL canFd,
                                                      BOOL segments)
{
    try {
        auto channel = std::make_unique<CanChannel>(ZEKO_USB, 1, ZEKO_BAUD_500K, 0, 0, 0);
        TraceWriter &trace = channel->trace();
        trace.canFd = canFd ? 1 : 0;
        trace.SetConfiguration(ZEKO_TRACEFLAG_OVERWRITE | (segments ? ZEKO_TRACEFLAG_SEGMENTS : 0));
        trace.sizeLimit = limit ? limit : 100 * 1048576;
        if (!trace.SetLocation(directory) || !trace.SetStatus(true))
            return FALSE;
        g_api.channels.push_back(std::move(channel));
        return TRUE;
    } catch (...) {
        return FALSE;
    }
}

extern "C" __declspec(dllexport) void ProbeQueue(uint32_t first, uint32_t count) { QueueNumbered(first, count); }

// Records that the detach queues just before it closes the channels.
extern "C" __declspec(dllexport) void ProbeQueueAtDetach(uint32_t first, uint32_t count)
{
    g_detachFirst = first;
    g_detachCount = count;
}

extern "C" __declspec(dllexport) BOOL ProbeTracePath(wchar_t *buffer, uint32_t size)
{
    TraceWriter *trace = Trace();
    if (!trace || trace->file().path().size() >= size)
        return FALSE;
    std::wcscpy(buffer, trace->file().path().c_str());
    return TRUE;
}

// As in api/DllMain.cpp, with the records asked for queued before the detach.
extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved)
{
    try {
        switch (reason) {
        case DLL_PROCESS_ATTACH:
            g_api.module = module;
            InitApiState();
            break;
        case DLL_PROCESS_DETACH:
            QueueNumbered(g_detachFirst, g_detachCount);
            g_api.Detach(reserved != nullptr);
            break;
        default:
            break;
        }
    } catch (...) {
    }
    return TRUE;
}
