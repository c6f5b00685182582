// CanChannel.h - one channel (one CAN controller of one device) that this
// process has initialised, or a short-lived copy built to probe a channel.
//
// A channel is one driver client connected to one net on one hardware of
// its device type's driver. Operations that talk to the driver leave their
// result in the last status (and in `status` when given) and return whether
// it is 0; queries return their value and report the same way.
//
// The operations live in a file per concept: attachment (CanChannel.cpp),
// the hardware and net search (CanChannelSearch), probing (ChannelProbe),
// queries (CanChannelQueries), settings (CanChannelSettings), filters
// (CanChannelFilters) and frames (CanChannelFrames).
#pragma once

#include <cstdint>
#include <string>

#include "channel/FdBitTiming.h"
#include "base/Types.h"
#include "base/UniqueHandle.h"
#include "driverclient/ZekoWire.h"
#include "logtrace/TraceWriter.h"

class CanChannel {
public:
    // The classic form; also the form of every probing copy.
    CanChannel(DeviceType deviceType, uint8_t index, uint16_t btr0btr1, uint8_t hardwareType,
               uint32_t ioPort, uint16_t interrupt);
    // The CAN FD form.
    CanChannel(DeviceType deviceType, uint8_t index, const FdBitTiming &timing);
    ~CanChannel();
    CanChannel(const CanChannel &) = delete;
    CanChannel &operator=(const CanChannel &) = delete;

    void SetDefaults();

    // Attachment. The three flags are the channel's presets.
    bool Open(ResultCode *status, bool listenOnly, bool receive, bool bitrateAdapting);
    // Never fails; a net that other clients still use stays in the driver.
    void Close();
    bool RegisterClient();
    bool Reset(ResultCode *status);
    // True when the status word has bus-error bits: the bus's state, which
    // is the caller's answer, not a failure of the call.
    bool GetStatus(ResultCode *status);
    // The net joined by the search, else the channel's own net name.
    std::wstring NetName() const;

    // The hardware and net search.
    bool FindHardware(bool bitrateAdapting);
    bool FindNonPnpHardware();
    bool IsValidHwType() const;
    bool FindRegisteredHardware();
    bool RegisterNonPnpHardware();
    // sameRate: 0 when an own net runs another bit rate.
    bool FindNet(bool strict, uint8_t *sameRate);
    bool FindDongleNet();
    bool FindOrRegisterNet(bool bitrateAdapting);
    bool IsOwnNetName(const std::wstring &name) const;

    // Probing a channel that this process has not initialised: a tentative
    // attachment without connecting, closed again before returning.
    bool ConnectHardwareNet(uint8_t *found);
    bool ProbeOpen(ResultCode *status, uint8_t *hardware);
    bool ProbeOpenFD(ResultCode *status, uint8_t *hardware);

    // Queries; on a channel that is not connected they make no request and
    // answer 0x4000000 with their failure value.
    uint8_t GetNetHardware(ResultCode *status = nullptr);
    uint16_t GetBitrate(ResultCode *status = nullptr);
    std::wstring GetFdBitrateText(ResultCode *status = nullptr);
    uint32_t GetBusSpeed(bool nominal, ResultCode *status = nullptr);
    uint32_t GetListenOnly(ResultCode *status = nullptr);
    uint32_t GetAllowErrorFrames(ResultCode *status = nullptr);
    uint32_t GetAllowStatusFrames(ResultCode *status = nullptr);
    uint32_t GetAllowRtrFrames(ResultCode *status = nullptr);
    uint32_t GetInterframeDelay(ResultCode *status = nullptr);
    // Code in the high 32 bits, mask in the low 32 bits.
    uint64_t GetAcceptanceFilter(bool extended, ResultCode *status = nullptr);
    uint32_t GetDigitalIoConfiguration(ResultCode *status = nullptr);
    uint32_t GetDigitalIoValue(ResultCode *status = nullptr);
    uint32_t GetAnalogIoValue(ResultCode *status = nullptr);
    uint64_t GetReceiveEvent(ResultCode *status = nullptr);
    // 1 fully open, 0 closed, 2 identifier ranges.
    uint8_t GetFilterState();
    uint32_t GetEchoFrames(ResultCode *status = nullptr);
    // A device of the one part number whose firmware before 4 has no echo
    // frames. Asks the driver whether connected or not.
    bool IsOldFirmwareDevice(ResultCode *status = nullptr);

    // Settings: the driver first, the channel's copy only when it accepted.
    bool SetDeviceId(uint32_t value, ResultCode *status = nullptr);
    bool SetFiveVoltsPower(bool on, ResultCode *status = nullptr);
    bool SetReceiveEvent(uint64_t event, ResultCode *status = nullptr);
    // Connected: the hardware's mode; while opening: the net's.
    bool SetListenOnly(bool on, ResultCode *status = nullptr);
    bool SetAllowStatusFrames(bool on, ResultCode *status = nullptr);
    bool SetAllowRtrFrames(bool on, ResultCode *status = nullptr);
    bool SetAllowErrorFrames(bool on, ResultCode *status = nullptr);
    bool SetInterframeDelay(uint32_t value, ResultCode *status = nullptr);
    // value: acceptance code in the high 32 bits, mask in the low 32 bits.
    bool SetAcceptanceFilter(uint64_t value, bool extended, ResultCode *status = nullptr);
    bool SetDigitalIoConfiguration(uint32_t value, ResultCode *status = nullptr);
    bool SetDigitalIoValue(uint32_t value, ResultCode *status = nullptr);
    bool SetDigitalIoBits(uint32_t value, ResultCode *status = nullptr);
    bool ClearDigitalIoBits(uint32_t value, ResultCode *status = nullptr);
    bool SetEchoFrames(bool on, ResultCode *status = nullptr);

    // Frames and filters.
    bool Read(CanMessage &message, CanTimestamp &timestamp, ResultCode *status);
    bool ReadFD(DriverRecord &record, ResultCode *status);
    bool Write(CanMessage &message, ResultCode *status);
    bool WriteFD(DriverRecord &record, ResultCode *status);
    bool FilterMessages(uint32_t fromId, uint32_t toId, uint8_t mode, ResultCode *status);
    bool OpenFilter(ResultCode *status);
    // Returns the new filter-closed flag.
    bool CloseFilter(ResultCode *status);
    // A filter that admits every identifier is closed, so that what is set
    // next decides alone. True when there was nothing to close or the close
    // succeeded; `status` gets the close's result when it ran.
    bool CloseFullyOpenFilter(ResultCode *status);

    DeviceType deviceType() const { return deviceType_; }
    uint8_t index() const { return index_; }
    uint8_t clientHandle() const { return clientHandle_; }
    uint8_t netHandle() const { return netHandle_; }
    uint8_t hardwareHandle() const { return hardwareHandle_; }
    const std::wstring &netName() const { return netName_; }
    bool connected() const { return connected_ != 0; }
    bool canFdMode() const { return canFdMode_ != 0; }
    uint16_t btr0btr1() const { return btr0btr1_; }
    const FdBitTiming &fdTiming() const { return fdTiming_; }
    TraceWriter &trace() { return trace_; }

    ResultCode lastStatus() const { return lastStatus_; }
    void SetLastStatus(ResultCode result) { lastStatus_ = result; }

    // The switches that the parameter calls keep in the channel itself.
    uint64_t receiveEvent() const { return receiveEvent_; }
    void SetReceiveEventHandle(uint64_t event) { receiveEvent_ = event; }
    bool busOffAutoReset() const { return busOffAutoReset_ != 0; }
    void SetBusOffAutoReset(bool on) { busOffAutoReset_ = on ? 1 : 0; }
    bool receiveEnabled() const { return receiveEnabled_ != 0; }
    void SetReceiveEnabled(bool on) { receiveEnabled_ = on ? 1 : 0; }
    bool useHardwareStatus() const { return useHardwareStatus_ != 0; }
    void SetUseHardwareStatus(bool on) { useHardwareStatus_ = on ? 1 : 0; }
    void SetWaitOnClose(bool on) { waitOnClose_ = on ? 1 : 0; }
    bool echoFramesAllowed() const { return echoFramesAllowed_ != 0; }
    bool allowStatusRecords() const { return allowStatusRecords_ != 0; }
    bool allowErrorFrames() const { return allowErrorFrames_ != 0; }
    bool allowRemoteFrames() const { return allowRemoteFrames_ != 0; }

private:
    // The largest 11-bit and 29-bit identifiers: a filter from 0 to them is
    // fully open.
    static constexpr uint32_t kAllIdentifiers11 = 0x7FF;
    static constexpr uint32_t kAllIdentifiers29 = 0x1FFFFFFF;

    bool Store(ResultCode result, ResultCode *status);
    // An operation on a channel that is not connected: 0x4000000, no request.
    bool RefuseUnconnected(ResultCode *status);
    // The automatic reset of a bus-off controller after a frame request, when
    // it is switched on.
    void ResetIfBusOff(ResultCode result);
    void InitTraceWriter(uint8_t canFd);
    void Connect();
    bool WriteDigitalIoRecord(uint16_t type, uint32_t value, ResultCode *status);
    uint32_t ReadDigitalIoRecord(uint16_t type, ResultCode *status);
    // Reads of one numeric parameter, 4 bytes unless told.
    ResultCode ReadHwParam(uint16_t param, uint32_t &value, uint16_t length = 4);
    ResultCode ReadNetParam(uint16_t param, uint32_t &value, uint16_t length = 4);
    ResultCode ReadClientParam(uint16_t param, uint32_t &value, uint16_t length = 4);
    // A client parameter read as the flag 1 when above 0 (signed), else 0.
    uint32_t ReadClientFlag(uint16_t param, ResultCode *status);
    // A frame-kind switch: the driver's flag and the channel's own copy.
    uint32_t ReadFrameKindSwitch(uint16_t param, uint8_t allowed, ResultCode *status);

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
