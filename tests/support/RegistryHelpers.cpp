#include "RegistryHelpers.h"

InstanceHolder::~InstanceHolder()
{
    release_.Set();
    process_.Wait(10000);
}

bool InstanceHolder::Start(const std::wstring &arguments)
{
    std::wstring line = L"ready=" + ready_.name() + L" release=" + release_.name();
    if (!arguments.empty())
        line += L" " + arguments;
    return process_.Start(L"core_registry_holder.exe", line);
}

bool InstanceHolder::WaitReady()
{
    return ready_.WaitWhile(process_);
}

DWORD InstanceHolder::Finish()
{
    release_.Set();
    return process_.Wait().value_or(0xFFFFFFFF);
}

DWORD RunLibraryApplication(const std::wstring &arguments)
{
    ChildProcess application;
    if (!application.Start(L"registry_library.exe", arguments))
        return 0xFFFFFFFF;
    return application.Wait().value_or(0xFFFFFFFF);
}
