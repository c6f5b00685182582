// CanChannel.h - one channel (one CAN controller of one device) that this
// process has initialised, or a short-lived copy built to probe a channel.
// Operations that talk to the driver leave their result in the last status
// (and in `status` when given) and return whether it is 0.
#pragma once

#include <cstdint>
#include <string>

#include "api/FdBitTiming.h"
#include "api/Types.h"
#include "driverclient/UniqueHandle.h"
#include "driverclient/ZekoWire.h"
#include "logtrace/TraceWriter.h"

class CanChannel {
public:
    // The classic form.
    CanChannel(DeviceType deviceType, uint8_t index, uint16_t btr0btr1, uint8_t hardwareType,
               uint32_t ioPort, uint16_t interrupt);
    // The CAN FD form.
    CanChannel(DeviceType deviceType, uint8_t index, const FdBitTiming &timing);
    ~CanChannel();
    CanChannel(const CanChannel &) = delete;
    CanChannel &operator=(const CanChannel &) = delete;

    void SetDefaults();
    void Close();
    bool Reset(ResultCode *status);
    bool GetStatus(ResultCode *status);

    // Frames and filters.
    bool Read(CanMessage &message, CanTimestamp &timestamp, ResultCode *status);
    bool ReadFD(ZekoDriverRecord &record, ResultCode *status);
    bool Write(CanMessage &message, ResultCode *status);
    bool WriteFD(ZekoDriverRecord &record, ResultCode *status);
    bool FilterMessages(uint32_t fromId, uint32_t toId, uint8_t mode, ResultCode *status);
    bool OpenFilter(ResultCode *status);
    // Returns the new filter-closed flag.
    bool CloseFilter(ResultCode *status);
    // 1 fully open, 0 closed, 2 identifier ranges.
    uint8_t GetFilterState();

    DeviceType deviceType() const { return deviceType_; }
    uint8_t index() const { return index_; }
    ResultCode lastStatus() const { return lastStatus_; }
    bool connected() const { return connected_ != 0; }
    TraceWriter &trace() { return trace_; }

private:
    bool Store(ResultCode result, ResultCode *status);
    void InitTraceWriter(uint8_t canFd);

    DeviceType deviceType_ = 0;
    uint8_t clientHandle_ = 0;
    uint8_t netHandle_ = 0;
    uint8_t hardwareHandle_ = 0;
    uint8_t index_ = 0;
    uint8_t hardwareType_ = 0;
    uint32_t ioPort_ = 0;
    uint16_t interrupt_ = 0;
    std::wstring netName_;
    UniqueHandle globalMarker_;
    UniqueHandle sessionMarker_;
    ResultCode lastStatus_ = ZEKO_ERROR_NOT_INITIALIZED;
    uint64_t receiveEvent_ = 0;
    TraceWriter trace_;
    uint8_t canFdMode_ = 0;
    uint8_t useHardwareStatus_ = 0;
    uint8_t echoFramesAllowed_ = 0;
    uint8_t isaDriver4OrLater_ = 0;
    uint8_t dongleDriver4OrLater_ = 0;
    uint8_t connected_ = 0;
    uint8_t filterFullyOpen_ = 0;
    uint8_t filterClosed_ = 0;
    uint8_t waitOnClose_ = 0;
    uint16_t btr0btr1_ = 0;
    FdBitTiming fdTiming_;
    uint8_t allowStatusRecords_ = 1;
    uint8_t allowErrorFrames_ = 0;
    uint8_t allowRemoteFrames_ = 1;
    uint8_t busOffAutoReset_ = 0;
    uint8_t receiveEnabled_ = 1;
};
