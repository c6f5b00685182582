// Device access and the driver mutex: required pointers, device types
// without a driver, missing drivers, the handshake, the conversion of driver
// and system failures, and the machine-wide mutex shared with (and
// abandoned by) other processes.
#include <windows.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "ChildProcess.h"
#include "DebugLogFiles.h"
#include "SimClient.h"
#include "driverclient/DebugLog.h"
#include "driverclient/DriverClient.h"

namespace {

constexpr DeviceType kUsb = ZEKO_USB;

std::wstring Probe() { return SiblingProgram(L"core_driver_probe.exe"); }

uint32_t TotalRequests(DeviceType d)
{
    uint32_t total = 0;
    for (uint32_t n : sim::Stats(d).requests)
        total += n;
    return total;
}

class DriverAccess : public SimTest {
protected:
    static void SetUpTestSuite()
    {
        // The driver mutex and the USB device exist in this process from here on.
        sim::Reset();
        ZEKO_Status(kUsb, 1);
    }
};

// ---------------------------------------------------------------------------
// Required pointers

struct NullCase {
    const char *name;
    ResultCode (*call)();
};

uint32_t g_counter;
CanMessage g_msg;
char g_text[100];

const NullCase kNullCases[] = {
    {"RegisterNet", [] { return ZEKO_RegisterNet(kUsb, 1, nullptr, 1, 0x14); }},
    {"RegisterClient", [] { uint8_t c; return ZEKO_RegisterClient(kUsb, nullptr, 0, &c); }},
    {"ConnectToNet", [] { uint8_t n; return ZEKO_ConnectToNet(kUsb, 1, nullptr, &n); }},
    {"Write", [] { return ZEKO_Write(kUsb, 1, 1, nullptr, nullptr); }},
    {"Read", [] { return ZEKO_Read(kUsb, 1, nullptr, nullptr, nullptr); }},
    {"WriteEx", [] { g_counter = 77; return ZEKO_WriteEx(kUsb, nullptr, 291, &g_counter); }},
    {"ReadEx", [] { g_counter = 77; return ZEKO_ReadEx(kUsb, 1, nullptr, 291, &g_counter); }},
    {"Msg2TextMessage", [] { return ZEKO_Msg2Text(kUsb, nullptr, g_text); }},
    {"Msg2TextText", [] { return ZEKO_Msg2Text(kUsb, &g_msg, nullptr); }},
    {"VersionInfo", [] { return ZEKO_VersionInfo(kUsb, nullptr, 100); }},
    {"GetHwParam", [] { return ZEKO_GetHwParam(kUsb, 1, 11, nullptr, 4); }},
    {"GetNetParam", [] { return ZEKO_GetNetParam(kUsb, 1, 11, nullptr, 4); }},
    {"GetClientParam", [] { return ZEKO_GetClientParam(kUsb, 1, 11, nullptr, 4); }},
    {"GetDriverParam", [] { return ZEKO_GetDriverParam(kUsb, 11, nullptr, 4); }},
    {"GetParam", [] { return ZEKO_GetParam(kUsb, nullptr); }},
    {"SetParam", [] { return ZEKO_SetParam(kUsb, nullptr); }},
};

TEST_F(DriverAccess, NullRequiredPointerAnswers8000WithoutARequest)
{
    for (const NullCase &c : kNullCases) {
        EXPECT_EQ(c.call(), 0x8000u) << c.name;
        EXPECT_EQ(TotalRequests(kUsb), 0u) << c.name;
    }
    g_counter = 77;
    ZEKO_WriteEx(kUsb, nullptr, 291, &g_counter);
    EXPECT_EQ(g_counter, 0u) << "the counter is cleared first";
}

TEST_F(DriverAccess, NullRequiredPointerFirstLeavesTheSettingsUnread)
{
    MirvaneSettingsScope settings;
    SetMirvaneDword(HKEY_CURRENT_USER, L"LogLevel", 1);
    ChildResult child = RunChild(Probe(), L"null-first");
    ASSERT_EQ(child.exitCode, 0u) << child.output;
    EXPECT_EQ(OutputValues(child.output, "null"), std::vector<std::string>{"8000"});
    EXPECT_EQ(OutputValues(child.output, "levelBefore"), std::vector<std::string>{"-1"});
    EXPECT_EQ(OutputValues(child.output, "levelAfter"), std::vector<std::string>{"1"});
}

// ---------------------------------------------------------------------------
// Devices

TEST_F(DriverAccess, DeviceTypesWithoutADriverGive200WithoutAnOpen)
{
    for (DeviceType d : {0u, 10u, 0xFFFFFFFFu}) {
        EXPECT_EQ(ZEKO_Status(d, 1), 0x200u) << d;
        EXPECT_EQ(ZEKO_OpenDevice(d), 0x200u) << d;
    }
    for (DeviceType d = 1; d <= 9; ++d)
        EXPECT_EQ(sim::Stats(d).createCount, 0u) << d;
}

TEST_F(DriverAccess, MissingDriverGives200LeavesNoHandleAndIsTriedAgain)
{
    const DeviceType vokrcan = ZEKO_VOKRCAN;  // not opened before in this process
    sim::SetDrivers(0x3FEu & ~sim::Driver(vokrcan));
    EXPECT_EQ(ZEKO_Status(vokrcan, 1), 0x200u);
    EXPECT_EQ(ZEKO_OpenDevice(vokrcan), 0x200u);
    EXPECT_EQ(sim::Stats(vokrcan).openHandles, 0u);

    sim::SetDrivers(0x3FEu);
    sim::ScriptStatus(vokrcan, ZEKO_FN_STATUS, 0x4);
    EXPECT_EQ(ZEKO_Status(vokrcan, 1), 0x4u);
    EXPECT_EQ(sim::Stats(vokrcan).openHandles, 1u);
    EXPECT_EQ(sim::Stats(vokrcan).handshakes, 1u);
}

struct HandshakeCase {
    const char *name;
    DeviceType driver;  // not opened before in this process
    SimHandshakeMode mode;
};

const HandshakeCase kRefusedHandshakes[] = {
    {"NonZeroStatus", ZEKO_ISA, SIM_HANDSHAKE_BAD_STATUS},
    {"NoBytesReturned", ZEKO_DNG, SIM_HANDSHAKE_NO_BYTES},
};

TEST_F(DriverAccess, RefusedHandshakeClosesTheHandleAndIsRetried)
{
    for (const HandshakeCase &c : kRefusedHandshakes) {
        SCOPED_TRACE(c.name);
        sim::SetHandshake(c.driver, c.mode);
        EXPECT_EQ(ZEKO_OpenDevice(c.driver), 0x200u);
        EXPECT_EQ(ZEKO_Status(c.driver, 1), 0x200u);
        EXPECT_TRUE(sim::WaitForOpenHandles(c.driver, 0)) << "no handle accumulates";
        SimDriverStats stats = sim::Stats(c.driver);
        EXPECT_EQ(stats.createCount, 2u);
        EXPECT_EQ(stats.handshakes, 2u);
        EXPECT_EQ(TotalRequests(c.driver), 0u) << "no request after a refused handshake";

        sim::SetHandshake(c.driver, SIM_HANDSHAKE_ACCEPT);
        EXPECT_EQ(ZEKO_OpenDevice(c.driver), 0u);
        EXPECT_EQ(ZEKO_OpenDevice(c.driver), 0u);
        EXPECT_EQ(sim::Stats(c.driver).createCount, 3u) << "an accepted device stays open";
        EXPECT_EQ(sim::Stats(c.driver).openHandles, 1u);
    }
}

TEST_F(DriverAccess, OpenDeviceFirstWritesNoNameLineAndTakesNoMutex)
{
    MirvaneSettingsScope settings;
    TempDirectory dir(L"open");
    SetMirvaneDword(HKEY_CURRENT_USER, L"LogLevel", 1);
    SetMirvaneString(HKEY_CURRENT_USER, L"LogPath", dir.path());
    ChildResult child = RunChild(Probe(), L"open-first");
    ASSERT_EQ(child.exitCode, 0u) << child.output;
    EXPECT_EQ(OutputValues(child.output, "first"), std::vector<std::string>{"0"});
    EXPECT_EQ(OutputValues(child.output, "second"), std::vector<std::string>{"0"});
    std::vector<std::string> expected = ExpectedStartBanner(
        1, std::stoul(OutputValues(child.output, "pid").at(0)), "core_driver_probe.exe");
    expected.push_back(Masked("zeko_usb: Device opened"));
    expected.push_back(Masked("zeko_usb: ZEKO_OpenDevice"));
    EXPECT_EQ(ReadLogLines(dir.File(L"Mirvane.log")), expected);
}

// ---------------------------------------------------------------------------
// Driver status and system failures

TEST_F(DriverAccess, NtStatusToApiError)
{
    const struct {
        uint32_t status;
        ResultCode result;
    } cases[] = {
        {0, 0},
        {0x20, 0x20},                    // driver status bits stay as they are
        {0x3FFFFFFF, 0x3FFFFFFF},
        {0xC0000022, 0x80000005},        // error class: access denied
        {0xC000000D, 0x80000057},        // invalid parameter
        {0x80000005, 0x800000EA},        // warning class: more data
        {0x40000000, 0x800002BA},        // informational class alone: object name exists
    };
    for (const auto &c : cases) {
        EXPECT_EQ(NtStatusToApiError(c.status), c.result) << std::hex << c.status;
        // The same through a driver reply.
        sim::ScriptStatus(kUsb, ZEKO_FN_STATUS, c.status);
        EXPECT_EQ(ZEKO_Status(kUsb, 1), c.result) << std::hex << c.status;
    }
}

TEST_F(DriverAccess, FailedRequestGivesTheSystemErrorOrUnknown)
{
    const int32_t invalidParameter = static_cast<int32_t>(0xC000000D);  // error 87
    sim::ScriptReply(kUsb, ZEKO_FN_STATUS, invalidParameter, nullptr, 0, 0);
    EXPECT_EQ(ZEKO_Status(kUsb, 1), 0x80000057u);

    uint32_t value = 0xA5A5A5A5;
    sim::ScriptReply(kUsb, ZEKO_FN_GET_DRIVER_PARAM, invalidParameter, nullptr, 0, 0);
    EXPECT_EQ(ZEKO_GetDriverParam(kUsb, 122, &value, 4), 0x10000u);
    EXPECT_EQ(value, 0xA5A5A5A5u);

    uint8_t block[291] = {};
    uint32_t written = 77;
    sim::ScriptReply(kUsb, ZEKO_FN_WRITE_EX, invalidParameter, nullptr, 0, 0);
    EXPECT_EQ(ZEKO_WriteEx(kUsb, block, sizeof(block), &written), 0x10000u);
    EXPECT_EQ(written, 0u);
}

// ---------------------------------------------------------------------------
// The driver mutex

TEST_F(DriverAccess, TheMutexIsMachineWideAndCreatedOncePerProcess)
{
    HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, L"Global\\CanApiMutex");
    ASSERT_NE(mutex, nullptr) << "this process created it";
    CloseHandle(mutex);

    // Another process opens the same mutex, once, at its first locked call;
    // the unlocked ZEKO_RemoveAllMsgs before it does not touch the mutex.
    MirvaneSettingsScope settings;
    TempDirectory dir(L"mutex");
    SetMirvaneDword(HKEY_CURRENT_USER, L"LogLevel", 1);
    SetMirvaneString(HKEY_CURRENT_USER, L"LogPath", dir.path());
    ChildResult child = RunChild(Probe(), L"unlocked-first");
    ASSERT_EQ(child.exitCode, 0u) << child.output;
    std::vector<std::string> expected = ExpectedStartBanner(
        1, std::stoul(OutputValues(child.output, "pid").at(0)), "core_driver_probe.exe");
    for (const char *line : {"zeko_usb: Device opened", "zeko_usb: ZEKO_RemoveAllMsgs",
                             "CreateMutex opened existing mutex", "zeko_usb: ZEKO_Status",
                             "zeko_usb: ZEKO_Status"})
        expected.push_back(Masked(line));
    EXPECT_EQ(ReadLogLines(dir.File(L"Mirvane.log")), expected);
}

TEST_F(DriverAccess, OperationsWaitForAnotherProcessHoldingTheMutexButRemoveAllMsgs)
{
    HANDLE locked = CreateEventA(nullptr, TRUE, FALSE, "core_driver_access_locked");
    HANDLE release = CreateEventA(nullptr, TRUE, FALSE, "core_driver_access_release");
    ChildProcess holder;
    ASSERT_TRUE(holder.Start(L"core_driver_probe.exe", L"hold-mutex-until core_driver_access_locked "
                                                       L"core_driver_access_release"));
    ASSERT_EQ(WaitForSingleObject(locked, 30000), WAIT_OBJECT_0);

    sim::ScriptStatus(kUsb, ZEKO_FN_REMOVE_ALL_MSGS, 0);
    std::atomic<bool> removed{false};
    std::thread remover([&] {
        EXPECT_EQ(ZEKO_RemoveAllMsgs(kUsb, 1, 2), 0u);
        removed = true;
    });
    for (int i = 0; i < 500 && !removed; ++i)
        Sleep(10);
    EXPECT_TRUE(removed) << "ZEKO_RemoveAllMsgs runs while another process holds the mutex";

    std::atomic<bool> done{false};
    sim::ScriptStatus(kUsb, ZEKO_FN_STATUS, 0x10);
    std::thread waiter([&] {
        EXPECT_EQ(ZEKO_Status(kUsb, 1), 0x10u);
        done = true;
    });
    Sleep(300);
    EXPECT_FALSE(done) << "ZEKO_Status waits for the mutex";
    SetEvent(release);
    waiter.join();
    remover.join();
    EXPECT_TRUE(done);
    EXPECT_EQ(holder.Wait().value_or(0xFFFFFFFF), 0u);
    CloseHandle(locked);
    CloseHandle(release);
}

// Whether another thread (not the owner) can take the mutex at once.
bool MutexIsFree()
{
    bool free = false;
    std::thread other([&] {
        HANDLE mutex = OpenMutexW(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, L"Global\\CanApiMutex");
        DWORD wait = WaitForSingleObject(mutex, 0);
        free = wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
        if (free)
            ReleaseMutex(mutex);
        CloseHandle(mutex);
    });
    other.join();
    return free;
}

TEST_F(DriverAccess, AnOwnerThatDiedMakesTheNextWaitAnswer128AndTheCallProceeds)
{
    ChildResult child = RunChild(Probe(), L"hold-mutex");
    ASSERT_EQ(child.exitCode, 0u);
    EXPECT_EQ(OutputValues(child.output, "wait"), std::vector<std::string>{"0"});
    uint32_t wait = LockApiMutex();
    EXPECT_EQ(wait, 128u);
    UnlockApiMutex(wait);
    EXPECT_TRUE(MutexIsFree()) << "a wait of 128 is released";

    child = RunChild(Probe(), L"hold-mutex");
    ASSERT_EQ(child.exitCode, 0u);
    sim::ScriptStatus(kUsb, ZEKO_FN_STATUS, 0x8);
    EXPECT_EQ(ZEKO_Status(kUsb, 1), 0x8u);
    EXPECT_TRUE(MutexIsFree());
}

}  // namespace
