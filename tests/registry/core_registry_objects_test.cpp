// The named objects of the registry inside one process: the global mutex,
// the shared-memory blocks with their namespace fallback, the reading of
// the live records and the slot's whole-record copies.
#include <gtest/gtest.h>

#include <aclapi.h>
#include <sddl.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "registry/GlobalObjects.h"
#include "registry/InstanceSlot.h"
#include "RegistryBlocks.h"

namespace {

std::wstring UniqueName(const wchar_t *what)
{
    return L"TarniTest_" + std::to_wstring(GetCurrentProcessId()) + L"_" + what;
}

bool Inheritable(HANDLE handle)
{
    DWORD flags = 0;
    return GetHandleInformation(handle, &flags) && (flags & HANDLE_FLAG_INHERIT) != 0;
}

// The one entry of the object's access list: whom it allows, as SID text.
std::wstring SoleAllowedSid(HANDLE handle)
{
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetSecurityInfo(handle, SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                        &dacl, nullptr, &descriptor) != ERROR_SUCCESS)
        return L"no descriptor";
    UniqueLocalMem owner(descriptor);
    if (!dacl || dacl->AceCount != 1)
        return L"not one entry";
    ACCESS_ALLOWED_ACE *ace = nullptr;
    if (!GetAce(dacl, 0, reinterpret_cast<void **>(&ace)) ||
        ace->Header.AceType != ACCESS_ALLOWED_ACE_TYPE)
        return L"not an allowed entry";
    wchar_t *text = nullptr;
    if (!ConvertSidToStringSidW(&ace->SidStart, &text))
        return L"no SID";
    UniqueLocalMem textOwner(text);
    return text;
}

TEST(GlobalMutex, LivesInTheGlobalNamespaceNotOwnedForAuthenticatedUsers)
{
    std::wstring name = UniqueName(L"mutex");
    bool existed = true;
    UniqueHandle mutex = CreateGlobalMutex(name, existed);
    ASSERT_TRUE(mutex.valid());
    EXPECT_FALSE(existed);
    EXPECT_FALSE(Inheritable(mutex.get()));
    EXPECT_EQ(SoleAllowedSid(mutex.get()), L"S-1-5-11");

    UniqueHandle byGlobalName(OpenMutexW(SYNCHRONIZE, FALSE, (L"Global\\" + name).c_str()));
    EXPECT_TRUE(byGlobalName.valid());

    // Not owned: another thread takes it at once.
    DWORD wait = WAIT_FAILED;
    std::thread([&] {
        wait = WaitForSingleObject(mutex.get(), 0);
        if (wait == WAIT_OBJECT_0)
            ReleaseMutex(mutex.get());
    }).join();
    EXPECT_EQ(wait, static_cast<DWORD>(WAIT_OBJECT_0));

    UniqueHandle again = CreateGlobalMutex(name, existed);
    EXPECT_TRUE(again.valid());
    EXPECT_TRUE(existed);
}

TEST(GlobalMutex, ANameWithTheGlobalPrefixKeepsIt)
{
    std::wstring name = L"Global\\" + UniqueName(L"prefixed");
    bool existed = true;
    UniqueHandle mutex = CreateGlobalMutex(name, existed);
    ASSERT_TRUE(mutex.valid());
    EXPECT_FALSE(existed);
    UniqueHandle byName(OpenMutexW(SYNCHRONIZE, FALSE, name.c_str()));
    EXPECT_TRUE(byName.valid());
}

LUID GlobalPrivilege()
{
    LUID luid{};
    LookupPrivilegeValueW(nullptr, L"SeCreateGlobalPrivilege", &luid);
    return luid;
}

UniqueHandle ProcessToken()
{
    HANDLE raw = nullptr;
    OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY | TOKEN_ADJUST_PRIVILEGES, &raw);
    return UniqueHandle(raw);
}

// Whether the process token holds the privilege, and enabled.
bool GlobalPrivilegeEnabled()
{
    UniqueHandle token = ProcessToken();
    const LUID luid = GlobalPrivilege();
    DWORD size = 0;
    GetTokenInformation(token.get(), TokenPrivileges, nullptr, 0, &size);
    std::vector<BYTE> buffer(size);
    if (size == 0 || !GetTokenInformation(token.get(), TokenPrivileges, buffer.data(), size, &size))
        return false;
    const auto *privileges = reinterpret_cast<const TOKEN_PRIVILEGES *>(buffer.data());
    for (DWORD i = 0; i < privileges->PrivilegeCount; ++i) {
        const LUID_AND_ATTRIBUTES &p = privileges->Privileges[i];
        if (p.Luid.LowPart == luid.LowPart && p.Luid.HighPart == luid.HighPart)
            return (p.Attributes & SE_PRIVILEGE_ENABLED) != 0;
    }
    return false;
}

// Wine grants the privilege: the step enables it in the token.
TEST(GlobalPrivilege, IsEnabledInTheProcessToken)
{
    TOKEN_PRIVILEGES off{};
    off.PrivilegeCount = 1;
    off.Privileges[0].Luid = GlobalPrivilege();
    ASSERT_TRUE(AdjustTokenPrivileges(ProcessToken().get(), FALSE, &off, 0, nullptr, nullptr));
    ASSERT_FALSE(GlobalPrivilegeEnabled());
    EXPECT_TRUE(EnableGlobalPrivilege());
    EXPECT_TRUE(GlobalPrivilegeEnabled());
}

// Restores the real privilege step when a test replaced it.
class Mappings : public ::testing::Test {
protected:
    void TearDown() override { g_enableGlobalPrivilege = EnableGlobalPrivilege; }
};

TEST_F(Mappings, CreatedGlobalNotInheritableForAuthenticatedUsersThenOpened)
{
    std::wstring name = UniqueName(L"block");
    bool existed = true;
    UniqueHandle created = CreateOrOpenMapping(name, 22, existed);
    ASSERT_TRUE(created.valid());
    EXPECT_FALSE(existed);
    EXPECT_FALSE(Inheritable(created.get()));
    EXPECT_EQ(SoleAllowedSid(created.get()), L"S-1-5-11");
    UniqueHandle global(OpenFileMappingW(FILE_MAP_READ, FALSE, (L"Global\\" + name).c_str()));
    EXPECT_TRUE(global.valid());

    UniqueHandle opened = CreateOrOpenMapping(name, 22, existed);
    EXPECT_TRUE(opened.valid());
    EXPECT_TRUE(existed);
}

TEST_F(Mappings, WithoutThePrivilegeTheSessionNamespaceServes)
{
    g_enableGlobalPrivilege = [] { return false; };
    struct Case {
        const wchar_t *what;
        std::wstring requested;
        std::wstring sessionName;
    };
    const Case cases[] = {
        {L"plain name", UniqueName(L"local"), UniqueName(L"local")},
        {L"Global prefix removed", L"Global\\" + UniqueName(L"stripped"), UniqueName(L"stripped")},
    };
    for (const Case &c : cases) {
        bool existed = true;
        UniqueHandle mapping = CreateOrOpenMapping(c.requested, 22, existed);
        ASSERT_TRUE(mapping.valid()) << c.what;
        EXPECT_FALSE(existed) << c.what;
        UniqueHandle local(OpenFileMappingW(FILE_MAP_READ, FALSE, c.sessionName.c_str()));
        UniqueHandle global(
            OpenFileMappingW(FILE_MAP_READ, FALSE, (L"Global\\" + c.sessionName).c_str()));
        EXPECT_TRUE(local.valid()) << c.what;
        EXPECT_FALSE(global.valid()) << c.what;
        // Found again through the fallback of the open.
        bool denied = true;
        EXPECT_TRUE(OpenMapping(c.sessionName, denied).valid()) << c.what;
        EXPECT_FALSE(denied) << c.what;
    }
}

TEST_F(Mappings, ANameTakenByAnotherKindOfObjectGivesNone)
{
    std::wstring name = UniqueName(L"taken");
    UniqueHandle squatter(CreateEventW(nullptr, TRUE, FALSE, (L"Global\\" + name).c_str()));
    ASSERT_TRUE(squatter.valid());
    bool existed = true;
    EXPECT_FALSE(CreateOrOpenMapping(name, 22, existed).valid());
    EXPECT_FALSE(existed);
    bool denied = true;
    EXPECT_FALSE(OpenMapping(name, denied).valid());
    EXPECT_FALSE(denied);
}

// Another process's block whose access list grants nothing: it exists, so
// it is taken, although this process can neither open nor create it.
TEST_F(Mappings, ABlockThatMayNotBeOpenedCountsAsExisting)
{
    for (bool global : {true, false}) {
        std::wstring name = UniqueName(global ? L"denied" : L"denied_local");
        UniqueHandle squatter = registry::CreateDeniedBlock(global ? L"Global\\" + name : name);
        ASSERT_TRUE(squatter.valid()) << global;
        bool denied = false;
        EXPECT_FALSE(OpenMapping(name, denied).valid()) << global;
        EXPECT_TRUE(denied) << global;
        bool existed = false;
        EXPECT_FALSE(CreateOrOpenMapping(name, 22, existed).valid()) << global;
        EXPECT_TRUE(existed) << global;
    }
}

constexpr int kTestInstance = 9;

// The live records are read from the blocks that exist; a missing block
// stays missing and one that may not be opened adds nothing.
TEST(LiveInstanceRecords, ComeFromExistingBlocksOnly)
{
    enum class Block { Missing, Owned, Denied };
    struct Case {
        const char *what;
        Block block;
        uint16_t usbWord;
    };
    const Case cases[] = {
        {"missing", Block::Missing, 0},
        {"owned", Block::Owned, 0x0011},
        {"may not be opened", Block::Denied, 0},
    };
    for (const Case &c : cases) {
        InstanceSlot owner;
        owner.instanceNumber = kTestInstance;
        UniqueHandle denied;
        if (c.block == Block::Owned) {
            ASSERT_TRUE(OpenInstanceSlot(owner)) << c.what;
            ChannelUsageRecord record;
            record.mask.words[ZEKO_USB] = 0x0011;
            ASSERT_TRUE(CopyRecordBack(owner, record)) << c.what;
        } else if (c.block == Block::Denied) {
            denied = registry::CreateDeniedBlock(registry::BlockName(kTestInstance));
            ASSERT_TRUE(denied.valid()) << c.what;
        }

        ChannelUsageRecord merged;
        AddLiveInstanceRecords(merged);
        EXPECT_EQ(merged.mask.words[ZEKO_USB], c.usbWord) << c.what;
        EXPECT_EQ(registry::BlockExists(kTestInstance), c.block == Block::Owned) << c.what;

        CloseInstanceSlot(owner);
        denied.reset();
        EXPECT_FALSE(registry::BlockExists(kTestInstance)) << c.what;
    }
}

TEST(InstanceSlotRecord, WholeRecordCopiesThroughTheBlock)
{
    InstanceSlot slot;
    slot.instanceNumber = kTestInstance;
    ASSERT_TRUE(OpenInstanceSlot(slot));

    ChannelUsageRecord record;
    ASSERT_TRUE(CopyRecordOut(slot, record));
    const uint8_t zeros[sizeof(record)] = {};
    EXPECT_EQ(std::memcmp(&record, zeros, sizeof(record)), 0) << "a new block is all zero";

    record.mask.words[ZEKO_USB] = 0x0011;
    record.typeFlags = 0x90;
    record.identifiedChannel = 0x502;
    ASSERT_TRUE(CopyRecordBack(slot, record));
    ChannelUsageRecord seen;
    ASSERT_TRUE(registry::ReadRecord(kTestInstance, seen));
    EXPECT_EQ(std::memcmp(&seen, &record, sizeof(record)), 0);

    CloseInstanceSlot(slot);
    EXPECT_FALSE(CopyRecordOut(slot, record)) << "a closed slot has no record";
}

TEST(InstanceSlotRecord, AnAbandonedInstanceMutexCountsAsTaken)
{
    InstanceSlot slot;
    slot.instanceNumber = kTestInstance;
    ASSERT_TRUE(OpenInstanceSlot(slot));

    // A thread that ends while it holds the mutex abandons it.
    std::thread([] {
        UniqueHandle mutex(OpenMutexW(SYNCHRONIZE, FALSE, L"Global\\HRX_TARNI_Mutex"));
        WaitForSingleObject(mutex.get(), INFINITE);
    }).join();

    ChannelUsageRecord record;
    record.typeFlags = 0x10;
    EXPECT_TRUE(CopyRecordBack(slot, record));
    ChannelUsageRecord seen;
    EXPECT_TRUE(CopyRecordOut(slot, seen));
    EXPECT_EQ(seen.typeFlags, 0x10);
    CloseInstanceSlot(slot);
}

TEST(OwnRecord, WithoutAnInstanceSlotNothingIsCopiedOrFlagged)
{
    ChannelUsageRecord record;
    EXPECT_FALSE(CopyOwnRecordOut(nullptr, record));
    EXPECT_FALSE(CopyOwnRecordBack(nullptr, record));
    EXPECT_FALSE(SetTypeFlag(nullptr, ZEKO_USB));
    EXPECT_FALSE(ClearTypeFlag(nullptr, ZEKO_USB));
}

}  // namespace
