#include "RawDriver.h"

#include <algorithm>
#include <cstring>

namespace {

const char *const kDriverNames[] = {"", ZEKO_DRIVER_NAME_LIST(ZEKO_NARROW)};

void CopyName(char *field, const char *name)
{
    std::memset(field, 0, ZEKO_NAME_FIELD_SIZE);
    std::strncpy(field, name, ZEKO_NAME_FIELD_SIZE - 1);
}

}  // namespace

RawDriver::RawDriver(uint32_t deviceType) : deviceType_(deviceType)
{
    if (deviceType == 0 || deviceType > 9)
        return;
    std::string path = std::string("\\\\.\\") + kDriverNames[deviceType];
    device_ = CreateFileA(path.c_str(), 0, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (!open())
        return;
    ZekoDriverParamQuery handshake{ZEKO_HANDSHAKE_WORD, ZEKO_DRIVER_PARAM_HANDSHAKE, 0};
    ParamReply reply{};
    DWORD returned = 0;
    if (!Request(ZEKO_FN_GET_DRIVER_PARAM, &handshake, sizeof(handshake), &reply, sizeof(reply),
                 &returned) ||
        returned == 0 || reply.status != 0)
        close();
}

RawDriver::~RawDriver() { close(); }

void RawDriver::close()
{
    if (open())
        CloseHandle(device_);
    device_ = INVALID_HANDLE_VALUE;
}

bool RawDriver::Request(uint32_t function, const void *in, uint32_t inLength, void *out,
                        uint32_t outLength, DWORD *returned) const
{
    DWORD count = 0;
    BOOL ok = DeviceIoControl(device_, DriverIoctl(function), const_cast<void *>(in), inLength, out,
                              outLength, &count, nullptr);
    if (returned)
        *returned = count;
    return ok != FALSE;
}

uint32_t RawDriver::StatusRequest(uint32_t function, const void *in, uint32_t inLength, void *out,
                                  uint32_t outLength) const
{
    uint8_t local[8] = {};
    void *reply = out ? out : local;
    if (!out)
        outLength = 4;
    std::memset(reply, 0, outLength);
    if (!Request(function, in, inLength, reply, outLength))
        return 0xFFFFFFFFu;
    uint32_t status;
    std::memcpy(&status, reply, 4);
    return status;
}

uint32_t RawDriver::RegisterHardware(uint8_t hw, uint16_t driverNo, uint32_t port,
                                     uint16_t irq) const
{
    ZekoRegisterHardwareRequest request{};
    request.hw = hw;
    request.driverNo = driverNo;
    request.portBase = port;
    request.intNo = irq;
    return StatusRequest(ZEKO_FN_REGISTER_HARDWARE, &request, sizeof(request));
}

uint32_t RawDriver::RegisterNet(uint8_t net, const char *name, uint8_t hw, uint16_t btr0btr1) const
{
    ZekoRegisterNetRequest request{};
    request.net = net;
    CopyName(request.name, name);
    request.hw = hw;
    request.btr0btr1 = btr0btr1;
    return StatusRequest(ZEKO_FN_REGISTER_NET, &request, sizeof(request));
}

uint32_t RawDriver::RemoveNet(uint8_t net) const
{
    return SendHandleRequest(ZEKO_FN_REMOVE_NET, net);
}

uint32_t RawDriver::RegisterClient(const char *name, uint8_t *client) const
{
    ZekoRegisterClientRequest request{};
    CopyName(request.name, name);
    ZekoRegisterClientReply reply{};
    uint32_t status = StatusRequest(ZEKO_FN_REGISTER_CLIENT, &request, sizeof(request), &reply,
                                    sizeof(reply));
    if (client)
        *client = reply.client;
    return status;
}

uint32_t RawDriver::ConnectToNet(uint8_t client, const char *netName, uint8_t *net) const
{
    ZekoConnectToNetRequest request{};
    request.client = client;
    CopyName(request.netName, netName);
    ZekoConnectToNetReply reply{};
    uint32_t status = StatusRequest(ZEKO_FN_CONNECT_TO_NET, &request, sizeof(request), &reply,
                                    sizeof(reply));
    if (net)
        *net = reply.net;
    return status;
}

uint32_t RawDriver::RemoveClient(uint8_t client) const
{
    return SendHandleRequest(ZEKO_FN_REMOVE_CLIENT, client);
}

uint32_t RawDriver::SendHandleRequest(uint32_t function, uint8_t handle) const
{
    HandleRequest request{handle};
    return StatusRequest(function, &request, sizeof(request));
}

uint8_t RawDriver::Join(const char *clientName, const char *netName) const
{
    uint8_t client = 0, net = 0;
    if (RegisterClient(clientName, &client) != 0)
        return 0;
    if (ConnectToNet(client, netName, &net) != 0) {
        RemoveClient(client);
        return 0;
    }
    return client;
}

uint32_t RawDriver::RegisterMsg(uint8_t client, uint8_t net, const ZekoWireMessage *from,
                                const ZekoWireMessage *to) const
{
    ZekoRegisterMsgRequest request{};
    request.client = client;
    request.net = net;
    if (from)
        request.msgFrom = *from;
    if (to)
        request.msgTo = *to;
    request.fromMissing = from ? 0 : 1;
    request.toMissing = to ? 0 : 1;
    return StatusRequest(ZEKO_FN_REGISTER_MSG, &request, sizeof(request));
}

uint32_t RawDriver::RegisterRange(uint8_t client, uint8_t net, uint32_t from, uint32_t to,
                                  uint8_t mode) const
{
    ZekoWireMessage lower = Message(from, mode, {}, 0), upper = Message(to, mode, {}, 0);
    return RegisterMsg(client, net, &lower, &upper);
}

uint32_t RawDriver::RemoveAllMsgs(uint8_t client, uint8_t net) const
{
    ZekoRemoveAllMsgsRequest request{client, net};
    return StatusRequest(ZEKO_FN_REMOVE_ALL_MSGS, &request, sizeof(request));
}

uint32_t RawDriver::SetClientFilter(uint8_t client, uint8_t net, uint32_t extended, uint32_t code,
                                    uint32_t mask) const
{
    ZekoSetClientFilterRequest request{};
    request.client = client;
    request.net = net;
    request.extended = extended;
    request.accCode = code;
    request.accMask = mask;
    return StatusRequest(ZEKO_FN_SET_CLIENT_FILTER, &request, sizeof(request));
}

uint32_t RawDriver::Write(uint8_t client, uint8_t net, const ZekoWireMessage &msg) const
{
    ZekoWriteRequest request{};
    request.client = client;
    request.net = net;
    request.msg = msg;
    return StatusRequest(ZEKO_FN_WRITE, &request, sizeof(request));
}

uint32_t RawDriver::Read(uint8_t client, ZekoReadReply *reply) const
{
    HandleRequest request{client};
    return StatusRequest(ZEKO_FN_READ, &request, sizeof(request), reply, sizeof(*reply));
}

uint32_t RawDriver::WriteEx(const void *block, uint32_t count, uint32_t *bytesWritten) const
{
    std::vector<uint8_t> request(4 + count);
    std::memcpy(request.data(), &count, 4);
    std::memcpy(request.data() + 4, block, count);
    ZekoWriteExReply reply{};
    uint32_t status = StatusRequest(ZEKO_FN_WRITE_EX, request.data(),
                                    static_cast<uint32_t>(request.size()), &reply, sizeof(reply));
    if (bytesWritten)
        *bytesWritten = reply.bytesWritten;
    return status;
}

uint32_t RawDriver::ReadEx(uint8_t client, std::vector<uint8_t> *records, uint32_t count) const
{
    ZekoReadExRequest request{};
    request.client = client;
    request.count = count;
    std::vector<uint8_t> reply(8 + count);
    uint32_t status = StatusRequest(ZEKO_FN_READ_EX, &request, sizeof(request), reply.data(),
                                    static_cast<uint32_t>(reply.size()));
    uint32_t bytesRead;
    std::memcpy(&bytesRead, reply.data() + 4, 4);
    bytesRead = std::min(bytesRead, count);
    records->assign(reply.begin() + 8, reply.begin() + 8 + bytesRead);
    return status;
}

uint32_t RawDriver::GetParam(uint32_t function, uint8_t handle, uint16_t param, uint32_t *value,
                             std::string *text) const
{
    ParamQuery request{handle, 0, param};
    ParamReply reply{};
    uint32_t status = StatusRequest(function, &request, sizeof(request), &reply, sizeof(reply));
    if (value)
        *value = reply.value;
    if (text)
        text->assign(reinterpret_cast<const char *>(reply.data),
                     strnlen(reinterpret_cast<const char *>(reply.data), sizeof(reply.data)));
    return status;
}

std::vector<uint8_t> RawDriver::GetBlock(uint32_t function, uint8_t handle, uint16_t param,
                                         uint32_t *status) const
{
    ParamQuery request{handle, 0, param};
    ParamReply reply{};
    *status = StatusRequest(function, &request, sizeof(request), &reply, sizeof(reply));
    return std::vector<uint8_t>(reply.data, reply.data + sizeof(reply.data));
}

uint32_t RawDriver::SetParam(uint32_t function, uint8_t handle, uint16_t param,
                             uint32_t value) const
{
    ParamSetRequest request{};
    request.handle = handle;
    request.param = param;
    request.value = value;
    return StatusRequest(function, &request, sizeof(request));
}

uint32_t RawDriver::GetDriverParam(uint16_t param, uint32_t *value, std::string *text) const
{
    ZekoDriverParamQuery request{0, param, 0};
    ParamReply reply{};
    uint32_t status = StatusRequest(ZEKO_FN_GET_DRIVER_PARAM, &request, sizeof(request), &reply,
                                    sizeof(reply));
    if (value)
        *value = reply.value;
    if (text)
        text->assign(reinterpret_cast<const char *>(reply.data),
                     strnlen(reinterpret_cast<const char *>(reply.data), sizeof(reply.data)));
    return status;
}

uint32_t RawDriver::SetDriverParam(uint16_t param, uint32_t value) const
{
    ZekoDriverParamSetRequest request{};
    request.param = param;
    request.value = value;
    return StatusRequest(ZEKO_FN_SET_DRIVER_PARAM, &request, sizeof(request));
}

uint32_t RawDriver::RecordParam(bool set, void *record, uint16_t size) const
{
    uint8_t reply[ZEKO_PARAM_RECORD_MAX] = {};
    DWORD returned = 0;
    if (!Request(set ? ZEKO_FN_SET_PARAM : ZEKO_FN_GET_PARAM, record, size, reply, sizeof(reply),
                 &returned))
        return 0xFFFFFFFFu;
    const auto *error = reinterpret_cast<const ZekoParamErrorRecord *>(reply);
    if (error->type == ZEKO_PARAM_ERROR_TYPE)
        return error->status;
    std::memcpy(record, reply, std::min<uint32_t>(returned, size));
    return 0;
}

uint32_t RawDriver::ClientTag(uint8_t client, uint32_t *tag) const
{
    ZekoClientTagRecord record{16, ZEKO_PARAM_CLIENT_TAG, ZEKO_OBJECT_CLIENT, client, 0};
    uint32_t status = RecordParam(false, &record, sizeof(record));
    *tag = record.channelIndex;
    return status;
}

uint32_t RawDriver::SetClientTag(uint8_t client, uint32_t tag) const
{
    ZekoClientTagRecord record{16, ZEKO_PARAM_CLIENT_TAG, ZEKO_OBJECT_CLIENT, client, tag};
    return RecordParam(true, &record, sizeof(record));
}

uint32_t RawDriver::ValueRecord(bool set, uint16_t type, uint32_t kind, uint32_t index,
                                uint32_t size, ZekoValueRecord *record) const
{
    record->size = static_cast<uint16_t>(size);
    record->type = type;
    record->kind = kind;
    record->index = index;
    return RecordParam(set, record, static_cast<uint16_t>(size));
}

std::string RawDriver::VersionText(uint32_t *status) const
{
    ZekoVersionInfoRequest request{0};
    ZekoVersionInfoReply reply{};
    *status = StatusRequest(ZEKO_FN_VERSION_INFO, &request, sizeof(request), &reply, sizeof(reply));
    return std::string(reply.text, strnlen(reply.text, sizeof(reply.text)));
}

std::string RawDriver::MessageText(const ZekoWireMessage &msg, uint32_t *status) const
{
    ZekoMsg2TextRequest request{msg};
    ZekoMsg2TextReply reply{};
    *status = StatusRequest(ZEKO_FN_MSG2TEXT, &request, sizeof(request), &reply, sizeof(reply));
    return std::string(reply.text, strnlen(reply.text, sizeof(reply.text)));
}

ZekoWireMessage Message(uint32_t id, uint8_t msgType, std::initializer_list<uint8_t> data,
                        uint8_t len)
{
    ZekoWireMessage msg{};
    msg.id = id;
    msg.msgType = msgType;
    msg.len = len == 0xFF ? static_cast<uint8_t>(data.size()) : len;
    std::copy(data.begin(), data.begin() + std::min<size_t>(data.size(), 8), msg.data);
    return msg;
}

uint64_t Micros(const ZekoWireTimestamp &time)
{
    return (time.millis + (static_cast<uint64_t>(time.millisOverflow) << 32)) * 1000 + time.micros;
}

uint64_t NowMicros()
{
    LARGE_INTEGER counter, frequency;
    QueryPerformanceCounter(&counter);
    QueryPerformanceFrequency(&frequency);
    return counter.QuadPart / frequency.QuadPart * 1000000 +
           counter.QuadPart % frequency.QuadPart * 1000000 / frequency.QuadPart;
}
