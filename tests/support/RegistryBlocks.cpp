#include "RegistryBlocks.h"

#include <cstring>
#include <cwchar>

#include "base/UniqueHandle.h"

namespace registry {

namespace {

// Whole-record copy between a block and `record`, under the mutex.
bool CopyRecord(int instance, ChannelUsageRecord &record, bool toBlock)
{
    UniqueHandle mutex(OpenMutexW(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, L"Global\\HRX_TARNI_Mutex"));
    UniqueHandle mapping(OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, BlockName(instance).c_str()));
    if (!mutex || !mapping)
        return false;
    UniqueMapView view(MapViewOfFile(mapping.get(), FILE_MAP_WRITE, 0, 0, sizeof(record)));
    if (!view)
        return false;
    MutexLock lock(mutex.get());
    if (!lock.held())
        return false;
    if (toBlock)
        std::memcpy(view.get(), &record, sizeof(record));
    else
        std::memcpy(&record, view.get(), sizeof(record));
    return true;
}

}  // namespace

std::wstring BlockName(int instance, Namespace space)
{
    std::wstring name = L"HRX_TARNI_" + std::to_wstring(instance);
    return space == Namespace::Global ? L"Global\\" + name : name;
}

bool BlockExists(int instance, Namespace space)
{
    UniqueHandle mapping(OpenFileMappingW(FILE_MAP_READ, FALSE, BlockName(instance, space).c_str()));
    return mapping.valid();
}

std::vector<int> ExistingBlocks()
{
    std::vector<int> found;
    for (int n = 1; n <= 59; ++n) {
        if (BlockExists(n))
            found.push_back(n);
    }
    return found;
}

UniqueHandle CreateDeniedBlock(const std::wstring &name)
{
    // An access list without entries: nobody is granted anything.
    ACL acl;
    SECURITY_DESCRIPTOR descriptor;
    if (!InitializeAcl(&acl, sizeof(acl), ACL_REVISION) ||
        !InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) ||
        !SetSecurityDescriptorDacl(&descriptor, TRUE, &acl, FALSE))
        return UniqueHandle();
    SECURITY_ATTRIBUTES attributes{sizeof(attributes), &descriptor, FALSE};
    return UniqueHandle(CreateFileMappingW(INVALID_HANDLE_VALUE, &attributes, PAGE_READWRITE, 0,
                                           sizeof(ChannelUsageRecord), name.c_str()));
}

bool ReadRecord(int instance, ChannelUsageRecord &record)
{
    return CopyRecord(instance, record, false);
}

bool WriteRecord(int instance, const ChannelUsageRecord &record)
{
    ChannelUsageRecord copy = record;
    return CopyRecord(instance, copy, true);
}

bool ApplyRecordArgument(const HelperArgument &argument, ChannelUsageRecord &record)
{
    if (argument.key == L"word") {
        wchar_t *rest = nullptr;
        const unsigned long type = std::wcstoul(argument.value.c_str(), &rest, 0);
        if (*rest != L':')
            return false;
        record.mask.words[type % UsageMask::kWords] =
            static_cast<uint16_t>(std::wcstoul(rest + 1, nullptr, 16));
    } else if (argument.key == L"flags") {
        record.typeFlags = static_cast<uint8_t>(argument.Number());
    } else if (argument.key == L"identify") {
        record.identifiedChannel = static_cast<uint16_t>(argument.Number());
    } else {
        return false;
    }
    return true;
}

}  // namespace registry
