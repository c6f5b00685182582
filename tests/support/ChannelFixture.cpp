#include "ChannelFixture.h"

#include "driverclient/DriverClient.h"

void ChannelTest::SetUp()
{
    SimTest::SetUp();
    sim::SetDrivers(sim::Driver(ZEKO_USB));
}

CanChannel ChannelTest::Classic(DeviceType type, uint8_t index, uint16_t btr0btr1)
{
    return CanChannel(type, index, btr0btr1, 0, 0, 0);
}

uint32_t ChannelTest::AllRequests(DeviceType type)
{
    SimDriverStats stats = sim::Stats(type);
    uint32_t total = stats.handshakes;
    for (uint32_t count : stats.requests)
        total += count;
    return total;
}

void RegisterNet(DeviceType type, uint8_t net, const char *name, uint8_t hw, uint16_t btr0btr1)
{
    ASSERT_EQ(0u, ZEKO_RegisterNet(type, net, name, hw, btr0btr1)) << name;
}

uint8_t ConnectOtherClient(DeviceType type, const char *netName)
{
    uint8_t client = 0;
    uint8_t net = 0;
    EXPECT_EQ(0u, ZEKO_RegisterClient(type, "Other application", 0, &client));
    EXPECT_EQ(0u, ZEKO_ConnectToNet(type, client, netName, &net)) << netName;
    return client;
}

ResultCode OpenChannel(CanChannel &channel, bool bitrateAdapting)
{
    ResultCode status = 0xDEADBEEF;
    bool opened = channel.Open(&status, false, true, bitrateAdapting);
    EXPECT_EQ(opened, status == 0 || status == ZEKO_ERROR_IRREGULARITIES) << std::hex << status;
    EXPECT_EQ(status, channel.lastStatus());
    return status;
}
