// core_registry_holder - an instance of the registry that holds its number
// until the test lets it go. It runs the attach work itself (it links the
// library's objects), optionally fills its own record, and exits with its
// instance number and the flags of RegistryHelpers.h.
//
//   go=EVENT        wait for EVENT before the attach (a start barrier)
//   ready=EVENT     set once the number is claimed and the record written
//   release=EVENT   wait for EVENT before exiting
//   survey=EVENT    once ready, wait for EVENT, then survey every instance
//                   (CollectInstanceUsage) again and again until release
//   privilege=off   the privilege to create global objects cannot be enabled
//   word=T:HEX, flags=HEX, identify=HEX
//                   fields of its own record (registry::ApplyRecordArgument)
//   typeflag=T      SetTypeFlag(T)
//   fatal=print     a process that finds no free number prints the text it
//                   would end with ("fatal=TEXT", UTF-8) and ends with 1
#include <windows.h>

#include <cstdio>

#include "ChildProcess.h"
#include "HelperArguments.h"
#include "RegistryBlocks.h"
#include "RegistryHelpers.h"
#include "TempDirectory.h"
#include "api/ApiState.h"
#include "registry/GlobalObjects.h"
#include "registry/InstanceSlot.h"

namespace {

bool NoPrivilege() { return false; }

void PrintFatalText(const wchar_t *text)
{
    std::printf("fatal=%s\n", Utf8(text).c_str());
    std::fflush(stdout);
    ExitProcess(1);
}

// The record arguments, applied by copy out, change, copy back; true when
// there were none or the copies succeeded.
bool WriteOwnRecord(const std::vector<HelperArgument> &arguments)
{
    ChannelUsageRecord record;
    bool changed = false;
    bool copied = CopyOwnRecordOut(g_api.instanceSlot.get(), record);
    for (const HelperArgument &a : arguments)
        changed = registry::ApplyRecordArgument(a, record) || changed;
    return !changed || (copied && CopyOwnRecordBack(g_api.instanceSlot.get(), record));
}

}  // namespace

int main()
{
    std::vector<HelperArgument> arguments = ReadHelperArguments();
    std::wstring ready, release, survey;
    for (const HelperArgument &a : arguments) {
        if (a.key == L"privilege" && a.value == L"off")
            g_enableGlobalPrivilege = NoPrivilege;
        else if (a.key == L"fatal" && a.value == L"print")
            g_fatalAppExit = PrintFatalText;
        else if (a.key == L"go")
            WaitNamedEvent(a.value);
        else if (a.key == L"ready")
            ready = a.value;
        else if (a.key == L"release")
            release = a.value;
        else if (a.key == L"survey")
            survey = a.value;
    }

    InitApiState();
    DWORD result = static_cast<DWORD>(g_api.instanceSlot->instanceNumber);
    if (!g_api.instanceSlot->mapped)
        result |= kHolderNoRecord;

    bool ok = WriteOwnRecord(arguments);
    for (const HelperArgument &a : arguments) {
        if (a.key == L"typeflag")
            ok = SetTypeFlag(g_api.instanceSlot.get(), a.Number()) && ok;
    }
    if (!ok)
        result |= kHolderChangeFailed;

    if (!ready.empty())
        SignalNamedEvent(ready);
    if (!survey.empty()) {
        WaitNamedEvent(survey);
        while (!WaitNamedEvent(release, 0))
            CollectInstanceUsage();
    }
    if (!release.empty())
        WaitNamedEvent(release);
    return static_cast<int>(result);
}
