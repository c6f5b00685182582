// DetachKind.h - where the loader stands while the library detaches. Who
// detaches says so to whatever stops threads then (the trace writers), so
// that nothing waits in a way that locks against the loader lock.
#pragma once

#include <cstdint>

enum class DetachKind : uint8_t {
    None,           // not detaching
    Unloading,      // FreeLibrary: the loader lock is held, other threads run
    ProcessEnding,  // ExitProcess: the other threads are gone already
};
