#include "api/CanChannel.h"

#include <windows.h>

#include "api/ChannelHandle.h"
#include "driverclient/DriverClient.h"

namespace {

// Driver parameter 122 (the driver's major version) of a device type is 4
// or more; a failed read counts as -1.
uint8_t DriverMajorAtLeast4(DeviceType deviceType)
{
    int32_t major = -1;
    if (ZEKO_GetDriverParam(deviceType, 122, &major, sizeof(major)) != ZEKO_ERROR_OK)
        major = -1;
    return major >= 4 ? 1 : 0;
}

}  // namespace

CanChannel::CanChannel(DeviceType deviceType, uint8_t index, uint16_t btr0btr1,
                       uint8_t hardwareType, uint32_t ioPort, uint16_t interrupt)
    : trace_(std::wstring())
{
    SetDefaults();
    deviceType_ = deviceType;
    index_ = index;
    btr0btr1_ = btr0btr1;
    hardwareType_ = hardwareType;
    ioPort_ = ioPort;
    interrupt_ = interrupt;
    canFdMode_ = 0;
    isaDriver4OrLater_ = DriverMajorAtLeast4(ZEKO_ISA);
    dongleDriver4OrLater_ = DriverMajorAtLeast4(ZEKO_DNG);
    InitTraceWriter(0);
}

CanChannel::CanChannel(DeviceType deviceType, uint8_t index, const FdBitTiming &timing)
    : trace_(std::wstring())
{
    SetDefaults();
    deviceType_ = deviceType;
    index_ = index;
    fdTiming_ = timing;
    canFdMode_ = 1;
    InitTraceWriter(1);
}

CanChannel::~CanChannel()
{
    try {
        Close();
    } catch (...) {
    }
}

void CanChannel::InitTraceWriter(uint8_t canFd)
{
    if (trace_.IsTracing())
        return;
    trace_.canFd = canFd;
    trace_.SetChannelHandle(TraceHandle(deviceType_, index_));
}

void CanChannel::SetDefaults()
{
    deviceType_ = 0;
    clientHandle_ = netHandle_ = hardwareHandle_ = 0;
    index_ = 0;
    hardwareType_ = 0;
    ioPort_ = 0;
    interrupt_ = 0;
    netName_.clear();
    globalMarker_.reset();
    sessionMarker_.reset();
    lastStatus_ = ZEKO_ERROR_NOT_INITIALIZED;
    receiveEvent_ = 0;
    canFdMode_ = 0;
    useHardwareStatus_ = 0;
    echoFramesAllowed_ = 0;
    isaDriver4OrLater_ = dongleDriver4OrLater_ = 0;
    connected_ = 0;
    filterFullyOpen_ = 0;
    waitOnClose_ = 0;
    btr0btr1_ = 0;
    fdTiming_ = FdBitTiming{};
    fdTiming_.f_clock = 8000000;
    fdTiming_.data_brp = fdTiming_.data_tseg1 = fdTiming_.data_tseg2 = fdTiming_.data_sjw = 1;
    fdTiming_.nom_brp = fdTiming_.nom_tseg1 = fdTiming_.nom_tseg2 = fdTiming_.nom_sjw = 1;
    allowStatusRecords_ = 1;
    allowErrorFrames_ = 0;
    allowRemoteFrames_ = 1;
    busOffAutoReset_ = 0;
    receiveEnabled_ = 1;
    if (!trace_.IsTracing()) {
        trace_.sizeLimit = 10485760;
        trace_.canFd = 0;
        trace_.SetChannelHandle(0);
    }
}

bool CanChannel::Store(ResultCode result, ResultCode *status)
{
    lastStatus_ = result;
    if (status)
        *status = result;
    return result == ZEKO_ERROR_OK;
}

void CanChannel::Close()
{
    if (waitOnClose_) {
        // Transmissions still pending in the driver (parameter 11, asked
        // with the client handle): at most ten pauses, then one more.
        for (int pauses = 0;; ++pauses) {
            int32_t pending = 0;
            if (ZEKO_GetHwParam(deviceType_, clientHandle_, 11, &pending, sizeof(pending)) !=
                    ZEKO_ERROR_OK ||
                pending <= 0 || pauses == 10)
                break;
            Sleep(50);
        }
        Sleep(50);
    }
    if (trace_.IsTracing())
        trace_.StopThread();
    if (clientHandle_ != 0)
        lastStatus_ = ZEKO_RemoveClient(deviceType_, clientHandle_);
    if (netHandle_ != 0)
        lastStatus_ = ZEKO_RemoveNet(deviceType_, netHandle_);
    if (lastStatus_ == ZEKO_ERROR_NETINUSE)
        lastStatus_ = ZEKO_ERROR_OK;
    globalMarker_.reset();
    sessionMarker_.reset();
    clientHandle_ = netHandle_ = hardwareHandle_ = 0;
    connected_ = 0;
    filterFullyOpen_ = 0;
    filterClosed_ = 1;
    netName_.clear();
}

bool CanChannel::Reset(ResultCode *status)
{
    if (!connected_)
        return Store(ZEKO_ERROR_NOT_INITIALIZED, status);
    return Store(ZEKO_ResetClient(deviceType_, clientHandle_), status);
}

bool CanChannel::GetStatus(ResultCode *status)
{
    if (!connected_)
        return Store(ZEKO_ERROR_NOT_INITIALIZED, status);
    if (!status) {
        lastStatus_ = ZEKO_ERROR_ILLPARAMVAL;
        return false;
    }
    ResultCode word = (useHardwareStatus_ || canFdMode_)
                          ? ZEKO_GetHardwareStatus(deviceType_, hardwareHandle_)
                          : ZEKO_Status(deviceType_, hardwareHandle_);
    *status = word;
    // A bus-status word is the hardware's state, not a failure of the call.
    if (word & ZEKO_ERROR_BUSERROR)
        return true;
    lastStatus_ = word;
    return false;
}

// Reading, writing and filters on a channel that is not connected; the
// connected paths come with the channel's attachment to the driver.
bool CanChannel::Read(CanMessage &, CanTimestamp &, ResultCode *status)
{
    return Store(ZEKO_ERROR_NOT_INITIALIZED, status);
}

bool CanChannel::ReadFD(ZekoDriverRecord &, ResultCode *status)
{
    return Store(ZEKO_ERROR_NOT_INITIALIZED, status);
}

bool CanChannel::Write(CanMessage &, ResultCode *status)
{
    return Store(ZEKO_ERROR_NOT_INITIALIZED, status);
}

bool CanChannel::WriteFD(ZekoDriverRecord &, ResultCode *status)
{
    return Store(ZEKO_ERROR_NOT_INITIALIZED, status);
}

bool CanChannel::FilterMessages(uint32_t, uint32_t, uint8_t, ResultCode *status)
{
    return Store(ZEKO_ERROR_NOT_INITIALIZED, status);
}

bool CanChannel::OpenFilter(ResultCode *status)
{
    return Store(ZEKO_ERROR_NOT_INITIALIZED, status);
}

bool CanChannel::CloseFilter(ResultCode *status)
{
    Store(ZEKO_ERROR_NOT_INITIALIZED, status);
    return false;
}

uint8_t CanChannel::GetFilterState()
{
    if (!connected_) {
        lastStatus_ = ZEKO_ERROR_NOT_INITIALIZED;
        return 0;
    }
    return filterFullyOpen_ ? 1 : filterClosed_ ? 0 : 2;
}
