// CanChannelFilters.cpp - the identifier ranges that the channel's client
// receives. Open admits every identifier, close none; ranges add up.
#include "channel/CanChannel.h"

#include <cstring>

#include "driverclient/DriverClient.h"

namespace {

// Client parameter 56 goes with 11-bit ranges.
constexpr uint16_t kStandardRanges = 56;

CanMessage RangeBound(uint32_t id, uint8_t mode)
{
    CanMessage bound;
    std::memset(&bound, 0, sizeof(bound));
    bound.ID = id;
    bound.MSGTYPE = mode;
    return bound;
}

}  // namespace

bool CanChannel::FilterMessages(uint32_t fromId, uint32_t toId, uint8_t mode, ResultCode *status)
{
    if (RefuseUnconnected(status))
        return false;
    if (mode == 0)
        ZEKO_SetClientParam(deviceType_, clientHandle_, kStandardRanges, 1);
    const CanMessage lower = RangeBound(fromId, mode);
    const CanMessage upper = RangeBound(toId, mode);
    const ResultCode result =
        ZEKO_RegisterMsg(deviceType_, clientHandle_, netHandle_, &lower, &upper);
    if (result == ZEKO_ERROR_OK) {
        if (fromId == 0 && toId == (mode == 0 ? kAllIdentifiers11 : kAllIdentifiers29))
            filterFullyOpen_ = 1;
        filterClosed_ = 0;
    }
    return Store(result, status);
}

bool CanChannel::OpenFilter(ResultCode *status)
{
    if (RefuseUnconnected(status))
        return false;
    // No bounds: the driver's range of every identifier.
    const ResultCode result =
        ZEKO_RegisterMsg(deviceType_, clientHandle_, netHandle_, nullptr, nullptr);
    filterFullyOpen_ = result == ZEKO_ERROR_OK ? 1 : 0;
    if (result == ZEKO_ERROR_OK)
        filterClosed_ = 0;
    return Store(result, status);
}

bool CanChannel::CloseFilter(ResultCode *status)
{
    if (RefuseUnconnected(status))
        return false;
    const ResultCode result = ZEKO_RemoveAllMsgs(deviceType_, clientHandle_, netHandle_);
    Store(result, status);
    filterClosed_ = result == ZEKO_ERROR_OK ? 1 : 0;
    if (filterClosed_) {
        ZEKO_SetClientParam(deviceType_, clientHandle_, kStandardRanges, 0);
        filterFullyOpen_ = 0;
    }
    return filterClosed_ != 0;
}

bool CanChannel::CloseFullyOpenFilter(ResultCode *status)
{
    // A fully open filter is a connected channel's: the close's flag is its result.
    return GetFilterState() != 1 || CloseFilter(status);
}
