// CanChannel.cpp - the channel's construction and its attachment to the
// driver: opening (hardware, client with its in-use markers, net, connect),
// closing, reset and status.
#include "channel/CanChannel.h"

#include <windows.h>

#include "channel/CanChannelSearch.h"
#include "base/ChannelHandle.h"
#include "registry/GlobalObjects.h"
#include "registry/ProcessIdentity.h"
#include "channel/QuillmoreNames.h"
#include "driverclient/Utilities.h"
#include "driverclient/DriverClient.h"

namespace {

constexpr int kNameBufferSize = 22;  // a driver object name of at most 21 characters

// Close waits while the client's transmissions are pending in the driver:
// at most ten pauses, and one more in every case.
constexpr int kCloseMaxPauses = 10;
constexpr DWORD kClosePauseMs = 50;

// A marker of the session namespace: a plain mutex of the name, not owned.
UniqueHandle CreateSessionMutex(const std::wstring &name, bool &existed)
{
    UniqueHandle mutex(CreateMutexW(nullptr, FALSE, name.c_str()));
    existed = mutex.valid() && GetLastError() == ERROR_ALREADY_EXISTS;
    return mutex;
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
    // Both, whatever the channel's own type: they decide how ISA and
    // dongle hardware is searched.
    isaDriver4OrLater_ = DriverMajorAtLeast4(ZEKO_ISA) ? 1 : 0;
    dongleDriver4OrLater_ = DriverMajorAtLeast4(ZEKO_DNG) ? 1 : 0;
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

std::wstring CanChannel::NetName() const
{
    return netName_.empty() ? BuildNetName(deviceType_, index_) : netName_;
}

void CanChannel::Connect()
{
    char name[kNameBufferSize] = {};
    if (!WideToNarrow(NetName().c_str(), name, sizeof(name)))
        lastStatus_ = ZEKO_ERROR_UNKNOWN;
    else
        lastStatus_ = ZEKO_ConnectToNet(deviceType_, clientHandle_, name, &netHandle_);
    connected_ = lastStatus_ == ZEKO_ERROR_OK ? 1 : 0;
}

bool CanChannel::Open(ResultCode *status, bool listenOnly, bool receive, bool bitrateAdapting)
{
    if (connected_)
        Close();

    lastStatus_ = ZEKO_OpenDevice(deviceType_);
    if (lastStatus_ == ZEKO_ERROR_OK && FindHardware(bitrateAdapting) && RegisterClient() &&
        FindOrRegisterNet(bitrateAdapting)) {
        const bool irregular = lastStatus_ == ZEKO_ERROR_IRREGULARITIES;

        if (!listenOnly) {
            Connect();
        } else if (SetListenOnly(true)) {
            // Not yet connected: this set the mode of the net.
            Connect();
        } else {
            // The net refused; once connected, the hardware takes the mode.
            Connect();
            if (connected_)
                connected_ = SetListenOnly(true) ? 1 : 0;
        }

        // A listen-only channel must not disturb the bus with a reset.
        if (connected_ && !listenOnly) {
            if (ZEKO_Status(deviceType_, hardwareHandle_) & ZEKO_ERROR_BUSERROR)
                ZEKO_ResetHardware(deviceType_, hardwareHandle_);
        }

        receiveEnabled_ = (connected_ && receive) ? 1 : 0;

        if (connected_ && OpenFilter(nullptr)) {
            if (irregular)
                lastStatus_ = ZEKO_ERROR_IRREGULARITIES;
            if (status)
                *status = lastStatus_;
            return true;
        }
    }

    const ResultCode failure = lastStatus_;
    Close();
    if (failure != ZEKO_ERROR_OK)
        lastStatus_ = failure;
    if (status)
        *status = lastStatus_;
    return false;
}

void CanChannel::Close()
{
    if (waitOnClose_) {
        // The driver answers this hardware-parameter query for the client
        // whose handle stands in the hardware's place: its transmissions
        // still pending.
        for (int pauses = 0;; ++pauses) {
            uint32_t pending = 0;
            if (ZEKO_GetHwParam(deviceType_, clientHandle_, 11, &pending, sizeof(pending)) !=
                    ZEKO_ERROR_OK ||
                static_cast<int32_t>(pending) <= 0 || pauses == kCloseMaxPauses)
                break;
            Sleep(kClosePauseMs);
        }
        Sleep(kClosePauseMs);
    }
    // The worker must be gone before its client is.
    if (trace_.IsTracing())
        trace_.StopThread();
    if (clientHandle_ != 0)
        lastStatus_ = ZEKO_RemoveClient(deviceType_, clientHandle_);
    if (netHandle_ != 0)
        lastStatus_ = ZEKO_RemoveNet(deviceType_, netHandle_);
    // Other clients still use the net: the driver keeps it, as it should.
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

bool CanChannel::RegisterClient()
{
    // Channels 1 and 2 are kept apart across processes also by named
    // markers, which exist while a channel is attached and are never waited
    // on: one that exists already shows the channel in use.
    if (index_ == 1 || index_ == 2) {
        const std::wstring name = BuildMutexName(deviceType_, index_);
        globalMarker_.reset();
        sessionMarker_.reset();
        bool inUse = false;
        if (!name.empty()) {
            bool globalExisted = false;
            bool sessionExisted = false;
            globalMarker_ = CreateGlobalMutex(name, globalExisted);
            sessionMarker_ = CreateSessionMutex(name, sessionExisted);
            // A service meets the other sessions' markers only in Global.
            inUse = g_runsAsLocalSystem() ? globalExisted : sessionExisted;
        }
        lastStatus_ = inUse ? ZEKO_ERROR_NOT_INITIALIZED : ZEKO_ERROR_OK;
        if (inUse)
            return false;
    }

    char name[kNameBufferSize] = {};
    if (!WideToNarrow(BuildClientName(deviceType_, index_).c_str(), name, sizeof(name))) {
        lastStatus_ = ZEKO_ERROR_UNKNOWN;
        return false;
    }
    lastStatus_ = ZEKO_RegisterClient(deviceType_, name, 0, &clientHandle_);
    if (lastStatus_ == ZEKO_ERROR_OK && canFdMode_)
        lastStatus_ = ZEKO_SetClientParam(deviceType_, clientHandle_, 133, 1);
    return lastStatus_ == ZEKO_ERROR_OK;
}

bool CanChannel::Reset(ResultCode *status)
{
    if (RefuseUnconnected(status))
        return false;
    return Store(ZEKO_ResetClient(deviceType_, clientHandle_), status);
}

bool CanChannel::GetStatus(ResultCode *status)
{
    if (RefuseUnconnected(status))
        return false;
    if (!status) {
        lastStatus_ = ZEKO_ERROR_ILLPARAMVAL;
        return false;
    }
    const ResultCode word = (useHardwareStatus_ || canFdMode_)
                                ? ZEKO_GetHardwareStatus(deviceType_, hardwareHandle_)
                                : ZEKO_Status(deviceType_, hardwareHandle_);
    *status = word;
    if (word & ZEKO_ERROR_BUSERROR)
        return true;
    lastStatus_ = word;
    return false;
}

bool CanChannel::RefuseUnconnected(ResultCode *status)
{
    if (connected_)
        return false;
    Store(ZEKO_ERROR_NOT_INITIALIZED, status);
    return true;
}

ResultCode CanChannel::ReadHwParam(uint16_t param, uint32_t &value, uint16_t length)
{
    return ZEKO_GetHwParam(deviceType_, hardwareHandle_, param, &value, length);
}

ResultCode CanChannel::ReadNetParam(uint16_t param, uint32_t &value, uint16_t length)
{
    return ZEKO_GetNetParam(deviceType_, netHandle_, param, &value, length);
}

ResultCode CanChannel::ReadClientParam(uint16_t param, uint32_t &value, uint16_t length)
{
    return ZEKO_GetClientParam(deviceType_, clientHandle_, param, &value, length);
}
