// The request of every driver operation as the driver receives it: control
// code, request bytes, reply buffer size. One row per request form.
#include <functional>
#include <string>
#include <vector>

#include "SimClient.h"
#include "WireBytes.h"
#include "driverclient/DriverClient.h"

namespace {

constexpr DeviceType kDriver = ZEKO_USB;

const char kName25[] = "ABCDEFGHIJKLMNOPQRSTUVWXY";  // 25 characters; 20 reach the driver
const std::string kName20 = "ABCDEFGHIJKLMNOPQRST";

CanMessage Message(uint32_t id, uint8_t type, uint8_t len, uint8_t first)
{
    CanMessage m{};
    m.ID = id;
    m.MSGTYPE = type;
    m.LEN = len;
    for (int i = 0; i < 8; ++i)
        m.DATA[i] = static_cast<uint8_t>(first + i);
    return m;
}

// The 14 wire bytes of Message(id, type, len, first).
std::vector<uint8_t> MessageBytes(uint32_t id, uint8_t type, uint8_t len, uint8_t first)
{
    WireBytes b(14);
    b.u32(0, id).u8(4, type).u8(5, len);
    for (int i = 0; i < 8; ++i)
        b.u8(6 + i, static_cast<uint8_t>(first + i));
    return b.bytes();
}

const std::string kLongText(300, 'x');
const uint8_t kTwelve[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

uint64_t Pointer(const void *p) { return reinterpret_cast<uintptr_t>(p); }

struct RequestCase {
    const char *name;
    uint32_t function;
    std::function<void()> call;
    WireBytes request;
    uint32_t replyLength;
};

void PrintTo(const RequestCase &c, std::ostream *os) { *os << c.name; }

std::vector<RequestCase> RequestCases()
{
    static uint8_t handleOut;
    static char text[1024];
    static uint8_t buffer[512];
    static uint32_t count;
    static CanMessage msgOut;
    static uint8_t block[1024];
    static std::vector<uint8_t> bigBlock(10000000);

    std::vector<RequestCase> cases;
    auto add = [&](const char *name, uint32_t function, std::function<void()> call, WireBytes bytes,
                   uint32_t replyLength) {
        cases.push_back({name, function, std::move(call), std::move(bytes), replyLength});
    };

    add("RegisterHardware", ZEKO_FN_REGISTER_HARDWARE,
        [] { ZEKO_RegisterHardware(kDriver, 0x11, 0x2233, 0x4455, 0x66778899, 0xAABB); },
        WireBytes(16).u8(0, 0x11).u16(2, 0x2233).u16(4, 0x4455).u32(8, 0x66778899).u16(12, 0xAABB),
        4);
    add("RegisterNetCutsItsName", ZEKO_FN_REGISTER_NET,
        [] { ZEKO_RegisterNet(kDriver, 0x21, kName25, 0x07, 0x011C); },
        WireBytes(26).u8(0, 0x21).text(1, kName20).u8(22, 0x07).u16(24, 0x011C), 4);
    add("RemoveNet", ZEKO_FN_REMOVE_NET, [] { ZEKO_RemoveNet(kDriver, 0x31); },
        WireBytes(1).u8(0, 0x31), 4);
    add("Status", ZEKO_FN_STATUS, [] { ZEKO_Status(kDriver, 0x41); }, WireBytes(1).u8(0, 0x41), 4);
    add("GetHardwareStatus", ZEKO_FN_GET_HARDWARE_STATUS,
        [] { ZEKO_GetHardwareStatus(kDriver, 0x42); }, WireBytes(1).u8(0, 0x42), 4);
    add("ResetHardware", ZEKO_FN_RESET_HARDWARE, [] { ZEKO_ResetHardware(kDriver, 0x43); },
        WireBytes(1).u8(0, 0x43), 4);
    add("ResetClient", ZEKO_FN_RESET_CLIENT, [] { ZEKO_ResetClient(kDriver, 0x44); },
        WireBytes(1).u8(0, 0x44), 4);
    add("RemoveClient", ZEKO_FN_REMOVE_CLIENT, [] { ZEKO_RemoveClient(kDriver, 0x45); },
        WireBytes(1).u8(0, 0x45), 4);
    add("RegisterClientCutsItsName", ZEKO_FN_REGISTER_CLIENT,
        [] { ZEKO_RegisterClient(kDriver, kName25, -2, &handleOut); },
        WireBytes(28).text(0, kName20).u32(24, 0xFFFFFFFE), 8);
    add("ConnectToNetCutsItsName", ZEKO_FN_CONNECT_TO_NET,
        [] { ZEKO_ConnectToNet(kDriver, 0x09, kName25, &handleOut); },
        WireBytes(22).u8(0, 0x09).text(1, kName20), 8);
    add("RegisterMsgOpenRanges", ZEKO_FN_REGISTER_MSG,
        [] { ZEKO_RegisterMsg(kDriver, 3, 4, nullptr, nullptr); },
        WireBytes(40).u8(0, 3).u8(1, 4).u32(32, 1).u32(36, 1), 4);
    add("RegisterMsgBothRanges", ZEKO_FN_REGISTER_MSG,
        [] {
            CanMessage from = Message(0x100, 0, 0, 0), to = Message(0x1FFFFFFF, 2, 8, 0x10);
            ZEKO_RegisterMsg(kDriver, 3, 4, &from, &to);
        },
        WireBytes(40).u8(0, 3).u8(1, 4).raw(2, MessageBytes(0x100, 0, 0, 0))
            .raw(16, MessageBytes(0x1FFFFFFF, 2, 8, 0x10)),
        4);
    add("RegisterMsgUpperRangeOnly", ZEKO_FN_REGISTER_MSG,
        [] {
            CanMessage to = Message(0x7FF, 0, 0, 0);
            ZEKO_RegisterMsg(kDriver, 3, 4, nullptr, &to);
        },
        WireBytes(40).u8(0, 3).u8(1, 4).raw(16, MessageBytes(0x7FF, 0, 0, 0)).u32(32, 1), 4);
    add("RemoveAllMsgs", ZEKO_FN_REMOVE_ALL_MSGS, [] { ZEKO_RemoveAllMsgs(kDriver, 5, 6); },
        WireBytes(2).u8(0, 5).u8(1, 6), 4);
    add("SetClientFilter", ZEKO_FN_SET_CLIENT_FILTER,
        [] { ZEKO_SetClientFilter(kDriver, 1, 2, 1, 0x12345678, 0x9ABCDEF0); },
        WireBytes(16).u8(0, 1).u8(1, 2).u32(4, 1).u32(8, 0x12345678).u32(12, 0x9ABCDEF0), 4);
    add("WriteWithSendTime", ZEKO_FN_WRITE,
        [] {
            CanMessage m = Message(0x123, 2, 8, 0xA0);
            CanTimestamp t{0x01020304, 0x0506, 0x0708};
            ZEKO_Write(kDriver, 7, 8, &m, &t);
        },
        WireBytes(24).u8(0, 7).u8(1, 8).raw(2, MessageBytes(0x123, 2, 8, 0xA0))
            .u32(16, 0x01020304).u16(20, 0x0506).u16(22, 0x0708),
        4);
    add("WriteWithoutSendTime", ZEKO_FN_WRITE,
        [] {
            CanMessage m = Message(0x7FF, 1, 0, 0);
            ZEKO_Write(kDriver, 7, 8, &m, nullptr);
        },
        WireBytes(24).u8(0, 7).u8(1, 8).raw(2, MessageBytes(0x7FF, 1, 0, 0)), 4);
    add("Read", ZEKO_FN_READ, [] { ZEKO_Read(kDriver, 0x46, &msgOut, nullptr, nullptr); },
        WireBytes(1).u8(0, 0x46), 28);
    add("Msg2Text", ZEKO_FN_MSG2TEXT,
        [] {
            CanMessage m = Message(0x321, 0, 3, 1);
            ZEKO_Msg2Text(kDriver, &m, text);
        },
        WireBytes(14).raw(0, MessageBytes(0x321, 0, 3, 1)), 88);
    add("VersionInfo", ZEKO_FN_VERSION_INFO, [] { ZEKO_VersionInfo(kDriver, text, 1024); },
        WireBytes(4), 264);
    add("GetHwParam", ZEKO_FN_GET_HW_PARAM,
        [] { ZEKO_GetHwParam(kDriver, 3, 0x1234, buffer, 4); },
        WireBytes(4).u8(0, 3).u16(2, 0x1234), 268);
    add("GetNetParam", ZEKO_FN_GET_NET_PARAM, [] { ZEKO_GetNetParam(kDriver, 4, 19, buffer, 4); },
        WireBytes(4).u8(0, 4).u16(2, 19), 268);
    add("GetClientParam", ZEKO_FN_GET_CLIENT_PARAM,
        [] { ZEKO_GetClientParam(kDriver, 5, 57, buffer, 100); },
        WireBytes(4).u8(0, 5).u16(2, 57), 268);
    add("GetDriverParam", ZEKO_FN_GET_DRIVER_PARAM,
        [] { ZEKO_GetDriverParam(kDriver, 0x4321, buffer, 4); },
        WireBytes(8).u16(4, 0x4321), 268);
    add("SetHwParamNumberLow32Bits", ZEKO_FN_SET_HW_PARAM,
        [] { ZEKO_SetHwParam(kDriver, 6, 11, 0x123456789ull); },
        WireBytes(268).u8(0, 6).u16(2, 11).u32(4, 0x23456789), 4);
    add("SetHwParamTextCutTo256", ZEKO_FN_SET_HW_PARAM,
        [] { ZEKO_SetHwParam(kDriver, 6, 3, Pointer(kLongText.c_str())); },
        WireBytes(268).u8(0, 6).u16(2, 3).text(8, kLongText.substr(0, 256)), 4);
    add("SetHwParamTwelveBytes", ZEKO_FN_SET_HW_PARAM,
        [] { ZEKO_SetHwParam(kDriver, 6, 110, Pointer(kTwelve)); },
        WireBytes(268).u8(0, 6).u16(2, 110).raw(8, std::vector<uint8_t>(kTwelve, kTwelve + 12)), 4);
    add("SetNetParamBlockNumberTravelsAsNumber", ZEKO_FN_SET_NET_PARAM,
        [] { ZEKO_SetNetParam(kDriver, 7, 20, 0xCAFE); },
        WireBytes(268).u8(0, 7).u16(2, 20).u32(4, 0xCAFE), 4);
    add("SetNetParamOnly110OfHardwareIsABlock", ZEKO_FN_SET_NET_PARAM,
        [] { ZEKO_SetNetParam(kDriver, 7, 110, 5); },
        WireBytes(268).u8(0, 7).u16(2, 110).u32(4, 5), 4);
    add("SetClientParamText", ZEKO_FN_SET_CLIENT_PARAM,
        [] { ZEKO_SetClientParam(kDriver, 8, 4112, Pointer("client text")); },
        WireBytes(268).u8(0, 8).u16(2, 4112).text(8, "client text"), 4);
    add("SetClientParamReceiveEventKeptWithoutOpenVxDHandle", ZEKO_FN_SET_CLIENT_PARAM,
        [] { ZEKO_SetClientParam(kDriver, 8, 26, 0x1A4); },
        WireBytes(268).u8(0, 8).u16(2, 26).u32(4, 0x1A4), 4);
    add("SetDriverParam", ZEKO_FN_SET_DRIVER_PARAM,
        [] { ZEKO_SetDriverParam(kDriver, 96, 1); }, WireBytes(268).u16(0, 96).u32(4, 1), 4);
    add("SetDriverParamText", ZEKO_FN_SET_DRIVER_PARAM,
        [] { ZEKO_SetDriverParam(kDriver, 141, Pointer("drv")); },
        WireBytes(268).u16(0, 141).text(8, "drv"), 4);
    add("GetParamSendsTheRecord", ZEKO_FN_GET_PARAM,
        [] {
            WireBytes r(16);
            r.u16(0, 16).u16(2, 0x800).u32(4, 4).u32(8, 3).u32(12, 9);
            ZEKO_GetParam(kDriver, r.data());
        },
        WireBytes(16).u16(0, 16).u16(2, 0x800).u32(4, 4).u32(8, 3).u32(12, 9), 268);
    add("GetParamOfSize300Sends268", ZEKO_FN_GET_PARAM,
        [] {
            WireBytes r(300);
            r.u16(0, 300).u16(2, 201).u32(4, 2).u32(8, 1).u8(299, 0xEE);
            ZEKO_GetParam(kDriver, r.data());
        },
        WireBytes(268).u16(0, 268).u16(2, 201).u32(4, 2).u32(8, 1), 268);
    add("GetParamOfLibraryKindButIndex1GoesToTheDriver", ZEKO_FN_GET_PARAM,
        [] {
            WireBytes r(16);
            r.u16(0, 16).u16(2, 149).u32(4, 5).u32(8, 1);
            ZEKO_GetParam(kDriver, r.data());
        },
        WireBytes(16).u16(0, 16).u16(2, 149).u32(4, 5).u32(8, 1), 268);
    add("SetParam", ZEKO_FN_SET_PARAM,
        [] {
            WireBytes r(20);
            r.u16(0, 20).u16(2, 0x800).u32(4, 4).u32(8, 2).u32(12, 7).u32(16, 0xABCD);
            ZEKO_SetParam(kDriver, r.data());
        },
        WireBytes(20).u16(0, 20).u16(2, 0x800).u32(4, 4).u32(8, 2).u32(12, 7).u32(16, 0xABCD),
        268);
    add("ReadEx", ZEKO_FN_READ_EX, [] { ZEKO_ReadEx(kDriver, 7, block, 291, &count); },
        WireBytes(8).u8(0, 7).u32(4, 291), 291 + 8);
    add("ReadExCapsTheBlock", ZEKO_FN_READ_EX,
        [] { ZEKO_ReadEx(kDriver, 7, bigBlock.data(), 10000000, &count); },
        WireBytes(8).u8(0, 7).u32(4, 9535488), 9535488 + 8);
    add("WriteEx", ZEKO_FN_WRITE_EX,
        [] {
            for (int i = 0; i < 100; ++i)
                block[i] = static_cast<uint8_t>(i + 1);
            ZEKO_WriteEx(kDriver, block, 100, &count);
        },
        [] {
            WireBytes b(104);
            b.u32(0, 100);
            for (int i = 0; i < 100; ++i)
                b.u8(4 + i, static_cast<uint8_t>(i + 1));
            return b;
        }(),
        8);
    return cases;
}

class DriverRequests : public SimTest, public ::testing::WithParamInterface<RequestCase> {};

TEST_P(DriverRequests, ReachTheDriverByteForByte)
{
    const RequestCase &c = GetParam();
    c.call();
    SimCapturedRequest captured = sim::LastRequest(kDriver, c.function);
    ASSERT_EQ(captured.count, 1u) << "exactly one request";
    EXPECT_EQ(captured.inLength, c.request.size());
    EXPECT_EQ(captured.outLength, c.replyLength);
    std::vector<uint8_t> got(captured.data, captured.data + captured.captured);
    std::vector<uint8_t> want(c.request.bytes().begin(),
                              c.request.bytes().begin() +
                                  std::min<size_t>(c.request.size(), SIM_CAPTURE_MAX));
    EXPECT_EQ(got, want);

    // No other function was asked.
    SimDriverStats stats = sim::Stats(kDriver);
    uint32_t total = 0;
    for (uint32_t n : stats.requests)
        total += n;
    EXPECT_EQ(total, 1u);
}

INSTANTIATE_TEST_SUITE_P(EveryOperation, DriverRequests, ::testing::ValuesIn(RequestCases()),
                         [](const ::testing::TestParamInfo<RequestCase> &info) {
                             return std::string(info.param.name);
                         });

}  // namespace
