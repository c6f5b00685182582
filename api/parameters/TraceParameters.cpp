#include "api/parameters/TraceParameters.h"

#include "channel/CanChannel.h"
#include "channel/FdBitTiming.h"
#include "driverclient/DriverClient.h"

namespace {

constexpr uint32_t kMiB = 1048576;
constexpr uint32_t kDefaultSizeMiB = 10;
constexpr uint32_t kLargestSizeMiB = 100;

// The driver echoes the frames that the client sends, so that they reach
// the trace.
constexpr uint16_t kEchoToClient = 28;

ResultCode SetTraceStatus(CanChannel &channel, uint32_t value)
{
    if (value > 1)
        return ZEKO_ERROR_ILLPARAMVAL;
    const bool on = value == 1;
    TraceWriter &trace = channel.trace();
    if (trace.IsTracing() == on)
        return ZEKO_ERROR_OK;
    if (on) {
        trace.bitRateText = channel.canFdMode() ? channel.fdTiming().ToText()
                                                : BitrateToText(channel.btr0btr1());
        const ResultCode echo =
            ZEKO_SetClientParam(channel.deviceType(), channel.clientHandle(), kEchoToClient, 1);
        if (echo == ZEKO_ERROR_OK)
            trace.SetStatus(true);
        channel.SetLastStatus(echo);
    } else {
        if (trace.IsTracing())
            trace.StopThread();  // the worker closes the file as it ends
        // Echoes that the application asked for stay on.
        ResultCode echo = ZEKO_ERROR_OK;
        if (!channel.echoFramesAllowed())
            echo = ZEKO_SetClientParam(channel.deviceType(), channel.clientHandle(), kEchoToClient,
                                       0);
        channel.SetLastStatus(echo);
    }
    return trace.IsTracing() == on ? ZEKO_ERROR_OK : ZEKO_ERROR_NOT_ALLOWED;
}

ResultCode SetTraceSize(TraceWriter &trace, uint32_t mebibytes)
{
    if (mebibytes > kLargestSizeMiB)
        return ZEKO_ERROR_ILLPARAMVAL;
    if (mebibytes == 0)
        mebibytes = kDefaultSizeMiB;
    if (trace.IsTracing())
        return ZEKO_ERROR_NOT_ALLOWED;
    trace.sizeLimit = mebibytes * kMiB;
    return ZEKO_ERROR_OK;
}

ResultCode SetTraceConfiguration(TraceWriter &trace, uint32_t flags)
{
    if (trace.IsTracing())
        return ZEKO_ERROR_NOT_ALLOWED;
    trace.SetConfiguration(flags);
    return ZEKO_ERROR_OK;
}

}  // namespace

ParameterValue ReadTraceParameter(uint8_t number, CanChannel &channel)
{
    TraceWriter &trace = channel.trace();
    switch (number) {
    case ZEKO_TRACE_LOCATION:
        return ParameterValue::Text(trace.directory());
    case ZEKO_TRACE_STATUS:
        return ParameterValue::Flag(trace.IsTracing());
    case ZEKO_TRACE_SIZE:
        return ParameterValue::Unsigned(trace.sizeLimit / kMiB);
    default:
        return ParameterValue::Unsigned(trace.Configuration());
    }
}

ResultCode SetTraceParameter(uint8_t number, CanChannel &channel, uint32_t value,
                             const std::wstring &text)
{
    switch (number) {
    case ZEKO_TRACE_LOCATION:
        // Also while tracing: the next file of the trace is named in it.
        return channel.trace().SetLocation(text) ? ZEKO_ERROR_OK : ZEKO_ERROR_ILLPARAMVAL;
    case ZEKO_TRACE_STATUS:
        return SetTraceStatus(channel, value);
    case ZEKO_TRACE_SIZE:
        return SetTraceSize(channel.trace(), value);
    case ZEKO_TRACE_CONFIGURE:
        return SetTraceConfiguration(channel.trace(), value);
    default:
        return ZEKO_ERROR_ILLPARAMTYPE;
    }
}
