// What the operations make of the driver's replies: the outputs they write
// (and when), parameter values by kind and buffer length, parameter records
// with their error record, the block operations, and the library's own
// parameters. Replies are scripted; caller buffers start filled with 0xEE
// so that every byte written shows.
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "SimClient.h"
#include "WireBytes.h"
#include "driverclient/DebugLog.h"
#include "driverclient/DriverClient.h"

namespace {

constexpr DeviceType kUsb = ZEKO_USB;
constexpr uint8_t kFill = 0xEE;
const int32_t kInvalidParameter = static_cast<int32_t>(0xC000000D);  // the request fails: 87

void Script(uint32_t function, const WireBytes &reply, uint32_t returned)
{
    sim::ScriptReply(kUsb, function, 0, reply.data(), static_cast<uint32_t>(reply.size()), returned);
}
void Script(uint32_t function, const WireBytes &reply)
{
    Script(function, reply, static_cast<uint32_t>(reply.size()));
}
void ScriptFailure(uint32_t function)
{
    sim::ScriptReply(kUsb, function, kInvalidParameter, nullptr, 0, 0);
}

std::vector<uint8_t> Filled(size_t n) { return std::vector<uint8_t>(n, kFill); }

template <class T>
std::vector<uint8_t> BytesOf(const T &value)
{
    const auto *p = reinterpret_cast<const uint8_t *>(&value);
    return std::vector<uint8_t>(p, p + sizeof(T));
}

class DriverReplies : public SimTest {};

// ---------------------------------------------------------------------------
// ZEKO_Read

// The reply of a read: message 0x7FF, 2 data bytes, net 3, a time stamp.
WireBytes ReadReply(uint32_t status)
{
    WireBytes r(28);
    r.u32(0, status).u32(4, 0x7FF).u8(8, 2).u8(9, 2).u8(10, 0xAA).u8(11, 0xBB).u8(18, 3);
    r.u32(19, 123456).u16(23, 1).u16(25, 789);
    return r;
}

TEST_F(DriverReplies, ReadWritesItsOutputsWheneverTheRequestSucceeded)
{
    for (uint32_t status : {0x0u, 0x20u, 0x10u}) {
        SCOPED_TRACE(status);
        Script(ZEKO_FN_READ, ReadReply(status));
        CanMessage msg;
        CanTimestamp time;
        uint8_t net = kFill;
        std::memset(&msg, kFill, sizeof(msg));
        std::memset(&time, kFill, sizeof(time));
        EXPECT_EQ(ZEKO_Read(kUsb, 1, &msg, &net, &time), status);
        WireBytes expected(16);
        expected.u32(0, 0x7FF).u8(4, 2).u8(5, 2).u8(6, 0xAA).u8(7, 0xBB).u8(14, kFill).u8(15, kFill);
        EXPECT_EQ(BytesOf(msg), expected.bytes()) << "14 bytes written, the padding untouched";
        EXPECT_EQ(net, 3);
        EXPECT_EQ(time.millis, 123456u);
        EXPECT_EQ(time.millis_overflow, 1u);
        EXPECT_EQ(time.micros, 789u);
    }
}

TEST_F(DriverReplies, ReadOfAnEmptyQueueOverwritesWithZeros)
{
    Script(ZEKO_FN_READ, WireBytes(4).u32(0, 0x20), 4);
    CanMessage msg;
    std::memset(&msg, kFill, sizeof(msg));
    uint8_t net = kFill;
    CanTimestamp time{1, 2, 3};
    EXPECT_EQ(ZEKO_Read(kUsb, 1, &msg, &net, &time), 0x20u);
    EXPECT_EQ(msg.ID, 0u);
    EXPECT_EQ(msg.LEN, 0);
    EXPECT_EQ(net, 0);
    EXPECT_EQ(time.millis, 0u);
}

TEST_F(DriverReplies, ReadLeavesItsOutputsWhenTheRequestFails)
{
    ScriptFailure(ZEKO_FN_READ);
    CanMessage msg;
    std::memset(&msg, kFill, sizeof(msg));
    uint8_t net = kFill;
    EXPECT_EQ(ZEKO_Read(kUsb, 1, &msg, &net, nullptr), 0x80000057u);
    EXPECT_EQ(BytesOf(msg), Filled(sizeof(msg)));
    EXPECT_EQ(net, kFill);
}

// ---------------------------------------------------------------------------
// Handles, texts and versions

TEST_F(DriverReplies, HandlesAreWrittenOnSuccessOnly)
{
    uint8_t client = kFill, net = kFill;
    Script(ZEKO_FN_REGISTER_CLIENT, WireBytes(8).u8(4, 9));
    EXPECT_EQ(ZEKO_RegisterClient(kUsb, "c", 0, &client), 0u);
    EXPECT_EQ(client, 9);
    Script(ZEKO_FN_CONNECT_TO_NET, WireBytes(8).u8(4, 5));
    EXPECT_EQ(ZEKO_ConnectToNet(kUsb, 9, "n", &net), 0u);
    EXPECT_EQ(net, 5);

    client = net = kFill;
    Script(ZEKO_FN_REGISTER_CLIENT, WireBytes(8).u32(0, 0x2000).u8(4, 9));
    EXPECT_EQ(ZEKO_RegisterClient(kUsb, "c", 0, &client), 0x2000u);
    EXPECT_EQ(client, kFill);
    Script(ZEKO_FN_CONNECT_TO_NET, WireBytes(8).u32(0, 0x1800).u8(4, 5));
    EXPECT_EQ(ZEKO_ConnectToNet(kUsb, 9, "n", &net), 0x1800u);
    EXPECT_EQ(net, kFill);

    // The handle's output is optional.
    Script(ZEKO_FN_REGISTER_CLIENT, WireBytes(8).u8(4, 9));
    EXPECT_EQ(ZEKO_RegisterClient(kUsb, "c", 0, nullptr), 0u);
}

TEST_F(DriverReplies, MessageTextFillsTheCallersBuffer)
{
    CanMessage msg{0x123, 0, 1, {0x42}};
    std::vector<uint8_t> text = Filled(ZEKO_MSG_TEXT_SIZE);
    Script(ZEKO_FN_MSG2TEXT, WireBytes(88).text(4, "123 1 42"));
    EXPECT_EQ(ZEKO_Msg2Text(kUsb, &msg, reinterpret_cast<char *>(text.data())), 0u);
    EXPECT_STREQ(reinterpret_cast<char *>(text.data()), "123 1 42");

    // A driver text without its end stays inside the 80 bytes.
    std::vector<uint8_t> full = Filled(ZEKO_MSG_TEXT_SIZE + 1);
    Script(ZEKO_FN_MSG2TEXT, WireBytes(88).text(4, std::string(84, 'm')));
    EXPECT_EQ(ZEKO_Msg2Text(kUsb, &msg, reinterpret_cast<char *>(full.data())), 0u);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(full.data())), std::string(79, 'm'));
    EXPECT_EQ(full[80], kFill);

    std::vector<uint8_t> untouched = Filled(ZEKO_MSG_TEXT_SIZE);
    Script(ZEKO_FN_MSG2TEXT, WireBytes(88).u32(0, 0x1C00).text(4, "x"));
    EXPECT_EQ(ZEKO_Msg2Text(kUsb, &msg, reinterpret_cast<char *>(untouched.data())), 0x1C00u);
    EXPECT_EQ(untouched, Filled(ZEKO_MSG_TEXT_SIZE));
}

TEST_F(DriverReplies, VersionTextIsCutToTheLengthLessOne)
{
    const std::string version = "Simulated driver 4.3.1\nBuild 17";
    const struct {
        uint16_t length;
        std::string text;
    } cases[] = {{1024, version}, {8, version.substr(0, 7)}, {1, ""}};
    for (const auto &c : cases) {
        std::vector<uint8_t> buffer = Filled(1030);
        Script(ZEKO_FN_VERSION_INFO, WireBytes(264).text(4, version));
        EXPECT_EQ(ZEKO_VersionInfo(kUsb, reinterpret_cast<char *>(buffer.data()), c.length), 0u);
        EXPECT_EQ(std::string(reinterpret_cast<char *>(buffer.data())), c.text) << c.length;
        EXPECT_EQ(buffer[c.text.size() + 1], kFill) << "nothing behind the terminator";
    }
    std::vector<uint8_t> buffer = Filled(16);
    Script(ZEKO_FN_VERSION_INFO, WireBytes(264).u32(0, 0x200).text(4, version));
    EXPECT_EQ(ZEKO_VersionInfo(kUsb, reinterpret_cast<char *>(buffer.data()), 16), 0x200u);
    EXPECT_EQ(buffer, Filled(16));
}

// ---------------------------------------------------------------------------
// Parameter values by kind

enum class Op { Hw, Net, Client, Driver };

ResultCode Get(Op op, uint16_t param, void *buffer, uint16_t length)
{
    switch (op) {
    case Op::Hw: return ZEKO_GetHwParam(kUsb, 1, param, buffer, length);
    case Op::Net: return ZEKO_GetNetParam(kUsb, 1, param, buffer, length);
    case Op::Client: return ZEKO_GetClientParam(kUsb, 1, param, buffer, length);
    case Op::Driver: return ZEKO_GetDriverParam(kUsb, param, buffer, length);
    }
    return 0;
}

uint32_t Function(Op op)
{
    switch (op) {
    case Op::Hw: return ZEKO_FN_GET_HW_PARAM;
    case Op::Net: return ZEKO_FN_GET_NET_PARAM;
    case Op::Client: return ZEKO_FN_GET_CLIENT_PARAM;
    case Op::Driver: return ZEKO_FN_GET_DRIVER_PARAM;
    }
    return 0;
}

struct ValueCase {
    const char *name;
    Op op;
    uint16_t param;
    uint16_t buffLen;
    std::vector<uint8_t> written;  // the first bytes of the caller's buffer afterwards
};

// Every reply: value 0x44332211 at +4, "abcdefghijklmnop" at +8.
const ValueCase kValueCases[] = {
    {"NumberOf4", Op::Hw, 11, 4, {0x11, 0x22, 0x33, 0x44, kFill}},
    {"NumberOf2IsTheLowHalf", Op::Hw, 11, 2, {0x11, 0x22, kFill}},
    {"NumberOf1IsTheLowByte", Op::Net, 11, 1, {0x11, kFill}},
    {"NumberOf0Writes4", Op::Client, 11, 0, {0x11, 0x22, 0x33, 0x44, kFill}},
    {"NumberOf8Writes4", Op::Driver, 11, 8, {0x11, 0x22, 0x33, 0x44, kFill}},
    {"TextCutToBuffLenLessOne", Op::Net, 3, 8, {'a', 'b', 'c', 'd', 'e', 'f', 'g', 0, kFill}},
    {"TextOfOneByteIsEmpty", Op::Hw, 57, 1, {0, kFill}},
    {"TextOfLength0WritesNothing", Op::Client, 4112, 0, {kFill}},
    {"TextRange4121", Op::Driver, 4121, 3, {'a', 'b', 0, kFill}},
    {"BlockOfBuffLen", Op::Hw, 20, 5, {'a', 'b', 'c', 'd', 'e', kFill}},
    {"BlockOf0WritesNothing", Op::Client, 22, 0, {kFill}},
    {"TwelveBytesOfHardware110", Op::Hw, 110, 12,
     {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', kFill}},
    {"Net110IsANumber", Op::Net, 110, 4, {0x11, 0x22, 0x33, 0x44, kFill}},
};

TEST_F(DriverReplies, GetParameterCopiesByKindAndLength)
{
    for (const ValueCase &c : kValueCases) {
        std::vector<uint8_t> buffer = Filled(300);
        Script(Function(c.op), WireBytes(268).u32(4, 0x44332211).text(8, "abcdefghijklmnop"));
        EXPECT_EQ(Get(c.op, c.param, buffer.data(), c.buffLen), 0u) << c.name;
        EXPECT_EQ(std::vector<uint8_t>(buffer.begin(), buffer.begin() + c.written.size()), c.written)
            << c.name;
    }
}

// Each parameter number by its kind, on both sides, with the numbers around
// every text number and range: a text arrives as a text, a block as bytes,
// anything else as the u32 at +4.
enum class Kind { Number, Text, Block };

struct KindCase {
    uint16_t param;
    Kind kind;
};

const KindCase kKindCases[] = {
    {2, Kind::Number},    {3, Kind::Text},      {4, Kind::Number},    {19, Kind::Number},
    {20, Kind::Block},    {21, Kind::Number},   {22, Kind::Block},    {23, Kind::Number},
    {30, Kind::Number},   {31, Kind::Text},     {32, Kind::Number},   {56, Kind::Number},
    {57, Kind::Text},     {58, Kind::Number},   {96, Kind::Number},   {97, Kind::Text},
    {98, Kind::Number},   {127, Kind::Number},  {128, Kind::Text},    {129, Kind::Number},
    {130, Kind::Text},    {131, Kind::Number},  {137, Kind::Number},  {138, Kind::Text},
    {139, Kind::Text},    {140, Kind::Text},    {141, Kind::Text},    {142, Kind::Number},
    {4111, Kind::Number}, {4112, Kind::Text},   {4116, Kind::Text},   {4121, Kind::Text},
    {4122, Kind::Number}, {0x8000, Kind::Number},
};

TEST_F(DriverReplies, EveryParameterNumberTravelsByItsKind)
{
    const char text[] = "txt";
    const uint64_t pointer = reinterpret_cast<uintptr_t>(text);
    for (const KindCase &c : kKindCases) {
        SCOPED_TRACE(c.param);
        std::vector<uint8_t> buffer = Filled(8);
        Script(ZEKO_FN_GET_CLIENT_PARAM, WireBytes(268).u32(4, 0x44332211).text(8, "abcdefgh"));
        ASSERT_EQ(ZEKO_GetClientParam(kUsb, 1, c.param, buffer.data(), 4), 0u);
        const std::vector<uint8_t> got(buffer.begin(), buffer.begin() + 5);
        const std::vector<uint8_t> want =
            c.kind == Kind::Text    ? std::vector<uint8_t>{'a', 'b', 'c', 0, kFill}
            : c.kind == Kind::Block ? std::vector<uint8_t>{'a', 'b', 'c', 'd', kFill}
                                    : std::vector<uint8_t>{0x11, 0x22, 0x33, 0x44, kFill};
        EXPECT_EQ(got, want) << "get";

        // The set side (whatever the driver answers): blocks travel as numbers.
        ZEKO_SetDriverParam(kUsb, c.param, pointer);
        const SimCapturedRequest sent = sim::LastRequest(kUsb, ZEKO_FN_SET_DRIVER_PARAM);
        WireBytes request(268);
        request.u16(0, c.param);
        if (c.kind == Kind::Text)
            request.text(8, text);
        else
            request.u32(4, static_cast<uint32_t>(pointer));
        EXPECT_EQ(std::vector<uint8_t>(sent.data, sent.data + sent.captured), request.bytes())
            << "set";
    }
}

TEST_F(DriverReplies, GetParameterWritesNothingOnAnError)
{
    for (Op op : {Op::Hw, Op::Net, Op::Client, Op::Driver}) {
        std::vector<uint8_t> buffer = Filled(8);
        Script(Function(op), WireBytes(268).u32(0, 0x1400).u32(4, 7));
        EXPECT_EQ(Get(op, 11, buffer.data(), 4), 0x1400u);
        EXPECT_EQ(buffer, Filled(8));
    }
}

// ---------------------------------------------------------------------------
// Parameter records

WireBytes TagRecord(uint32_t value)
{
    WireBytes r(16);
    r.u16(0, 16).u16(2, 0x800).u32(4, ZEKO_OBJECT_CLIENT).u32(8, 3).u32(12, value);
    return r;
}

TEST_F(DriverReplies, ParamRecordReplyOverwritesTheRecord)
{
    WireBytes record = TagRecord(0);
    Script(ZEKO_FN_GET_PARAM, TagRecord(42));
    EXPECT_EQ(ZEKO_GetParam(kUsb, record.data()), 0u);
    EXPECT_EQ(record.bytes(), TagRecord(42).bytes());

    // At most the record's size is copied, whatever the driver returned.
    WireBytes small(20);
    small.u16(0, 12).u16(2, 7).u32(4, ZEKO_OBJECT_DRIVER).u32(12, 0xEEEEEEEE).u32(16, 0xEEEEEEEE);
    WireBytes reply(268);
    reply.u16(0, 12).u16(2, 7).u32(4, 1).u32(8, 99).u32(12, 0x12345678);
    Script(ZEKO_FN_GET_PARAM, reply);
    EXPECT_EQ(ZEKO_GetParam(kUsb, small.data()), 0u);
    EXPECT_EQ(small.bytes(), WireBytes(20).u16(0, 12).u16(2, 7).u32(4, 1).u32(8, 99)
                                 .u32(12, 0xEEEEEEEE).u32(16, 0xEEEEEEEE).bytes());

    // A reply of 0 bytes leaves the record as it was.
    record = TagRecord(5);
    Script(ZEKO_FN_SET_PARAM, TagRecord(42), 0);
    EXPECT_EQ(ZEKO_SetParam(kUsb, record.data()), 0u);
    EXPECT_EQ(record.bytes(), TagRecord(5).bytes());
}

TEST_F(DriverReplies, ErrorRecordLeavesTheRecordAndConvertsItsStatus)
{
    const struct {
        uint32_t status;
        ResultCode result;
    } cases[] = {{0x1C00, 0x1C00}, {0xC0000022, 0x80000005}};
    for (const auto &c : cases) {
        for (bool get : {true, false}) {
            WireBytes record = TagRecord(5);
            WireBytes error(18);
            error.u16(0, 18).u16(2, 0xFFE).u32(14, c.status);
            Script(get ? ZEKO_FN_GET_PARAM : ZEKO_FN_SET_PARAM, error);
            EXPECT_EQ(get ? ZEKO_GetParam(kUsb, record.data()) : ZEKO_SetParam(kUsb, record.data()),
                      c.result);
            EXPECT_EQ(record.bytes(), TagRecord(5).bytes());
        }
    }
    WireBytes record = TagRecord(5);
    ScriptFailure(ZEKO_FN_GET_PARAM);
    EXPECT_EQ(ZEKO_GetParam(kUsb, record.data()), 0x80000057u);
    EXPECT_EQ(record.bytes(), TagRecord(5).bytes());
}

TEST_F(DriverReplies, GetParamPutsTheTypeBackSetParamDoesNot)
{
    WireBytes reply = TagRecord(42);
    reply.u16(2, 0x801);
    WireBytes record = TagRecord(0);
    Script(ZEKO_FN_GET_PARAM, reply);
    EXPECT_EQ(ZEKO_GetParam(kUsb, record.data()), 0u);
    EXPECT_EQ(record.bytes(), TagRecord(42).bytes()) << "type 0x800 again";

    record = TagRecord(0);
    Script(ZEKO_FN_SET_PARAM, reply);
    EXPECT_EQ(ZEKO_SetParam(kUsb, record.data()), 0u);
    EXPECT_EQ(record.bytes(), reply.bytes());
}

TEST_F(DriverReplies, ParamRecordAbove268IsCutTo268)
{
    WireBytes record(300);
    record.u16(0, 300).u16(2, 201).u32(4, ZEKO_OBJECT_HARDWARE).u32(8, 1).u8(290, 0x5A);
    WireBytes reply(268);
    reply.u16(0, 268).u16(2, 201).u32(4, 2).u32(8, 1).u8(267, 0x77);
    Script(ZEKO_FN_GET_PARAM, reply);
    EXPECT_EQ(ZEKO_GetParam(kUsb, record.data()), 0u);
    EXPECT_EQ(sim::LastRequest(kUsb, ZEKO_FN_GET_PARAM).inLength, 268u);
    EXPECT_EQ(record.data()[0] | record.data()[1] << 8, 268);
    EXPECT_EQ(record.data()[267], 0x77);
    EXPECT_EQ(record.data()[290], 0x5A) << "nothing behind 268 is written";
}

// ---------------------------------------------------------------------------
// The library's own parameters

WireBytes LibraryRecord(uint16_t size, uint16_t type, uint32_t value = 0)
{
    WireBytes r(268);
    r.u16(0, size).u16(2, type).u32(4, ZEKO_OBJECT_LIBRARY).u32(12, value);
    return r;
}

TEST_F(DriverReplies, LibraryVersionRecord)
{
    WireBytes record = LibraryRecord(32, 200, 0xEEEEEEEE);
    record.u32(28, 0xEEEEEEEE).u32(32, 0xEEEEEEEE);
    EXPECT_EQ(ZEKO_GetParam(kUsb, record.data()), 0u);
    EXPECT_EQ(record.bytes(), LibraryRecord(32, 200).u32(12, 4).u32(16, 2).u32(20, 0).u32(24, 75)
                                  .u32(28, 0).u32(32, 0xEEEEEEEE).bytes());

    WireBytes shortRecord = LibraryRecord(16, 200, 0xEEEEEEEE);
    EXPECT_EQ(ZEKO_GetParam(kUsb, shortRecord.data()), 0x8000u);
    EXPECT_EQ(ZEKO_SetParam(kUsb, LibraryRecord(32, 200).data()), 0x8000u);
}

TEST_F(DriverReplies, LibraryLevelRecord)
{
    // No settings in this process's registry: -1, read as 0.
    ASSERT_EQ(DebugLogLevel, -1);
    WireBytes record = LibraryRecord(16, 149, 0xEEEEEEEE);
    EXPECT_EQ(ZEKO_GetParam(kUsb, record.data()), 0u);
    EXPECT_EQ(record.bytes(), LibraryRecord(16, 149, 0).bytes());

    EXPECT_EQ(ZEKO_SetParam(kUsb, LibraryRecord(16, 149, 4).data()), 0x8000u);
    EXPECT_EQ(DebugLogLevel, -1) << "a refused level changes nothing";
    EXPECT_EQ(ZEKO_SetParam(kUsb, LibraryRecord(16, 149, 0).data()), 0u);
    EXPECT_EQ(DebugLogLevel, 0);
    record = LibraryRecord(16, 149, 0xEEEEEEEE);
    EXPECT_EQ(ZEKO_GetParam(kUsb, record.data()), 0u);
    EXPECT_EQ(record.bytes(), LibraryRecord(16, 149, 0).bytes());
}

TEST_F(DriverReplies, OtherLibraryTypesAreRefused)
{
    for (uint16_t type : {0, 148, 151, 201, 0x800}) {
        EXPECT_EQ(ZEKO_GetParam(kUsb, LibraryRecord(268, type).data()), 0x8000u) << type;
        EXPECT_EQ(ZEKO_SetParam(kUsb, LibraryRecord(268, type).data()), 0x8000u) << type;
    }
}

TEST_F(DriverReplies, LibraryRecordsAskNoDriver)
{
    const DeviceType lan = ZEKO_LAN;  // never opened in this process
    WireBytes record = LibraryRecord(32, 200);
    EXPECT_EQ(ZEKO_GetParam(lan, record.data()), 0u);
    EXPECT_EQ(ZEKO_GetParam(0, record.data()), 0u) << "no device needed at all";
    EXPECT_EQ(sim::Stats(lan).createCount, 0u);
    EXPECT_EQ(sim::RequestCount(kUsb, ZEKO_FN_GET_PARAM), 0u);
}

// ---------------------------------------------------------------------------
// Block operations

TEST_F(DriverReplies, ReadExCopiesAtMostTheBlock)
{
    const struct {
        uint32_t reported;
        uint32_t copied;
    } cases[] = {{291, 291}, {100, 100}, {5000, 291}, {0, 0}};
    for (const auto &c : cases) {
        WireBytes reply(299);
        reply.u32(4, c.reported);
        for (int i = 0; i < 291; ++i)
            reply.u8(8 + i, static_cast<uint8_t>(i));
        Script(ZEKO_FN_READ_EX, reply);
        std::vector<uint8_t> block = Filled(400);
        uint32_t bytesRead = 77;
        EXPECT_EQ(ZEKO_ReadEx(kUsb, 1, block.data(), 291, &bytesRead), 0u);
        EXPECT_EQ(bytesRead, c.copied);
        for (uint32_t i = 0; i < 400; ++i)
            ASSERT_EQ(block[i], i < c.copied ? static_cast<uint8_t>(i) : kFill) << i;
    }
}

// A record comes with a warning or the bus state as well as with success;
// an empty queue or a refusal brings none, whatever count the reply gives.
TEST_F(DriverReplies, ReadExCopiesTheRecordsThatTheStatusSaysCame)
{
    const struct {
        const char *what;
        uint32_t status;
        bool copied;
    } cases[] = {
        {"queue overrun", 0x40, true},
        {"controller overrun", 0x2, true},
        {"bus-off", 0x10, true},
        {"overrun and bus passive", 0x40040, true},
        {"empty queue", 0x20, false},
        {"no such client", 0x1C00, false},
        {"wrong mode", 0x80000, false},
        {"overrun beside a refusal", 0x1C40, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        WireBytes reply(299);
        reply.u32(0, c.status).u32(4, 291);
        std::vector<uint8_t> record(291);
        for (int i = 0; i < 291; ++i) {
            record[i] = static_cast<uint8_t>(i);
            reply.u8(8 + i, record[i]);
        }
        Script(ZEKO_FN_READ_EX, reply);
        std::vector<uint8_t> block = Filled(291);
        uint32_t bytesRead = 77;
        EXPECT_EQ(ZEKO_ReadEx(kUsb, 1, block.data(), 291, &bytesRead), c.status);
        EXPECT_EQ(bytesRead, c.copied ? 291u : 0u);
        EXPECT_EQ(block, c.copied ? record : Filled(291));
    }
}

TEST_F(DriverReplies, ReadExCapsAHugeCount)
{
    std::vector<uint8_t> block(10000000, kFill);
    WireBytes reply(16);
    reply.u32(4, 9535488).u8(8, 1).u8(9, 2);
    Script(ZEKO_FN_READ_EX, reply);
    uint32_t bytesRead = 0;
    EXPECT_EQ(ZEKO_ReadEx(kUsb, 1, block.data(), 10000000, &bytesRead), 0u);
    EXPECT_EQ(bytesRead, 9535488u);
    EXPECT_EQ(block[0], 1);
    EXPECT_EQ(block[1], 2);
    EXPECT_EQ(block[9535487], 0) << "the zeroed reply buffer";
    EXPECT_EQ(block[9535488], kFill);
}

TEST_F(DriverReplies, WriteExGivesTheDriversCount)
{
    uint8_t record[ZEKO_DRIVER_RECORD_SIZE] = {};
    uint32_t written = 77;
    Script(ZEKO_FN_WRITE_EX, WireBytes(8).u32(4, 291));
    EXPECT_EQ(ZEKO_WriteEx(kUsb, record, sizeof(record), &written), 0u);
    EXPECT_EQ(written, 291u);

    written = 77;
    Script(ZEKO_FN_WRITE_EX, WireBytes(8).u32(0, 0x80).u32(4, 291));
    EXPECT_EQ(ZEKO_WriteEx(kUsb, record, sizeof(record), &written), 0x80u);
    EXPECT_EQ(written, 0u) << "only cleared";
}

}  // namespace
