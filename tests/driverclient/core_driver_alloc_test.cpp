// Every driver operation makes one request and allocates nothing, with the
// debug log off and with it writing "-Enter" and "-Leave" lines to its file:
// records, replies and log lines live in fixed buffers, and the block
// operations reuse the one transfer buffer made by the first of them.
// Counted by the program's own operator new.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "CountedAllocations.h"
#include "DebugLogFiles.h"
#include "SimClient.h"
#include "WireBytes.h"
#include "driverclient/DebugLog.h"
#include "driverclient/DriverClient.h"

namespace {

constexpr DeviceType kUsb = ZEKO_USB;
const int32_t kAccessDenied = static_cast<int32_t>(0xC0000022);

uint8_t g_handle;
char g_text[1024];
uint8_t g_buffer[300];
uint8_t g_block[ZEKO_DRIVER_RECORD_SIZE];
uint32_t g_count;
CanMessage g_msg{0x123, 0, 8, {1, 2, 3, 4, 5, 6, 7, 8}};
CanTimestamp g_time;
const uint8_t kTwelve[12] = {};
const char kText[] = "a text value";
uint8_t g_record[ZEKO_PARAM_RECORD_MAX];

uint64_t Pointer(const void *p) { return reinterpret_cast<uintptr_t>(p); }

// Built in place: the test's own helpers must not allocate either.
void Record(uint16_t size, uint16_t type, uint32_t kind, uint32_t index)
{
    std::memset(g_record, 0, sizeof(g_record));
    std::memcpy(g_record, &size, 2);
    std::memcpy(g_record + 2, &type, 2);
    std::memcpy(g_record + 4, &kind, 4);
    std::memcpy(g_record + 8, &index, 4);
}

struct OperationCase {
    const char *name;
    ResultCode (*call)();
    uint32_t requests;  // 0: answered by the library itself
};

const OperationCase kOperations[] = {
    {"RegisterHardware", [] { return ZEKO_RegisterHardware(kUsb, 1, 4, 0, 0x300, 10); }, 1},
    {"RegisterNet", [] { return ZEKO_RegisterNet(kUsb, 1, "Quillmore_USB_16", 1, 0x1C); }, 1},
    {"RemoveNet", [] { return ZEKO_RemoveNet(kUsb, 1); }, 1},
    {"Status", [] { return ZEKO_Status(kUsb, 1); }, 1},
    {"GetHardwareStatus", [] { return ZEKO_GetHardwareStatus(kUsb, 1); }, 1},
    {"ResetHardware", [] { return ZEKO_ResetHardware(kUsb, 1); }, 1},
    {"ResetClient", [] { return ZEKO_ResetClient(kUsb, 1); }, 1},
    {"RegisterClient", [] { return ZEKO_RegisterClient(kUsb, "Quillmore_USB_16_Cl_", 0, &g_handle); }, 1},
    {"ConnectToNet", [] { return ZEKO_ConnectToNet(kUsb, 1, "Quillmore_USB_16", &g_handle); }, 1},
    {"RemoveClient", [] { return ZEKO_RemoveClient(kUsb, 1); }, 1},
    {"RegisterMsg", [] { return ZEKO_RegisterMsg(kUsb, 1, 1, &g_msg, &g_msg); }, 1},
    {"RemoveAllMsgs", [] { return ZEKO_RemoveAllMsgs(kUsb, 1, 1); }, 1},
    {"SetClientFilter", [] { return ZEKO_SetClientFilter(kUsb, 1, 1, 0, 0, 0x7FF); }, 1},
    {"Write", [] { return ZEKO_Write(kUsb, 1, 1, &g_msg, &g_time); }, 1},
    {"Read", [] { return ZEKO_Read(kUsb, 1, &g_msg, &g_handle, &g_time); }, 1},
    {"WriteEx", [] { return ZEKO_WriteEx(kUsb, g_block, sizeof(g_block), &g_count); }, 1},
    {"ReadEx", [] { return ZEKO_ReadEx(kUsb, 1, g_block, sizeof(g_block), &g_count); }, 1},
    {"Msg2Text", [] { return ZEKO_Msg2Text(kUsb, &g_msg, g_text); }, 1},
    {"VersionInfo", [] { return ZEKO_VersionInfo(kUsb, g_text, sizeof(g_text)); }, 1},
    {"GetHwParamNumber", [] { return ZEKO_GetHwParam(kUsb, 1, 35, g_buffer, 4); }, 1},
    {"GetHwParamTwelveBytes", [] { return ZEKO_GetHwParam(kUsb, 1, 110, g_buffer, 12); }, 1},
    {"GetNetParamText", [] { return ZEKO_GetNetParam(kUsb, 1, 3, g_buffer, 100); }, 1},
    {"GetClientParamBlock", [] { return ZEKO_GetClientParam(kUsb, 1, 22, g_buffer, 65); }, 1},
    {"GetDriverParam", [] { return ZEKO_GetDriverParam(kUsb, 122, g_buffer, 4); }, 1},
    {"SetHwParamTwelveBytes", [] { return ZEKO_SetHwParam(kUsb, 1, 110, Pointer(kTwelve)); }, 1},
    {"SetNetParamText", [] { return ZEKO_SetNetParam(kUsb, 1, 3, Pointer(kText)); }, 1},
    {"SetClientParamReceiveEvent", [] { return ZEKO_SetClientParam(kUsb, 1, 26, 0); }, 1},
    {"SetDriverParam", [] { return ZEKO_SetDriverParam(kUsb, 96, 1); }, 1},
    {"GetParam",
     [] {
         Record(16, 0x800, ZEKO_OBJECT_CLIENT, 1);
         return ZEKO_GetParam(kUsb, g_record);
     },
     1},
    {"SetParam",
     [] {
         Record(16, 0x800, ZEKO_OBJECT_CLIENT, 1);
         return ZEKO_SetParam(kUsb, g_record);
     },
     1},
    {"GetParamOfTheLibraryVersion",
     [] {
         Record(32, 200, ZEKO_OBJECT_LIBRARY, 0);
         return ZEKO_GetParam(kUsb, g_record);
     },
     0},
    {"GetParamOfTheLibraryLevel",
     [] {
         Record(16, 149, ZEKO_OBJECT_LIBRARY, 0);
         return ZEKO_GetParam(kUsb, g_record);
     },
     0},
    {"OpenDevice", [] { return ZEKO_OpenDevice(kUsb); }, 0},
};

uint32_t TotalRequests()
{
    uint32_t total = 0;
    for (uint32_t n : sim::Stats(kUsb).requests)
        total += n;
    return total;
}

ResultCode SetLibraryParam(uint16_t type, const void *value, size_t length)
{
    WireBytes r(ZEKO_PARAM_RECORD_MAX);
    r.u16(0, ZEKO_PARAM_RECORD_MAX).u16(2, type).u32(4, ZEKO_OBJECT_LIBRARY);
    std::memcpy(r.data() + 12, value, length);
    return ZEKO_SetParam(0, r.data());
}

class DriverAllocTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        sim::SetDrivers(sim::Driver(kUsb));
        // The first calls open the device, make the driver mutex and the
        // block operations' transfer buffer.
        for (const OperationCase &c : kOperations)
            c.call();
    }
    void TearDown() override
    {
        const uint32_t off = 0;
        SetLibraryParam(149, &off, sizeof(off));
        SetLibraryParam(150, "", 1);
    }

    // Each operation once: one request (none for the library's own
    // records) and no allocation, whatever the driver answers.
    void ExpectEveryOperationLean()
    {
        for (const OperationCase &c : kOperations) {
            sim::ClearStats();
            EXPECT_EQ(AllocationsOf(c.call), 0) << c.name;
            EXPECT_EQ(TotalRequests(), c.requests) << c.name;
        }
        // A failed request's "-Leave" line carries the system's message.
        sim::ScriptReply(kUsb, ZEKO_FN_RESET_CLIENT, kAccessDenied, nullptr, 0, 0);
        ResultCode result = 0;
        EXPECT_EQ(AllocationsOf([&] { result = ZEKO_ResetClient(kUsb, 1); }), 0)
            << "a failed request";
        EXPECT_EQ(result, 0x80000005u);
    }
};

TEST_F(DriverAllocTest, OperationsWithTheLogOff)
{
    ASSERT_LE(DebugLogLevel, 0);
    ExpectEveryOperationLean();
}

TEST_F(DriverAllocTest, OperationsWithTheLogWritingItsFile)
{
    TempDirectory dir(L"alloc");
    const std::string path = dir.Utf8();
    ASSERT_EQ(SetLibraryParam(150, path.c_str(), path.size() + 1), 0u);
    for (uint32_t level : {1u, 3u}) {
        SCOPED_TRACE("level " + std::to_string(level));
        ASSERT_EQ(SetLibraryParam(149, &level, sizeof(level)), 0u);
        ExpectEveryOperationLean();
    }
    // The lines did reach the file.
    std::vector<std::string> lines = ReadLogLines(dir.File(L"Mirvane.log"));
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        Masked("zeko_usb: ZEKO_Status -Enter  hw=1")),
              lines.end());
}

}  // namespace
