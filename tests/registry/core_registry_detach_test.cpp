// Detach of an application that loads and unloads the library: driver
// parameter 96 goes back to 1 for each flagged device type 1..6 that no
// live record and no client tag uses, this instance's flag for it is
// cleared, and its block is released.
#include <gtest/gtest.h>

#include <cstring>

#include "RegistryBlocks.h"
#include "RegistryHelpers.h"
#include "SimClient.h"
#include "registry/InstanceSlot.h"
#include "driverclient/DriverClient.h"

namespace {

struct DetachCase {
    const char *what;
    const wchar_t *application;  // record and end of the application process
    const wchar_t *other;        // record of another live instance, or null
    DeviceType taggedType;       // a client of this type tagged with channel 3, or 0
    uint32_t restored;           // bit t: driver parameter 96 of type t set back to 1
    DWORD exitCode;              // the application's report: its flags after the unload,
                                 // without the bit of a block that outlived it
};

const DetachCase kDetachCases[] = {
    {"every flagged type 1..6 without use; LAN never", L"flags=0xBF", nullptr, 0,
     0x7E, kLibraryReport | 0x80},
    {"nothing flagged, nothing restored", L"flags=0", nullptr, 0, 0, kLibraryReport},
    {"a type with a mark of its own stays", L"flags=0x18 word=4:0x0001", nullptr, 0,
     1u << ZEKO_USB, kLibraryReport | 0x08},
    {"a mark beyond the type's channels does not count", L"flags=0x04 word=3:0x0002", nullptr, 0,
     1u << ZEKO_DNG, kLibraryReport},
    {"device type 1 has no channels to be used", L"flags=0x01 word=1:0xFFFF", nullptr, 0,
     1u << ZEKO_VOKRCAN, kLibraryReport},
    {"another instance's flag and mark count", L"flags=0x20", L"typeflag=3 word=6:0x0002", 0,
     1u << ZEKO_DNG, kLibraryReport | 0x20},
    {"a client tag counts as use", L"flags=0x18", nullptr, ZEKO_PCI,
     1u << ZEKO_USB, kLibraryReport | 0x08},
    {"the end of the process detaches too", L"flags=0x10 end=exit", nullptr, 0,
     1u << ZEKO_USB, kLibraryExited},
};

class Detach : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        ASSERT_TRUE(registry::ExistingBlocks().empty()) << "a block of an earlier run is alive";
    }
};

TEST_F(Detach, RestoresDriverParameter96OfUnusedFlaggedTypes)
{
    for (const DetachCase &c : kDetachCases) {
        SCOPED_TRACE(c.what);
        sim::Reset();

        InstanceHolder other;
        if (c.other) {
            ASSERT_TRUE(other.StartAndWait(c.other));
        }
        if (c.taggedType) {
            // The client lives as long as this process's device handle.
            uint8_t client = 0;
            ASSERT_EQ(ZEKO_RegisterClient(c.taggedType, "Tarni_TagTest", 0, &client), 0u);
            ZekoClientTagRecord tag = ClientTagRecord(client, 3);
            ASSERT_EQ(ZEKO_SetParam(c.taggedType, &tag), 0u);
        }

        EXPECT_EQ(RunLibraryApplication(c.application), c.exitCode);

        for (DeviceType t = 1; t <= 9; ++t) {
            bool restored = (c.restored >> t) & 1;
            SimCapturedRequest set = sim::LastRequest(t, ZEKO_FN_SET_DRIVER_PARAM);
            EXPECT_EQ(set.count, restored ? 1u : 0u) << "device type " << t;
            if (!restored || set.captured < sizeof(ZekoDriverParamSetRequest))
                continue;
            ZekoDriverParamSetRequest request;
            std::memcpy(&request, set.data, sizeof(request));
            EXPECT_EQ(request.param, 96) << "device type " << t;
            EXPECT_EQ(request.value, 1u) << "device type " << t;
        }
    }
}

}  // namespace
