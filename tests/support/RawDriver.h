// RawDriver.h - requests of the device protocol sent straight to a driver
// device, without the library's driver client: the tests of the simulated
// driver speak the wire records of ZekoWire.h themselves.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "driverclient/ZekoWire.h"

class RawDriver {
public:
    // Opens "\\.\" + the driver's name and makes the handshake.
    explicit RawDriver(uint32_t deviceType = 5);
    ~RawDriver();
    RawDriver(const RawDriver &) = delete;
    RawDriver &operator=(const RawDriver &) = delete;

    bool open() const { return device_ != INVALID_HANDLE_VALUE; }
    void close();
    uint32_t deviceType() const { return deviceType_; }

    // One request: false when DeviceIoControl fails; `returned` gets the
    // byte count.
    bool Request(uint32_t function, const void *in, uint32_t inLength, void *out,
                 uint32_t outLength, DWORD *returned = nullptr) const;
    // A request whose reply begins with the status word; 0xFFFFFFFF when the
    // request itself fails.
    uint32_t StatusRequest(uint32_t function, const void *in, uint32_t inLength,
                           void *out = nullptr, uint32_t outLength = 4) const;

    uint32_t RegisterHardware(uint8_t hw, uint16_t driverNo, uint32_t port, uint16_t irq) const;
    uint32_t RegisterNet(uint8_t net, const char *name, uint8_t hw, uint16_t btr0btr1) const;
    uint32_t RemoveNet(uint8_t net) const;
    uint32_t RegisterClient(const char *name, uint8_t *client) const;
    uint32_t ConnectToNet(uint8_t client, const char *netName, uint8_t *net) const;
    uint32_t RemoveClient(uint8_t client) const;
    uint32_t SendHandleRequest(uint32_t function, uint8_t handle) const;

    // Registers a client and connects it to an existing net; the client's
    // handle, 0 on failure.
    uint8_t Join(const char *clientName, const char *netName) const;

    uint32_t RegisterMsg(uint8_t client, uint8_t net, const ZekoWireMessage *from,
                         const ZekoWireMessage *to) const;
    uint32_t RegisterRange(uint8_t client, uint8_t net, uint32_t from, uint32_t to,
                           uint8_t mode) const;
    uint32_t RemoveAllMsgs(uint8_t client, uint8_t net) const;
    uint32_t SetClientFilter(uint8_t client, uint8_t net, uint32_t extended, uint32_t code,
                             uint32_t mask) const;

    uint32_t Write(uint8_t client, uint8_t net, const ZekoWireMessage &msg) const;
    uint32_t Read(uint8_t client, ZekoReadReply *reply) const;
    uint32_t WriteEx(const void *block, uint32_t count, uint32_t *bytesWritten) const;
    uint32_t ReadEx(uint8_t client, std::vector<uint8_t> *records, uint32_t count = 291) const;

    // Numeric parameters; a text or block lands in `data` when given.
    uint32_t GetParam(uint32_t function, uint8_t handle, uint16_t param, uint32_t *value,
                      std::string *text = nullptr) const;
    uint32_t SetParam(uint32_t function, uint8_t handle, uint16_t param, uint32_t value) const;
    uint32_t GetDriverParam(uint16_t param, uint32_t *value, std::string *text = nullptr) const;
    uint32_t SetDriverParam(uint16_t param, uint32_t value) const;
    std::vector<uint8_t> GetBlock(uint32_t function, uint8_t handle, uint16_t param,
                                  uint32_t *status) const;

    // GetParam and SetParam: the result is the status of an error record,
    // else 0 with `record` replaced by the reply's first `size` bytes.
    uint32_t RecordParam(bool set, void *record, uint16_t size) const;
    uint32_t ClientTag(uint8_t client, uint32_t *tag) const;
    uint32_t SetClientTag(uint8_t client, uint32_t tag) const;
    uint32_t ValueRecord(bool set, uint16_t type, uint32_t kind, uint32_t index, uint32_t size,
                         ZekoValueRecord *record) const;

    std::string VersionText(uint32_t *status) const;
    std::string MessageText(const ZekoWireMessage &msg, uint32_t *status) const;

private:
    uint32_t deviceType_;
    HANDLE device_ = INVALID_HANDLE_VALUE;
};

// A message field built in one line.
ZekoWireMessage Message(uint32_t id, uint8_t msgType, std::initializer_list<uint8_t> data,
                        uint8_t len = 0xFF);

// The time stamp of a classic reply in microseconds.
uint64_t Micros(const ZekoWireTimestamp &time);
// Microseconds of the clock that the driver's time stamps use.
uint64_t NowMicros();
