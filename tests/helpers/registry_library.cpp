// registry_library - loads Tarnivella.dll at run time, so that its attach
// and detach run as in any application, and reports what they did to its
// instance block in its exit code (RegistryHelpers.h).
//
//   word=T:HEX, flags=HEX, identify=HEX
//                   fields of its record, written after the load
//                   (registry::ApplyRecordArgument)
//   ready=EVENT     set once the record is written
//   release=EVENT   wait for EVENT before the unload
//   end=exit        end the process with the library loaded
#include <windows.h>

#include <algorithm>

#include "ChildProcess.h"
#include "HelperArguments.h"
#include "RegistryBlocks.h"
#include "RegistryHelpers.h"
#include "base/UniqueHandle.h"

namespace {

int NewBlock(const std::vector<int> &before)
{
    for (int n : registry::ExistingBlocks()) {
        if (std::find(before.begin(), before.end(), n) == before.end())
            return n;
    }
    return 0;
}

void WriteRecord(int instance, const std::vector<HelperArgument> &arguments)
{
    ChannelUsageRecord record;
    if (!registry::ReadRecord(instance, record))
        return;
    for (const HelperArgument &a : arguments)
        registry::ApplyRecordArgument(a, record);
    registry::WriteRecord(instance, record);
}

}  // namespace

int main()
{
    std::vector<HelperArgument> arguments = ReadHelperArguments();
    std::vector<int> before = registry::ExistingBlocks();
    HMODULE library = LoadLibraryW(L"Tarnivella.dll");
    if (!library)
        return static_cast<int>(kLibraryLoadFailed);

    int own = NewBlock(before);
    // A handle of our own keeps the block readable after the unload.
    UniqueHandle mapping;
    UniqueMapView view;
    if (own != 0) {
        mapping.reset(OpenFileMappingW(FILE_MAP_READ, FALSE, registry::BlockName(own).c_str()));
        if (mapping)
            view.reset(MapViewOfFile(mapping.get(), FILE_MAP_READ, 0, 0, 0));
        WriteRecord(own, arguments);
    }

    bool endProcess = false;
    for (const HelperArgument &a : arguments) {
        if (a.key == L"ready")
            SignalNamedEvent(a.value);
        else if (a.key == L"release")
            WaitNamedEvent(a.value);
        else if (a.key == L"end" && a.value == L"exit")
            endProcess = true;
    }
    if (endProcess)
        ExitProcess(kLibraryExited);

    FreeLibrary(library);
    DWORD result = kLibraryReport;
    if (view)
        result |= static_cast<const ChannelUsageRecord *>(view.get())->typeFlags;
    view.reset();
    mapping.reset();
    if (own == 0)
        result |= kLibraryNoBlock;
    else if (registry::BlockExists(own))
        result |= kLibraryBlockOutlived;
    return static_cast<int>(result);
}
