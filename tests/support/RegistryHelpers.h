// RegistryHelpers.h - the two helper processes of the registry tests and
// what their exit codes say.
//
// core_registry_holder: an instance that runs the attach work itself,
// optionally fills its own record, and holds its number until released.
// Its exit code is the instance number with the flags below.
//
// registry_library: an application that loads Tarnivella.dll at run time
// and unloads it (or ends with it loaded), reporting what attach and detach
// did to its block.
#pragma once

#include <windows.h>

#include <string>

#include "ChildProcess.h"

// Exit-code flags of core_registry_holder.
constexpr DWORD kHolderNoRecord = 0x100;      // its own record is not mapped
constexpr DWORD kHolderChangeFailed = 0x200;  // a change of its record failed

// Exit codes of registry_library: kLibraryReport | the type flags of its
// record after the unload | the flags below.
constexpr DWORD kLibraryReport = 0x10000;
constexpr DWORD kLibraryBlockOutlived = 0x100;  // its block still existed after the unload
constexpr DWORD kLibraryNoBlock = 0x200;        // the load created no block
constexpr DWORD kLibraryLoadFailed = 0x20000;
constexpr DWORD kLibraryExited = 0x40000;       // ended the process with the library loaded

// A core_registry_holder process, released at the latest when this goes.
class InstanceHolder {
public:
    InstanceHolder() = default;
    InstanceHolder(const InstanceHolder &) = delete;
    InstanceHolder &operator=(const InstanceHolder &) = delete;
    ~InstanceHolder();

    // arguments: the holder's own (go=, privilege=, word=, identify=, typeflag=).
    bool Start(const std::wstring &arguments = L"");
    bool WaitReady();
    bool StartAndWait(const std::wstring &arguments = L"") { return Start(arguments) && WaitReady(); }
    // Releases the holder; its exit code, 0xFFFFFFFF when it did not end.
    DWORD Finish();

private:
    TestEvent ready_;
    TestEvent release_;
    ChildProcess process_;
};

// Runs registry_library to its end; its exit code, 0xFFFFFFFF when it did
// not start or end.
DWORD RunLibraryApplication(const std::wstring &arguments = L"");
