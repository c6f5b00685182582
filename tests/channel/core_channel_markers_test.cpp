// The in-use markers of channels 1 and 2: named mutexes that exist while a
// channel is attached, in the Global and in the session namespace, and
// that refuse the channel to a process of the same session.
#include "ChannelFixture.h"
#include "ChildProcess.h"
#include "registry/ProcessIdentity.h"

namespace {

// A marker held by another process of this session.
class MarkerHolder {
public:
    explicit MarkerHolder(const std::wstring &name)
    {
        started_ = process_.Start(L"core_marker_holder.exe",
                                  L"name=" + name + L" ready=" + ready_.name() + L" release=" +
                                      release_.name()) &&
                   ready_.WaitWhile(process_);
    }
    ~MarkerHolder()
    {
        release_.Set();
        process_.Wait();
    }
    bool started() const { return started_; }

private:
    TestEvent ready_;
    TestEvent release_;
    ChildProcess process_;
    bool started_ = false;
};

bool MutexExists(const wchar_t *name)
{
    UniqueHandle mutex(OpenMutexW(SYNCHRONIZE, FALSE, name));
    return mutex.valid();
}

class ChannelMarkersTest : public ChannelTest {
protected:
    void SetUp() override
    {
        ChannelTest::SetUp();
        sim::SetDrivers(sim::Driver(ZEKO_DNG) | sim::Driver(ZEKO_USB));
        for (uint8_t hw = 1; hw <= 3; ++hw)
            sim::SetHardware(ZEKO_USB, hw, sim::Hardware("USB adapter"));
        sim::SetHardware(ZEKO_DNG, 1, sim::Hardware("Dongle"));
    }
};

TEST_F(ChannelMarkersTest, MarkerOfAnotherProcessRefusesItsChannel)
{
    struct Case {
        const wchar_t *held;
        DeviceType type;
        uint8_t index;
        ResultCode status;
    };
    const Case cases[] = {
        {L"Quillmore_USB_Cl", ZEKO_USB, 1, ZEKO_ERROR_NOT_INITIALIZED},
        {L"Quillmore_USB_Cl", ZEKO_USB, 2, 0},
        {L"Quillmore_USB_Cl", ZEKO_USB, 3, 0},  // no markers beyond channel 2
        {L"Quillmore_2USB_Cl", ZEKO_USB, 1, 0},
        {L"Quillmore_2USB_Cl", ZEKO_USB, 2, ZEKO_ERROR_NOT_INITIALIZED},
        {L"Quillmore_Dongle_Cl", ZEKO_DNG, 1, ZEKO_ERROR_NOT_INITIALIZED},
        // Outside LocalSystem only the session's marker decides.
        {L"Global\\Quillmore_USB_Cl", ZEKO_USB, 1, 0},
    };
    for (const Case &c : cases) {
        MarkerHolder holder(c.held);
        ASSERT_TRUE(holder.started());
        const uint32_t registrations = Requests(c.type, ZEKO_FN_REGISTER_CLIENT);
        CanChannel channel = Classic(c.type, c.index);
        ResultCode status = 0xDEADBEEF;
        channel.Open(&status, false, true, false);
        EXPECT_EQ(c.status, status) << c.held << " channel " << int(c.index);
        EXPECT_EQ(registrations + (c.status == 0 ? 1 : 0), Requests(c.type, ZEKO_FN_REGISTER_CLIENT))
            << c.held << " channel " << int(c.index);
    }
}

TEST_F(ChannelMarkersTest, MarkersExistInBothNamespacesWhileTheChannelIsAttached)
{
    CanChannel channel = Classic(ZEKO_USB, 2);
    ASSERT_EQ(0u, OpenChannel(channel));
    EXPECT_TRUE(MutexExists(L"Quillmore_2USB_Cl"));
    EXPECT_TRUE(MutexExists(L"Global\\Quillmore_2USB_Cl"));

    // A second attachment of the channel in this process is refused too.
    CanChannel again = Classic(ZEKO_USB, 2);
    EXPECT_FALSE(again.RegisterClient());
    EXPECT_EQ(ZEKO_ERROR_NOT_INITIALIZED, again.lastStatus());
    again.Close();

    channel.Close();
    EXPECT_FALSE(MutexExists(L"Quillmore_2USB_Cl"));
    EXPECT_FALSE(MutexExists(L"Global\\Quillmore_2USB_Cl"));
    EXPECT_EQ(0u, OpenChannel(again));
}

TEST_F(ChannelMarkersTest, LocalSystemDecidesByTheGlobalMarker)
{
    EXPECT_FALSE(RunsAsLocalSystem()) << "the test bed runs as a plain user";
    struct Case { const wchar_t *held; ResultCode status; };
    const Case cases[] = {
        {L"Global\\Quillmore_USB_Cl", ZEKO_ERROR_NOT_INITIALIZED},
        {L"Quillmore_USB_Cl", 0},
    };
    struct AsLocalSystem {
        AsLocalSystem() { g_runsAsLocalSystem = [] { return true; }; }
        ~AsLocalSystem() { g_runsAsLocalSystem = RunsAsLocalSystem; }
    } asLocalSystem;
    for (const Case &c : cases) {
        MarkerHolder holder(c.held);
        ASSERT_TRUE(holder.started());
        CanChannel channel = Classic(ZEKO_USB, 1);
        ResultCode status = 0xDEADBEEF;
        channel.Open(&status, false, true, false);
        EXPECT_EQ(c.status, status) << c.held;
    }
}

}  // namespace
