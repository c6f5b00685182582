#include "base/CriticalSectionEx.h"

#include <stdexcept>

#include "base/GuardedCopy.h"

namespace {

constexpr int32_t kFault = static_cast<int32_t>(0x80000000u);

void Enter(void *cs) { EnterCriticalSection(static_cast<CRITICAL_SECTION *>(cs)); }
void Leave(void *cs) { LeaveCriticalSection(static_cast<CRITICAL_SECTION *>(cs)); }
void Delete(void *cs) { DeleteCriticalSection(static_cast<CRITICAL_SECTION *>(cs)); }

}  // namespace

CriticalSectionEx::~CriticalSectionEx()
{
    if (GetCurrentThreadId() == owner_) {
        try {
            UnlockAll();
        } catch (...) {
        }
    }
}

void CriticalSectionEx::CheckOwner() const
{
    if (GetCurrentThreadId() != owner_)
        throw std::runtime_error("class CriticalSectionEx: Thread cross-over error. ");
}

int32_t CriticalSectionEx::Lock()
{
    CheckOwner();
    if (count_ != -1)
        return count_;
    if (!lock_ || !RunGuarded(Enter, lock_))
        return kFault;
    return InterlockedIncrement(&count_);
}

int32_t CriticalSectionEx::Unlock()
{
    CheckOwner();
    if (count_ < 0)
        return -1;
    if (!RunGuarded(Leave, lock_))
        return kFault;
    return InterlockedDecrement(&count_);
}

void CriticalSectionEx::UnlockAll()
{
    while (count_ >= 0) {
        if (Unlock() == kFault)
            return;
    }
}

void DeleteCriticalSectionGuard(CRITICAL_SECTION *criticalSection) noexcept
{
    if (criticalSection)
        RunGuarded(Delete, criticalSection);
}

void LeaveCriticalSectionGuard(CRITICAL_SECTION *criticalSection) noexcept
{
    if (criticalSection)
        RunGuarded(Leave, criticalSection);
}
