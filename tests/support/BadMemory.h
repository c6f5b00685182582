// BadMemory.h - caller buffers that fault: an address no process maps, a
// page without access and a read-only page.
#pragma once

#include <windows.h>

#include <cstddef>

class BadMemory {
public:
    BadMemory()
    {
        noAccess_ = VirtualAlloc(nullptr, kPage, MEM_COMMIT | MEM_RESERVE, PAGE_NOACCESS);
        readOnly_ = VirtualAlloc(nullptr, kPage, MEM_COMMIT | MEM_RESERVE, PAGE_READONLY);
    }
    ~BadMemory()
    {
        VirtualFree(noAccess_, 0, MEM_RELEASE);
        VirtualFree(readOnly_, 0, MEM_RELEASE);
    }
    BadMemory(const BadMemory &) = delete;
    BadMemory &operator=(const BadMemory &) = delete;

    template <class T = void>
    static T *Low() { return reinterpret_cast<T *>(static_cast<uintptr_t>(0x10)); }
    template <class T = void>
    T *NoAccess() const { return static_cast<T *>(noAccess_); }
    template <class T = void>
    T *ReadOnly() const { return static_cast<T *>(readOnly_); }
    // The last bytes before the no-access page follow a readable page: a
    // copy that runs over the end faults halfway.
    static constexpr size_t kPage = 4096;

private:
    void *noAccess_;
    void *readOnly_;
};
