// What the simulated driver does when a handle closes: the clients
// registered through it go, also when its process dies without closing it
// (Wine sends the close then); a control setting keeps them, with their
// tags, as tests of stale clients need.
#include <windows.h>

#include <string>

#include "ChildProcess.h"
#include "RawDriver.h"
#include "SimModelControl.h"
#include "Wait.h"

namespace {

constexpr uint32_t kUsb = 5;

// A child process holding a tagged client; ends it on destruction.
class Holder {
public:
    explicit Holder(uint32_t tag)
    {
        process_ = StartWithOutput(SiblingProgram(L"core_sim_client_holder.exe"),
                                   std::to_wstring(tag), &read_);
        if (!process_.hProcess)
            return;
        char line[16] = {};
        DWORD got = 0;
        for (DWORD at = 0; at < sizeof(line) - 1; at += got) {
            if (!ReadFile(read_.get(), line + at, 1, &got, nullptr) || got == 0 || line[at] == '\n')
                break;
        }
        client_ = static_cast<uint8_t>(std::atoi(line));
    }
    ~Holder() { Kill(); }
    void Kill()
    {
        if (!process_.hProcess)
            return;
        TerminateProcess(process_.hProcess, 9);
        WaitForSingleObject(process_.hProcess, 5000);
        CloseHandle(process_.hProcess);
        CloseHandle(process_.hThread);
        process_.hProcess = nullptr;
    }
    uint8_t client() const { return client_; }
    DWORD pid() const { return process_.dwProcessId; }

private:
    UniqueHandle read_;
    PROCESS_INFORMATION process_{};
    uint8_t client_ = 0;
};

// Polls until the client is gone (or still there after the timeout).
bool ClientGone(uint8_t client, DWORD timeoutMs = 15000)
{
    return WaitUntil([&] { return !sim::ClientState(kUsb, client).used; }, timeoutMs);
}

class SimCloseTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        ASSERT_TRUE(usb.open());
        sim::SetHardware(kUsb, 1, sim::Hardware("USB 1"));
        ASSERT_EQ(0u, usb.RegisterNet(1, "Shared", 1, 0x001C));
    }
    RawDriver usb{kUsb};
};

TEST_F(SimCloseTest, ClosingAHandleRemovesItsClientsButNotTheOthersNorTheNet)
{
    RawDriver other(kUsb);
    ASSERT_TRUE(other.open());
    uint8_t mine = usb.Join("Mine", "Shared");
    uint8_t theirs = other.Join("Theirs", "Shared");
    ASSERT_NE(0, mine);
    ASSERT_NE(0, theirs);
    EXPECT_EQ(GetCurrentProcessId(), sim::ClientState(kUsb, theirs).process);

    other.close();
    EXPECT_TRUE(ClientGone(theirs));
    EXPECT_EQ(1u, sim::ClientState(kUsb, mine).used);
    EXPECT_EQ(1u, sim::NetState(kUsb, 1).used) << "nets stay until removed";
}

TEST_F(SimCloseTest, TheClientsOfAProcessThatDiesAreRemoved)
{
    Holder holder(7);
    ASSERT_NE(0, holder.client());
    SimClientState state = sim::ClientState(kUsb, holder.client());
    EXPECT_EQ(1u, state.used);
    EXPECT_EQ(holder.pid(), state.process);
    EXPECT_EQ(7u, state.tag);
    EXPECT_EQ(0x800u, usb.RemoveNet(1));

    holder.Kill();
    EXPECT_TRUE(ClientGone(holder.client()));
    uint32_t tag = 0;
    EXPECT_EQ(0x1C00u, usb.ClientTag(holder.client(), &tag));
    EXPECT_EQ(0u, usb.RemoveNet(1));
}

TEST_F(SimCloseTest, WithTheSettingOffADeadProcessLeavesItsClientsAndTagsBehind)
{
    sim::SetCloseRemovesClients(false);
    Holder holder(0x105);
    ASSERT_NE(0, holder.client());
    holder.Kill();
    // The close arrives after the process has ended; give it the time it
    // takes before deciding that nothing was removed.
    EXPECT_FALSE(ClientGone(holder.client(), 500));
    uint32_t tag = 0;
    EXPECT_EQ(0u, usb.ClientTag(holder.client(), &tag));
    EXPECT_EQ(0x105u, tag);
    EXPECT_EQ(0u, usb.RemoveClient(holder.client())) << "the library's clean-up still works";

    sim::Reset();
    SimOptions options{};
    ASSERT_TRUE(sim::Control(SIMCTL_FN_GET_OPTIONS, nullptr, 0, &options, sizeof(options)));
    EXPECT_EQ(1u, options.closeRemovesClients) << "the reset turns the setting back on";
}

}  // namespace
