// registry_library - loads Tarnivella.dll at run time, so that its attach
// and detach run as in any application, and reports what they did to its
// instance block in its exit code (RegistryHelpers.h).
//
//   word=T:HEX      usage-mask word of device type T, written after the load
//   flags=HEX       type flags, written after the load
//   ready=EVENT     set once the record is written
//   release=EVENT   wait for EVENT before the unload
//   end=exit        end the process with the library loaded
#include <windows.h>

#include <algorithm>

#include "ChildProcess.h"
#include "HelperArguments.h"
#include "RegistryBlocks.h"
#include "RegistryHelpers.h"
#include "driverclient/UniqueHandle.h"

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
    for (const HelperArgument &a : arguments) {
        if (a.key == L"word") {
            wchar_t *rest = nullptr;
            DeviceType type = std::wcstoul(a.value.c_str(), &rest, 0);
            record.mask.words[type % UsageMask::kWords] =
                static_cast<uint16_t>(std::wcstoul(rest + 1, nullptr, 16));
        } else if (a.key == L"flags") {
            record.typeFlags = static_cast<uint8_t>(a.Number());
        }
    }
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
