// The simulated driver's objects, driven with raw requests: hardware
// registration, nets (free-handle probing, refusals, removal), clients and
// their tags.
#include <string>

#include "RawDriver.h"
#include "SimModelControl.h"

namespace {

constexpr uint32_t kUsb = 5;
constexpr uint32_t kIsa = 2;

class SimObjectsTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        ASSERT_TRUE(usb.open());
        sim::SetHardware(kUsb, 1, sim::Hardware("USB adapter 1"));
        sim::SetHardware(kUsb, 2, sim::Hardware("USB adapter 2"));
    }

    uint32_t NetParam(uint8_t net, uint16_t param, uint32_t *value = nullptr)
    {
        uint32_t local = 0;
        return usb.GetParam(ZEKO_FN_GET_NET_PARAM, net, param, value ? value : &local);
    }

    RawDriver usb{kUsb};
};

TEST_F(SimObjectsTest, NetParameter19AnswersIllNetExactlyForHandlesWithoutNet)
{
    ASSERT_EQ(0u, usb.RegisterNet(3, "Net_three", 1, 0x001C));
    struct Case { uint8_t net; uint32_t status; uint32_t hw; };
    const Case cases[] = {{0, 0x1800, 0}, {1, 0x1800, 0}, {2, 0x1800, 0}, {3, 0, 1},
                          {4, 0x1800, 0}, {64, 0x1800, 0}, {65, 0x1800, 0}, {255, 0x1800, 0}};
    for (const Case &c : cases) {
        uint32_t hw = 0;
        EXPECT_EQ(c.status, NetParam(c.net, 19, &hw)) << "net " << int(c.net);
        EXPECT_EQ(c.hw, hw) << "net " << int(c.net);
    }
}

TEST_F(SimObjectsTest, RegisterNetRefusals)
{
    ASSERT_EQ(0u, usb.RegisterNet(1, "Taken", 1, 0x001C));
    struct Case { const char *what; uint8_t net; const char *name; uint8_t hw; uint32_t status; };
    const Case cases[] = {
        {"net handle 0", 0, "Other", 2, 0x1800},
        {"net handle 65", 65, "Other", 2, 0x1800},
        {"handle in use", 1, "Other", 2, 0x8000},
        {"name in use", 2, "Taken", 2, 0x8000},
        {"empty name", 2, "", 2, 0x8000},
        {"no such hardware", 2, "Other", 7, 0x1400},
        {"hardware carries a net", 2, "Other", 1, 0x400},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.status, usb.RegisterNet(c.net, c.name, c.hw, 0x001C)) << c.what;
    EXPECT_EQ(0u, usb.RegisterNet(2, "Other", 2, 0x0014));
}

TEST_F(SimObjectsTest, NetBindsItsHardwareUntilRemovedAndIsRefusedWhileClientsUseIt)
{
    ASSERT_EQ(0u, usb.RegisterNet(5, "Quillmore_USB_16", 2, 0x0014));
    uint32_t value = 0;
    EXPECT_EQ(0u, usb.GetParam(ZEKO_FN_GET_HW_PARAM, 2, 6, &value));
    EXPECT_EQ(5u, value);
    EXPECT_EQ(0u, usb.GetParam(ZEKO_FN_GET_HW_PARAM, 2, 7, &value));
    EXPECT_EQ(0x0014u, value) << "the hardware runs its net's bit rate";
    EXPECT_EQ(0u, NetParam(5, 7, &value));
    EXPECT_EQ(0x0014u, value);

    uint8_t client = usb.Join("Quillmore_USB_16_Cl_", "Quillmore_USB_16");
    ASSERT_NE(0, client);
    EXPECT_EQ(0x800u, usb.RemoveNet(5));
    EXPECT_EQ(1u, sim::NetState(kUsb, 5).used);

    EXPECT_EQ(0u, usb.RemoveClient(client));
    EXPECT_EQ(0u, usb.RemoveNet(5));
    EXPECT_EQ(0x1800u, usb.RemoveNet(5));
    EXPECT_EQ(0u, usb.GetParam(ZEKO_FN_GET_HW_PARAM, 2, 6, &value));
    EXPECT_EQ(0u, value);
}

TEST_F(SimObjectsTest, ClientsTakeTheLowestFreeHandleAndShowInTheNetsClientTable)
{
    ASSERT_EQ(0u, usb.RegisterNet(1, "Net_one", 1, 0x001C));
    uint8_t a = 0, b = 0, c = 0, again = 0;
    ASSERT_EQ(0u, usb.RegisterClient("A", &a));
    ASSERT_EQ(0u, usb.RegisterClient("B", &b));
    ASSERT_EQ(0u, usb.RegisterClient("C", &c));
    EXPECT_EQ(1, a);
    EXPECT_EQ(2, b);
    EXPECT_EQ(3, c);
    ASSERT_EQ(0u, usb.RemoveClient(b));
    ASSERT_EQ(0u, usb.RegisterClient("again", &again));
    EXPECT_EQ(2, again);

    uint8_t net = 0;
    EXPECT_EQ(0u, usb.ConnectToNet(c, "Net_one", &net));
    EXPECT_EQ(1, net);
    EXPECT_EQ(0x1800u, usb.ConnectToNet(a, "net_one", &net)) << "names are compared exactly";
    EXPECT_EQ(0x1C00u, usb.ConnectToNet(9, "Net_one", &net));

    uint32_t status = 0;
    std::vector<uint8_t> table = usb.GetBlock(ZEKO_FN_GET_NET_PARAM, 1, 20, &status);
    ASSERT_EQ(0u, status);
    for (int i = 0; i <= 64; i++)
        EXPECT_EQ(i == c ? 1 : 0, table[i] != 0) << "client table byte " << i;
}

TEST_F(SimObjectsTest, NamesAreCutAfterTwentyCharacters)
{
    ASSERT_EQ(0u, usb.RegisterNet(1, "Net_one", 1, 0x001C));
    uint8_t client = usb.Join("ABCDEFGHIJKLMNOPQRSTUVWXY", "Net_one");
    ASSERT_NE(0, client);
    std::string name;
    EXPECT_EQ(0u, usb.GetParam(ZEKO_FN_GET_CLIENT_PARAM, client, 3, nullptr, &name));
    EXPECT_EQ("ABCDEFGHIJKLMNOPQRST", name);
    EXPECT_EQ(0u, usb.GetParam(ZEKO_FN_GET_NET_PARAM, 1, 3, nullptr, &name));
    EXPECT_EQ("Net_one", name);
}

TEST_F(SimObjectsTest, ClientTagReadsBackWhatWasWrittenAndFailsForMissingClients)
{
    uint8_t client = 0;
    ASSERT_EQ(0u, usb.RegisterClient("Tagged", &client));
    uint32_t tag = 0xDEAD;
    EXPECT_EQ(0u, usb.ClientTag(client, &tag));
    EXPECT_EQ(0u, tag) << "a client without a tag reads 0";
    EXPECT_EQ(0u, usb.SetClientTag(client, 0x105));
    EXPECT_EQ(0u, usb.ClientTag(client, &tag));
    EXPECT_EQ(0x105u, tag);
    EXPECT_EQ(0x105u, sim::ClientState(kUsb, client).tag);

    EXPECT_EQ(0x1C00u, usb.ClientTag(client + 1, &tag)) << "error record for a missing client";
    EXPECT_EQ(0x1C00u, usb.SetClientTag(client + 1, 3));
    EXPECT_EQ(0x1C00u, usb.ClientTag(0, &tag));

    EXPECT_EQ(0u, usb.RemoveClient(client));
    EXPECT_EQ(0x1C00u, usb.ClientTag(client, &tag));
}

class SimRegisterHardwareTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        ASSERT_TRUE(isa.open());
        SimHardwareProps card = sim::Hardware("ISA card");
        card.ioPort = 0x300;
        card.interrupt = 10;
        sim::SetCard(kIsa, 0, 4, card);
    }
    RawDriver isa{kIsa};
};

TEST_F(SimRegisterHardwareTest, ACardAtPortAndInterruptRegistersElseTheRegisterTestFails)
{
    struct Case { const char *what; uint8_t hw; uint16_t type; uint32_t port; uint16_t irq;
                  uint32_t status; };
    const Case cases[] = {
        {"nothing at that port", 1, 4, 0x200, 10, 0x100},
        {"other interrupt", 1, 4, 0x300, 5, 0x100},
        {"other hardware type", 1, 1, 0x300, 10, 0x100},
        {"handle 0", 0, 4, 0x300, 10, 0x1400},
        {"handle 65", 65, 4, 0x300, 10, 0x1400},
        {"the card", 16, 4, 0x300, 10, 0},
        {"the card again, other handle", 15, 4, 0x300, 10, 0x400},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.status, isa.RegisterHardware(c.hw, c.type, c.port, c.irq)) << c.what;

    SimHardwareProps other = sim::Hardware("Second card");
    other.ioPort = 0x320;
    other.interrupt = 11;
    sim::SetCard(kIsa, 1, 4, other);
    EXPECT_EQ(0x400u, isa.RegisterHardware(16, 4, 0x320, 11)) << "the handle is in use";

    uint32_t port = 0, irq = 0;
    std::string name;
    EXPECT_EQ(0u, isa.GetParam(ZEKO_FN_GET_HW_PARAM, 16, 4, &port));
    EXPECT_EQ(0u, isa.GetParam(ZEKO_FN_GET_HW_PARAM, 16, 5, &irq));
    EXPECT_EQ(0u, isa.GetParam(ZEKO_FN_GET_HW_PARAM, 16, 3, nullptr, &name));
    EXPECT_EQ(0x300u, port);
    EXPECT_EQ(10u, irq);
    EXPECT_EQ("ISA card", name);
    EXPECT_EQ(4u, sim::HardwareState(kIsa, 16).registeredType);
}

}  // namespace
