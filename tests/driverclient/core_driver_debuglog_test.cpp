// The driver client's debug log as it lands in Mirvane.log: the lines of
// every operation at levels 1 to 3, the banners, and the moves of the log
// from one directory to another. Time stamps and thread ids are masked.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "DebugLogFiles.h"
#include "LogFiles.h"
#include "SimClient.h"
#include "WireBytes.h"
#include "driverclient/DebugLog.h"
#include "driverclient/DriverClient.h"

namespace {

constexpr DeviceType kUsb = ZEKO_USB;
constexpr DeviceType kMissing = 9;  // rtq_can: never opened in this process

std::string L(const std::string &text) { return Masked(text); }
std::string Usb(const std::string &text) { return L("zeko_usb: " + text); }

ResultCode SetLevel(uint32_t level)
{
    WireBytes r(16);
    r.u16(0, 16).u16(2, 149).u32(4, ZEKO_OBJECT_LIBRARY).u32(12, level);
    return ZEKO_SetParam(0, r.data());
}

ResultCode SetDirectory(const std::string &utf8)
{
    WireBytes r(268);
    r.u16(0, 268).u16(2, 150).u32(4, ZEKO_OBJECT_LIBRARY).text(12, utf8);
    return ZEKO_SetParam(0, r.data());
}

std::string GetDirectory()
{
    WireBytes r(268);
    r.u16(0, 268).u16(2, 150).u32(4, ZEKO_OBJECT_LIBRARY);
    EXPECT_EQ(ZEKO_GetParam(0, r.data()), 0u);
    return reinterpret_cast<const char *>(r.data() + 12);
}

std::string ImageName()
{
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string full = path;
    return full.substr(full.find_last_of('\\') + 1);
}

std::vector<std::string> StartBanner(int level, const std::string &continuedFrom = "")
{
    return ExpectedStartBanner(level, GetCurrentProcessId(), ImageName(), continuedFrom);
}

const std::vector<std::string> kEndBanner = ExpectedEndBanner();

std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> all;
    for (const auto &part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The system's text of an error as a log line ends with it: without its line end.
std::string SystemMessage(DWORD error)
{
    std::string text = logtest::SystemText(error);
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

// NT status codes whose system error numbers hold bit 0x20.
constexpr uint32_t kStatusBufferTooSmall = 0xC0000023;    // 122
constexpr uint32_t kStatusCancelled = 0xC0000120;         // 995
constexpr uint32_t kStatusSharingViolation = 0xC0000043;  // 32

// A request that the driver completes with an NT error status fails.
void ScriptFailure(uint32_t function, uint32_t ntStatus)
{
    sim::ScriptReply(kUsb, function, static_cast<int32_t>(ntStatus), nullptr, 0, 0);
}

const char kMultiLineVersion[] = "Sim 1.2\r\nBuild 7\ntest\rbed\r\n\n";
const char kMultiLineValue[] = "first\nsecond\r\n";

void Script(uint32_t function, const WireBytes &reply, int32_t ntStatus = 0)
{
    sim::ScriptReply(kUsb, function, ntStatus, reply.data(), static_cast<uint32_t>(reply.size()),
                     static_cast<uint32_t>(reply.size()));
}

class DebugLogTest : public SimTest {
protected:
    static void SetUpTestSuite()
    {
        sim::Reset();
        // Opened while the log is off: its "Device opened" line stays out.
        ASSERT_EQ(ZEKO_OpenDevice(kUsb), 0u);
    }

    void SetUp() override
    {
        SimTest::SetUp();
        sim::SetDrivers(0x3FEu & ~sim::Driver(kMissing));
        ASSERT_EQ(SetLevel(0), 0u);
        ASSERT_EQ(SetDirectory(""), 0u);
    }
    void TearDown() override
    {
        SetLevel(0);
        SetDirectory("");
    }

    // The lines that the file gained since the last call.
    std::vector<std::string> NewLines(const std::wstring &file)
    {
        std::vector<std::string> all = ReadLogLines(file);
        std::vector<std::string> fresh(all.begin() + std::min(seen_, all.size()), all.end());
        seen_ = all.size();
        return fresh;
    }
    size_t seen_ = 0;
};

struct LineCase {
    const char *name;
    std::function<void()> run;
    std::vector<std::string> level1;
    std::vector<std::string> level2;  // also level 3
};

std::vector<LineCase> LineCases()
{
    static uint8_t buffer[300];
    static uint8_t block[300];
    static uint32_t count;
    static char text[100];
    static CanMessage msg;
    static const uint8_t twelve[12] = {};

    const CanMessage from{0x100, 0, 0, {}}, to{0x7FF, 2, 0, {}};
    return {
        {"StatusOk", [] { sim::ScriptStatus(kUsb, ZEKO_FN_STATUS, 0); ZEKO_Status(kUsb, 0x41); },
         {Usb("ZEKO_Status")},
         {Usb("ZEKO_Status -Enter  hw=65"), Usb("ZEKO_Status -Leave  OK")}},
        {"StatusBusBits",
         [] {
             sim::ScriptStatus(kUsb, ZEKO_FN_STATUS, 0x18);
             ZEKO_Status(kUsb, 1);
         },
         {Usb("ZEKO_Status")},
         {Usb("ZEKO_Status -Enter  hw=1"),
          Usb("ZEKO_Status -Leave  ERROR, result=BUSOFF BUSWARNING BUSHEAVY (0018h)")}},
        {"StatusWithoutDevice", [] { ZEKO_Status(kMissing, 1); },
         {L("rtq_can: ZEKO_Status  ERROR NODRIVER (0200h)")},
         {L("rtq_can: ZEKO_Status  ERROR NODRIVER (0200h)")}},
        {"FailedRequest",
         [] {
             ScriptFailure(ZEKO_FN_RESET_CLIENT, 0xC0000022);
             ZEKO_ResetClient(kUsb, 3);
         },
         {Usb("ZEKO_ResetClient")},
         {Usb("ZEKO_ResetClient -Enter  client=3"),
          Usb("ZEKO_ResetClient -Leave  ERROR, result=80000005h=" + SystemMessage(5))}},
        {"HandleOperations",
         [] {
             for (uint32_t fn : {ZEKO_FN_GET_HARDWARE_STATUS, ZEKO_FN_RESET_HARDWARE,
                                 ZEKO_FN_REMOVE_NET, ZEKO_FN_REMOVE_CLIENT})
                 sim::ScriptStatus(kUsb, fn, 0);
             ZEKO_GetHardwareStatus(kUsb, 2);
             ZEKO_ResetHardware(kUsb, 3);
             ZEKO_RemoveNet(kUsb, 4);
             ZEKO_RemoveClient(kUsb, 5);
         },
         {Usb("ZEKO_GetHardwareStatus"), Usb("ZEKO_ResetHardware"), Usb("ZEKO_RemoveNet"),
          Usb("ZEKO_RemoveClient")},
         {Usb("ZEKO_GetHardwareStatus -Enter  hw=2"), Usb("ZEKO_GetHardwareStatus -Leave  OK"),
          Usb("ZEKO_ResetHardware -Enter  hw=3"), Usb("ZEKO_ResetHardware -Leave  OK"),
          Usb("ZEKO_RemoveNet -Enter  net=4"), Usb("ZEKO_RemoveNet -Leave  OK"),
          Usb("ZEKO_RemoveClient -Enter  client=5"), Usb("ZEKO_RemoveClient -Leave  OK")}},
        {"RegisterHardware",
         [] {
             sim::ScriptStatus(kUsb, ZEKO_FN_REGISTER_HARDWARE, 0);
             ZEKO_RegisterHardware(kUsb, 2, 9, 0, 0x378, 7);
         },
         {Usb("ZEKO_RegisterHardware")},
         {Usb("ZEKO_RegisterHardware -Enter  hw=2, driverNo=9, busID=0, portBase=888, intNo=7"),
          Usb("ZEKO_RegisterHardware -Leave  OK")}},
        {"RegisterNet", [] {
             sim::ScriptStatus(kUsb, ZEKO_FN_REGISTER_NET, 0);
             ZEKO_RegisterNet(kUsb, 33, "Quillmore_USB_16", 1, 0x011C);
         },
         {Usb("ZEKO_RegisterNet")},
         {Usb("ZEKO_RegisterNet -Enter  hNet=33, name=Quillmore_USB_16, hHw=1, BTR0BTR1=284"),
          Usb("ZEKO_RegisterNet -Leave  OK")}},
        {"RegisterClient",
         [] {
             Script(ZEKO_FN_REGISTER_CLIENT, WireBytes(8).u8(4, 7));
             uint8_t client;
             ZEKO_RegisterClient(kUsb, "Quillmore_USB_16_Cl_", 0, &client);
         },
         {Usb("ZEKO_RegisterClient")},
         {Usb("ZEKO_RegisterClient -Enter  name=Quillmore_USB_16_Cl_, wnd=0"),
          Usb("ZEKO_RegisterClient -Leave  OK, client=7")}},
        {"ConnectToNetRefused",
         [] {
             sim::ScriptStatus(kUsb, ZEKO_FN_CONNECT_TO_NET, 0x1800);
             ZEKO_ConnectToNet(kUsb, 7, "Quillmore_USB_16", nullptr);
         },
         {Usb("ZEKO_ConnectToNet")},
         {Usb("ZEKO_ConnectToNet -Enter  client=7, netName=Quillmore_USB_16"),
          Usb("ZEKO_ConnectToNet -Leave  ERROR, result=ILLNET (1800h)")}},
        {"ConnectToNet",
         [] {
             Script(ZEKO_FN_CONNECT_TO_NET, WireBytes(8).u8(4, 4));
             ZEKO_ConnectToNet(kUsb, 7, "Quillmore_USB_16", nullptr);
         },
         {Usb("ZEKO_ConnectToNet")},
         {Usb("ZEKO_ConnectToNet -Enter  client=7, netName=Quillmore_USB_16"),
          Usb("ZEKO_ConnectToNet -Leave  OK, net=4")}},
        {"RegisterMsg",
         [from, to] {
             sim::ScriptStatus(kUsb, ZEKO_FN_REGISTER_MSG, 0);
             sim::ScriptStatus(kUsb, ZEKO_FN_REGISTER_MSG, 0);
             ZEKO_RegisterMsg(kUsb, 7, 4, &from, &to);
             ZEKO_RegisterMsg(kUsb, 7, 4, &from, nullptr);
         },
         {Usb("ZEKO_RegisterMsg"), Usb("ZEKO_RegisterMsg")},
         {Usb("ZEKO_RegisterMsg -Enter  client=7, net=4, msgFrom.ID=100h, msgTo.ID=7FFh, "
              "msgFrom.MSGTYPE=0h, msgTo.MSGTYPE=2h"),
          Usb("ZEKO_RegisterMsg -Leave  OK"), Usb("ZEKO_RegisterMsg -Enter  client=7, net=4"),
          Usb("ZEKO_RegisterMsg -Leave  OK")}},
        {"RemoveAllMsgs",
         [] {
             sim::ScriptStatus(kUsb, ZEKO_FN_REMOVE_ALL_MSGS, 0);
             ZEKO_RemoveAllMsgs(kUsb, 7, 4);
         },
         {Usb("ZEKO_RemoveAllMsgs")},
         {Usb("ZEKO_RemoveAllMsgs -Enter  hClient=7"), Usb("ZEKO_RemoveAllMsgs -Leave  OK")}},
        {"SetClientFilter", [] {
             sim::ScriptStatus(kUsb, ZEKO_FN_SET_CLIENT_FILTER, 0);
             ZEKO_SetClientFilter(kUsb, 7, 4, 1, 0xABC, 0xFF);
         },
         {Usb("ZEKO_SetClientFilter")},
         {Usb("ZEKO_SetClientFilter -Enter  client=7, net=4, extended=1, accCode=ABCh, "
              "accMask=FFh"),
          Usb("ZEKO_SetClientFilter -Leave  OK")}},
        {"Write",
         [] {
             sim::ScriptStatus(kUsb, ZEKO_FN_WRITE, 0);
             sim::ScriptStatus(kUsb, ZEKO_FN_WRITE, 0);
             CanMessage m{0xA5, 0, 3, {0x11, 0x22, 0x33, 0x44}};
             CanTimestamp t{1000, 0, 0};
             ZEKO_Write(kUsb, 7, 4, &m, &t);
             CanMessage big{0x1ABCDEF, 2, 12, {1, 2, 3, 4, 5, 6, 7, 8}};
             ZEKO_Write(kUsb, 7, 4, &big, nullptr);
         },
         {Usb("ZEKO_Write"), Usb("ZEKO_Write")},
         {Usb("ZEKO_Write -Enter  client=7, net=4, msg=0A5 3 11 22 33, sendTime.millis=1000"),
          Usb("ZEKO_Write -Leave  OK"),
          Usb("ZEKO_Write -Enter  client=7, net=4, msg=1ABCDEF 12 01 02 03 04 05 06 07 08, "
              "sendTime.millis=0"),
          Usb("ZEKO_Write -Leave  OK")}},
        {"Read",
         [] {
             Script(ZEKO_FN_READ,
                    WireBytes(28).u32(4, 0x7FF).u8(9, 2).u8(10, 0xAA).u8(11, 0xBB).u8(18, 4));
             ZEKO_Read(kUsb, 7, &msg, nullptr, nullptr);
             sim::ScriptStatus(kUsb, ZEKO_FN_READ, 0x20);
             ZEKO_Read(kUsb, 7, &msg, nullptr, nullptr);
             sim::ScriptStatus(kUsb, ZEKO_FN_READ, 0x1C00);
             ZEKO_Read(kUsb, 7, &msg, nullptr, nullptr);
         },
         {Usb("ZEKO_Read"), Usb("ZEKO_Read"), Usb("ZEKO_Read")},
         {Usb("ZEKO_Read -Enter  client=7"),
          Usb("ZEKO_Read -Leave  OK, client=7, rcvNet=4, msg=7FF 2 AA BB"),
          Usb("ZEKO_Read -Enter  client=7"), Usb("ZEKO_Read -Leave  OK, hClient=7, Queue Empty"),
          Usb("ZEKO_Read -Enter  client=7"),
          Usb("ZEKO_Read -Leave  ERROR, result=ILLCLIENT (1C00h)")}},
        // System errors whose numbers hold bit 0x20 (122, 995, 32): bit 31
        // makes them errors, whether the request failed or the status said so.
        {"ReadFailedWithSystemErrors",
         [] {
             ScriptFailure(ZEKO_FN_READ, kStatusBufferTooSmall);
             ZEKO_Read(kUsb, 7, &msg, nullptr, nullptr);
             Script(ZEKO_FN_READ, WireBytes(28).u32(0, kStatusCancelled));
             ZEKO_Read(kUsb, 7, &msg, nullptr, nullptr);
         },
         {Usb("ZEKO_Read"), Usb("ZEKO_Read")},
         {Usb("ZEKO_Read -Enter  client=7"),
          Usb("ZEKO_Read -Leave  ERROR, result=8000007Ah=" + SystemMessage(122)),
          Usb("ZEKO_Read -Enter  client=7"),
          Usb("ZEKO_Read -Leave  ERROR, result=800003E3h=" + SystemMessage(995))}},
        {"ReadExFailedWithSystemErrors",
         [] {
             ScriptFailure(ZEKO_FN_READ_EX, kStatusSharingViolation);
             ZEKO_ReadEx(kUsb, 7, block, 291, &count);
             Script(ZEKO_FN_READ_EX, WireBytes(8).u32(0, kStatusCancelled));
             ZEKO_ReadEx(kUsb, 7, block, 291, &count);
         },
         {Usb("ZEKO_ReadEx"), Usb("ZEKO_ReadEx")},
         {Usb("ZEKO_ReadEx -Enter  client=7, bytesToRead=291"),
          Usb("ZEKO_ReadEx -Leave  ERROR, result=80000020h=" + SystemMessage(32)),
          Usb("ZEKO_ReadEx -Enter  client=7, bytesToRead=291"),
          Usb("ZEKO_ReadEx -Leave  ERROR, result=800003E3h=" + SystemMessage(995))}},
        {"WriteEx",
         [] {
             Script(ZEKO_FN_WRITE_EX, WireBytes(8).u32(4, 291));
             ZEKO_WriteEx(kUsb, block, 291, &count);
         },
         {Usb("ZEKO_WriteEx")},
         {Usb("ZEKO_WriteEx -Enter  bytesToWrite=291"),
          Usb("ZEKO_WriteEx -Leave  OK, bytesWritten=291")}},
        {"ReadEx",
         [] {
             Script(ZEKO_FN_READ_EX, WireBytes(299).u32(4, 291));
             ZEKO_ReadEx(kUsb, 7, block, 291, &count);
             sim::ScriptStatus(kUsb, ZEKO_FN_READ_EX, 0x20);
             ZEKO_ReadEx(kUsb, 7, block, 291, &count);
         },
         {Usb("ZEKO_ReadEx"), Usb("ZEKO_ReadEx")},
         {Usb("ZEKO_ReadEx -Enter  client=7, bytesToRead=291"),
          Usb("ZEKO_ReadEx -Leave  OK, client=7, bytesRead=291"),
          Usb("ZEKO_ReadEx -Enter  client=7, bytesToRead=291"),
          Usb("ZEKO_ReadEx -Leave  OK, client=7, Queue Empty")}},
        {"VersionInfo",
         [] {
             Script(ZEKO_FN_VERSION_INFO, WireBytes(264).text(4, "Sim 1.2"));
             ZEKO_VersionInfo(kUsb, text, sizeof(text));
         },
         {Usb("ZEKO_VersionInfo")},
         {Usb("ZEKO_VersionInfo -Enter"), Usb("ZEKO_VersionInfo -Leave  OK, version=Sim 1.2")}},
        // Driver texts with line breaks: one log line each, while the caller
        // gets them as the driver sent them.
        {"VersionWithLineBreaks",
         [] {
             Script(ZEKO_FN_VERSION_INFO, WireBytes(264).text(4, kMultiLineVersion));
             ZEKO_VersionInfo(kUsb, text, sizeof(text));
             EXPECT_STREQ(text, kMultiLineVersion);
         },
         {Usb("ZEKO_VersionInfo")},
         {Usb("ZEKO_VersionInfo -Enter"),
          Usb("ZEKO_VersionInfo -Leave  OK, version=Sim 1.2 Build 7 test bed")}},
        {"TextValueWithLineBreaks",
         [] {
             Script(ZEKO_FN_GET_NET_PARAM, WireBytes(268).text(8, kMultiLineValue));
             ZEKO_GetNetParam(kUsb, 4, 3, buffer, 64);
             EXPECT_STREQ(reinterpret_cast<const char *>(buffer), kMultiLineValue);
         },
         {Usb("ZEKO_GetNetParam")},
         {Usb("ZEKO_GetNetParam -Enter  net=4, param=3, buffLen=64"),
          Usb("ZEKO_GetNetParam -Leave  OK, value=\"first second\"")}},
        {"GetParameterValues",
         [] {
             Script(ZEKO_FN_GET_HW_PARAM, WireBytes(268).u32(4, 258));
             ZEKO_GetHwParam(kUsb, 1, 11, buffer, 4);
             Script(ZEKO_FN_GET_NET_PARAM, WireBytes(268).text(8, "abcdefghij"));
             ZEKO_GetNetParam(kUsb, 4, 3, buffer, 8);
             Script(ZEKO_FN_GET_CLIENT_PARAM, WireBytes(268).u32(4, 258));
             ZEKO_GetClientParam(kUsb, 7, 5, buffer, 2);
             Script(ZEKO_FN_GET_DRIVER_PARAM, WireBytes(268));
             ZEKO_GetDriverParam(kUsb, 20, buffer, 8);
         },
         {Usb("ZEKO_GetHwParam"), Usb("ZEKO_GetNetParam"), Usb("ZEKO_GetClientParam"),
          Usb("ZEKO_GetDriverParam")},
         {Usb("ZEKO_GetHwParam -Enter  hw=1, param=11, buffLen=4"),
          Usb("ZEKO_GetHwParam -Leave  OK, value=258"),
          Usb("ZEKO_GetNetParam -Enter  net=4, param=3, buffLen=8"),
          Usb("ZEKO_GetNetParam -Leave  OK, value=\"abcdefg\""),
          Usb("ZEKO_GetClientParam -Enter  client=7, param=5, buffLen=2"),
          Usb("ZEKO_GetClientParam -Leave  OK"),
          Usb("ZEKO_GetDriverParam -Enter  param=20, buffLen=8"),
          Usb("ZEKO_GetDriverParam -Leave  OK")}},
        {"GetDriverParamFailedRequest",
         [] {
             ScriptFailure(ZEKO_FN_GET_DRIVER_PARAM, 0xC000000D);
             ZEKO_GetDriverParam(kUsb, 122, buffer, 4);
         },
         {Usb("ZEKO_GetDriverParam")},
         {Usb("ZEKO_GetDriverParam -Enter  param=122, buffLen=4"),
          Usb("ZEKO_GetDriverParam -Leave  ERROR, result=UNKNOWN (10000h)")}},
        {"SetParameterValues",
         [] {
             for (uint32_t fn : {ZEKO_FN_SET_HW_PARAM, ZEKO_FN_SET_HW_PARAM, ZEKO_FN_SET_NET_PARAM,
                                 ZEKO_FN_SET_CLIENT_PARAM, ZEKO_FN_SET_DRIVER_PARAM,
                                 ZEKO_FN_SET_DRIVER_PARAM})
                 sim::ScriptStatus(kUsb, fn, 0);
             ZEKO_SetHwParam(kUsb, 1, 110, reinterpret_cast<uintptr_t>(twelve));
             ZEKO_SetHwParam(kUsb, 1, 11, 5);
             ZEKO_SetNetParam(kUsb, 4, 3, reinterpret_cast<uintptr_t>("abc"));
             ZEKO_SetClientParam(kUsb, 7, 26, 420);
             ZEKO_SetDriverParam(kUsb, 96, 0);
             ZEKO_SetDriverParam(kUsb, 97, reinterpret_cast<uintptr_t>("x y"));
         },
         {Usb("ZEKO_SetHwParam"), Usb("ZEKO_SetHwParam"), Usb("ZEKO_SetNetParam"),
          Usb("ZEKO_SetClientParam"), Usb("ZEKO_SetDriverParam"), Usb("ZEKO_SetDriverParam")},
         {Usb("ZEKO_SetHwParam -Enter  hw=1, param=110"), Usb("ZEKO_SetHwParam -Leave  OK"),
          Usb("ZEKO_SetHwParam -Enter  hw=1, param=11, value=5"), Usb("ZEKO_SetHwParam -Leave  OK"),
          Usb("ZEKO_SetNetParam -Enter  net=4, param=3, value=\"abc\""),
          Usb("ZEKO_SetNetParam -Leave  OK"),
          Usb("ZEKO_SetClientParam -Enter  hClient=7, param=26, value=420"),
          Usb("ZEKO_SetClientParam -Leave  OK"),
          Usb("ZEKO_SetDriverParam -Enter  param=96, value=0"),
          Usb("ZEKO_SetDriverParam -Leave  OK"),
          Usb("ZEKO_SetDriverParam -Enter  param=97, value=\"x y\""),
          Usb("ZEKO_SetDriverParam -Leave  OK")}},
        {"Msg2TextNamesItselfOnly",
         [] {
             Script(ZEKO_FN_MSG2TEXT, WireBytes(88).text(4, "frame"));
             CanMessage m{1, 0, 0, {}};
             ZEKO_Msg2Text(kUsb, &m, text);
         },
         {Usb("ZEKO_Msg2Text")}, {Usb("ZEKO_Msg2Text")}},
        {"ParamRecords",
         [] {
             WireBytes tag(16);
             tag.u16(0, 16).u16(2, 0x800).u32(4, ZEKO_OBJECT_CLIENT).u32(8, 7);
             Script(ZEKO_FN_GET_PARAM, tag);
             ZEKO_GetParam(kUsb, tag.data());
             Script(ZEKO_FN_SET_PARAM, WireBytes(18).u16(2, 0xFFE).u32(14, 0x1C00));
             ZEKO_SetParam(kUsb, tag.data());
         },
         {Usb("ZEKO_GetParam"), Usb("ZEKO_SetParam")},
         {Usb("ZEKO_GetParam -Enter  size=16, type=2048"), Usb("ZEKO_GetParam -Leave  OK"),
          Usb("ZEKO_SetParam -Enter  size=16, type=2048"),
          Usb("ZEKO_SetParam -Leave  ERROR, result=ILLCLIENT (1C00h)")}},
        {"LibraryRecords",
         [] {
             WireBytes version(32);
             version.u16(0, 32).u16(2, 200).u32(4, ZEKO_OBJECT_LIBRARY);
             ZEKO_GetParam(kUsb, version.data());
             WireBytes level(16);
             level.u16(0, 16).u16(2, 149).u32(4, ZEKO_OBJECT_LIBRARY).u32(12, 4);
             ZEKO_SetParam(kMissing, level.data());  // no device needed
         },
         {Usb("ZEKO_GetParam"), L("rtq_can: ZEKO_SetParam")},
         {Usb("ZEKO_GetParam -Enter  size=32, type=200"), Usb("ZEKO_GetParam -Leave  OK"),
          L("rtq_can: ZEKO_SetParam -Enter  size=16, type=149"),
          L("rtq_can: ZEKO_SetParam -Leave  ERROR, result=ILLPARAMVAL (8000h)")}},
        {"OpenDevice", [] { ZEKO_OpenDevice(kUsb); }, {Usb("ZEKO_OpenDevice")},
         {Usb("ZEKO_OpenDevice")}},
    };
}

TEST_F(DebugLogTest, EveryOperationWritesItsLinesAtEachLevel)
{
    TempDirectory dir(L"lines");
    const std::wstring file = dir.File(L"Mirvane.log");
    ASSERT_EQ(SetDirectory(dir.Utf8()), 0u);
    for (uint32_t level : {1u, 2u, 3u}) {
        SCOPED_TRACE("level " + std::to_string(level));
        ASSERT_EQ(SetLevel(level), 0u);
        std::vector<std::string> banner = StartBanner(static_cast<int>(level));
        if (level >= 2)
            banner.push_back(L("ZEKO_SetParam -Leave  OK"));
        EXPECT_EQ(NewLines(file), banner);
        for (const LineCase &c : LineCases()) {
            SCOPED_TRACE(c.name);
            c.run();
            EXPECT_EQ(NewLines(file), level == 1 ? c.level1 : c.level2);
        }
        ASSERT_EQ(SetLevel(0), 0u);
        std::vector<std::string> end = kEndBanner;
        end.insert(end.begin(), L(level == 1 ? "ZEKO_SetParam" : "ZEKO_SetParam -Enter  size=16, type=149"));
        EXPECT_EQ(NewLines(file), end);
    }
    // Off: nothing more.
    ZEKO_Status(kUsb, 1);
    EXPECT_EQ(NewLines(file), std::vector<std::string>{});
}

TEST_F(DebugLogTest, DriverTextsReachTheDebuggerOnOneLineToo)
{
    TempDirectory dir(L"debugger");
    Script(ZEKO_FN_VERSION_INFO, WireBytes(264).text(4, kMultiLineVersion));
    Script(ZEKO_FN_GET_NET_PARAM, WireBytes(268).text(8, kMultiLineValue));
    // A process of its own, watched as its debugger.
    DebuggedChildResult child = RunChildDebugged(SiblingProgram(L"core_driver_probe.exe"),
                                                 L"driver-texts \"" + dir.path() + L"\"");
    ASSERT_EQ(child.exitCode, 0u) << child.output;
    EXPECT_EQ(OutputValues(child.output, "version"), std::vector<std::string>{"0"});
    EXPECT_EQ(OutputValues(child.output, "netParam"), std::vector<std::string>{"0"});

    const std::vector<std::string> expected = {
        Usb("Device opened"),
        Usb("ZEKO_VersionInfo -Enter"),
        Usb("ZEKO_VersionInfo -Leave  OK, version=Sim 1.2 Build 7 test bed"),
        Usb("ZEKO_GetNetParam -Enter  net=4, param=3, buffLen=64"),
        Usb("ZEKO_GetNetParam -Leave  OK, value=\"first second\""),
    };
    auto tail = [&expected](const std::vector<std::string> &lines) {
        size_t from = lines.size() > expected.size() ? lines.size() - expected.size() : 0;
        return std::vector<std::string>(lines.begin() + from, lines.end());
    };
    EXPECT_EQ(tail(DebuggerLines(child.debugOutput)), expected);
    EXPECT_EQ(tail(ReadLogLines(dir.File(L"Mirvane.log"))), expected);
}

TEST_F(DebugLogTest, LevelZeroEndsTheLogAndALevelStartsItAgain)
{
    TempDirectory dir(L"restart");
    const std::wstring file = dir.File(L"Mirvane.log");
    ASSERT_EQ(SetDirectory(dir.Utf8()), 0u);
    EXPECT_FALSE(FileExists(file)) << "no file while the log is off";
    ASSERT_EQ(SetLevel(2), 0u);
    ASSERT_EQ(SetLevel(3), 0u);  // between levels: no line but its own
    ASSERT_EQ(SetLevel(0), 0u);
    ASSERT_EQ(SetLevel(2), 0u);
    EXPECT_EQ(ReadLogLines(file),
              Join({StartBanner(2),
                    {L("ZEKO_SetParam -Leave  OK"), L("ZEKO_SetParam -Enter  size=16, type=149"),
                     L("ZEKO_SetParam -Leave  OK"), L("ZEKO_SetParam -Enter  size=16, type=149")},
                    kEndBanner,
                    StartBanner(2),
                    {L("ZEKO_SetParam -Leave  OK")}}));

    // A level above 3 changes nothing.
    EXPECT_EQ(SetLevel(4), 0x8000u);
    EXPECT_EQ(DebugLogLevel, 2);
}

TEST_F(DebugLogTest, MovesWriteContinuedLinesInBothFiles)
{
    TempDirectory first(L"first"), second(L"second");
    const std::wstring firstFile = first.File(L"Mirvane.log"), secondFile = second.File(L"Mirvane.log");
    ASSERT_EQ(SetDirectory(first.Utf8()), 0u);
    ASSERT_EQ(SetLevel(1), 0u);
    ASSERT_EQ(SetDirectory(second.Utf8()), 0u);
    // The same directory in other spellings changes nothing.
    std::string slashed = second.Utf8();
    for (char &c : slashed)
        if (c == '\\')
            c = '/';
    ASSERT_EQ(SetDirectory(second.Utf8() + "\\"), 0u);
    ASSERT_EQ(SetDirectory(slashed + "//"), 0u);
    ZEKO_Status(kUsb, 1);
    ASSERT_EQ(SetDirectory(""), 0u);
    ZEKO_Status(kUsb, 1);  // to the debugger output only

    EXPECT_EQ(ReadLogLines(firstFile),
              Join({StartBanner(1),
                    {L("ZEKO_SetParam"), L("Continued in " + second.Utf8() + "\\Mirvane.log")}}));
    EXPECT_EQ(ReadLogLines(secondFile),
              Join({StartBanner(1, first.Utf8() + "\\Mirvane.log"),
                    {L("ZEKO_SetParam"), L("ZEKO_SetParam"), Usb("ZEKO_Status"), L("ZEKO_SetParam"),
                     L("Logging to file switched off")}}));
    EXPECT_EQ(GetDirectory(), "");
}

TEST_F(DebugLogTest, MoveFromARelativeDirectoryLeavesOutContinuedFrom)
{
    TempDirectory base(L"relative"), target(L"target");
    wchar_t previous[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, previous);
    ASSERT_TRUE(SetCurrentDirectoryW(base.path().c_str()));
    ASSERT_TRUE(CreateDirectoryW(L"sub", nullptr));
    ASSERT_EQ(SetDirectory("sub"), 0u);
    ASSERT_EQ(SetLevel(1), 0u);
    ASSERT_EQ(SetDirectory(target.Utf8()), 0u);
    ASSERT_EQ(SetLevel(0), 0u);
    EXPECT_EQ(ReadLogLines(base.File(L"sub\\Mirvane.log")),
              Join({StartBanner(1),
                    {L("ZEKO_SetParam"), L("Continued in " + target.Utf8() + "\\Mirvane.log")}}));
    EXPECT_EQ(ReadLogLines(target.File(L"Mirvane.log")),
              Join({StartBanner(1), {L("ZEKO_SetParam")}, kEndBanner}));
    DeleteFileW(base.File(L"sub\\Mirvane.log").c_str());
    RemoveDirectoryW(base.File(L"sub").c_str());
    SetCurrentDirectoryW(previous);
}

TEST_F(DebugLogTest, AFileThatCannotBeOpenedKeepsTheDirectoryAndTheLevel)
{
    TempDirectory dir(L"missing");
    const std::string nowhere = dir.Utf8() + "\\does\\not\\exist";
    ASSERT_EQ(SetLevel(2), 0u);
    EXPECT_EQ(SetDirectory(nowhere), 0x8000u);
    EXPECT_EQ(GetDirectory(), nowhere);
    EXPECT_EQ(DebugLogLevel, 2);
    // Moving on from there works as from any directory without a file.
    ASSERT_EQ(SetDirectory(dir.Utf8()), 0u);
    EXPECT_EQ(ReadLogLines(dir.File(L"Mirvane.log")),
              Join({StartBanner(2), {L("ZEKO_SetParam -Leave  OK")}}));
}

TEST_F(DebugLogTest, TheOpenFileDeniesWritingToOthers)
{
    TempDirectory dir(L"share");
    const std::wstring file = dir.File(L"Mirvane.log");
    ASSERT_EQ(SetDirectory(dir.Utf8()), 0u);
    ASSERT_EQ(SetLevel(1), 0u);
    HANDLE writer = CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    HANDLE reader = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(reader, INVALID_HANDLE_VALUE) << "reading stays allowed";
    CloseHandle(reader);

    ASSERT_EQ(SetLevel(0), 0u);
    writer = CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(writer, INVALID_HANDLE_VALUE) << "closed at level 0";
    CloseHandle(writer);
}

TEST_F(DebugLogTest, TheDirectoryTravelsAsUtf8)
{
    TempDirectory dir(L"utf8");
    const std::string umlaut = dir.Utf8() + "\\\xC3\xA4";  // "ä"
    ASSERT_TRUE(CreateDirectoryW((dir.path() + L"\\\u00E4").c_str(), nullptr));
    ASSERT_EQ(SetDirectory(umlaut), 0u);
    EXPECT_EQ(GetDirectory(), umlaut);
    EXPECT_EQ(DebugLogPath, dir.path() + L"\\\u00E4");
    EXPECT_EQ(SetDirectory("\xC3("), 0x8000u) << "not UTF-8";
    EXPECT_EQ(GetDirectory(), umlaut);
    ASSERT_EQ(SetDirectory(""), 0u);
    RemoveDirectoryW((dir.path() + L"\\\u00E4").c_str());
}

}  // namespace
