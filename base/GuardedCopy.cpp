#include "base/GuardedCopy.h"

#include <windows.h>

#include <cstring>

namespace {

struct GuardRegion {
    CONTEXT context;
    volatile LONG faulted;
    GuardRegion *outer;
};

DWORD g_regionSlot = TLS_OUT_OF_INDEXES;

LONG CALLBACK GuardHandler(EXCEPTION_POINTERS *pointers)
{
    DWORD code = pointers->ExceptionRecord->ExceptionCode;
    if (code != EXCEPTION_ACCESS_VIOLATION && code != EXCEPTION_IN_PAGE_ERROR &&
        code != EXCEPTION_DATATYPE_MISALIGNMENT)
        return EXCEPTION_CONTINUE_SEARCH;
    if (g_regionSlot == TLS_OUT_OF_INDEXES)
        return EXCEPTION_CONTINUE_SEARCH;
    auto *region = static_cast<GuardRegion *>(TlsGetValue(g_regionSlot));
    if (!region || region->faulted)
        return EXCEPTION_CONTINUE_SEARCH;
    region->faulted = 1;
    *pointers->ContextRecord = region->context;
    return EXCEPTION_CONTINUE_EXECUTION;
}

// Installed with the module and removed with it, so that no handler points
// into an unloaded library.
struct GuardInstallation {
    PVOID handler = nullptr;
    GuardInstallation()
    {
        g_regionSlot = TlsAlloc();
        handler = AddVectoredExceptionHandler(1, GuardHandler);
    }
    ~GuardInstallation()
    {
        if (handler)
            RemoveVectoredExceptionHandler(handler);
        if (g_regionSlot != TLS_OUT_OF_INDEXES)
            TlsFree(g_regionSlot);
        g_regionSlot = TLS_OUT_OF_INDEXES;
    }
} g_installation;

struct CopyArgs {
    void *destination;
    const void *source;
    size_t size;
};

void CopyBytes(void *arg)
{
    auto *a = static_cast<CopyArgs *>(arg);
    volatile unsigned char *d = static_cast<volatile unsigned char *>(a->destination);
    const volatile unsigned char *s = static_cast<const volatile unsigned char *>(a->source);
    for (size_t i = 0; i < a->size; ++i)
        d[i] = s[i];
}

struct FillArgs {
    void *destination;
    unsigned char value;
    size_t size;
};

void FillBytes(void *arg)
{
    auto *a = static_cast<FillArgs *>(arg);
    volatile unsigned char *d = static_cast<volatile unsigned char *>(a->destination);
    for (size_t i = 0; i < a->size; ++i)
        d[i] = a->value;
}

struct LengthArgs {
    const char *text;
    size_t length;
};

void MeasureText(void *arg)
{
    auto *a = static_cast<LengthArgs *>(arg);
    const volatile char *p = a->text;
    size_t n = 0;
    while (p[n] != '\0')
        ++n;
    a->length = n;
}

}  // namespace

__attribute__((noinline)) bool RunGuarded(void (*fn)(void *), void *arg) noexcept
{
    if (g_regionSlot == TLS_OUT_OF_INDEXES)
        return false;
    alignas(16) GuardRegion region;
    region.faulted = 0;
    region.outer = static_cast<GuardRegion *>(TlsGetValue(g_regionSlot));
    TlsSetValue(g_regionSlot, &region);
    RtlCaptureContext(&region.context);
    // A fault inside fn resumes here with faulted set.
    if (!region.faulted)
        fn(arg);
    TlsSetValue(g_regionSlot, region.outer);
    return !region.faulted;
}

bool GuardedRead(void *destination, const void *callerSource, size_t size) noexcept
{
    if (size == 0)
        return true;
    if (!callerSource)
        return false;
    CopyArgs args{destination, callerSource, size};
    return RunGuarded(CopyBytes, &args);
}

bool GuardedWrite(void *callerDestination, const void *source, size_t size) noexcept
{
    if (size == 0)
        return true;
    if (!callerDestination)
        return false;
    CopyArgs args{callerDestination, source, size};
    return RunGuarded(CopyBytes, &args);
}

bool GuardedFill(void *callerDestination, unsigned char value, size_t size) noexcept
{
    if (size == 0)
        return true;
    if (!callerDestination)
        return false;
    FillArgs args{callerDestination, value, size};
    return RunGuarded(FillBytes, &args);
}

bool GuardedTextLength(const char *callerText, size_t &length) noexcept
{
    if (!callerText)
        return false;
    LengthArgs args{callerText, 0};
    if (!RunGuarded(MeasureText, &args))
        return false;
    length = args.length;
    return true;
}

void ReadCaller(void *destination, const void *callerSource, size_t size)
{
    if (!GuardedRead(destination, callerSource, size))
        throw CallerMemoryFault{};
}

void WriteCaller(void *callerDestination, const void *source, size_t size)
{
    if (!GuardedWrite(callerDestination, source, size))
        throw CallerMemoryFault{};
}

void FillCaller(void *callerDestination, unsigned char value, size_t size)
{
    if (!GuardedFill(callerDestination, value, size))
        throw CallerMemoryFault{};
}

std::string ReadCallerText(const char *callerText)
{
    if (!callerText)
        return std::string();
    size_t length = 0;
    if (!GuardedTextLength(callerText, length))
        throw CallerMemoryFault{};
    std::string text(length, '\0');
    ReadCaller(text.data(), callerText, length);
    return text;
}
