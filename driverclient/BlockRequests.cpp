// BlockRequests.cpp - the block operations of the extended records:
// ZEKO_WriteEx and ZEKO_ReadEx. A block is at most 32,768 records; its
// request or reply travels in the one TransferBuffer of the process, which
// the driver mutex guards like every request.
#include "driverclient/DriverClient.h"

#include <cstring>
#include <memory>
#include <new>

#include "driverclient/DebugLog.h"

static_assert(ZEKO_TRANSFER_BLOCK_MAX == 32768u * ZEKO_DRIVER_RECORD_SIZE,
              "a block holds 32,768 extended records");
static_assert(ZEKO_TRANSFER_BLOCK_MAX + sizeof(ZekoReadExReplyHeader) <= ZEKO_TRANSFER_BUFFER_SIZE,
              "a whole block and its header fit the transfer buffer");

namespace {

// Allocated at the first block operation, kept for the life of the module;
// a failed allocation is tried again by the next block operation.
std::unique_ptr<uint8_t[]> g_transferBuffer;

uint8_t *TransferBuffer()
{
    if (!g_transferBuffer)
        g_transferBuffer.reset(new (std::nothrow) uint8_t[ZEKO_TRANSFER_BUFFER_SIZE]);
    return g_transferBuffer.get();
}

uint32_t BlockSize(uint32_t count)
{
    return count < ZEKO_TRANSFER_BLOCK_MAX ? count : ZEKO_TRANSFER_BLOCK_MAX;
}

}  // namespace

ResultCode ZEKO_WriteEx(DeviceType d, const void *block, uint32_t bytesToWrite,
                        uint32_t *bytesWritten)
{
    static const char *const name = "ZEKO_WriteEx";
    if (bytesWritten)
        *bytesWritten = 0;
    if (!block)
        return ZEKO_ERROR_ILLPARAMVAL;
    OperationFrame frame(d, name);
    if (!frame.HasDevice())
        return ZEKO_ERROR_NODRIVER;
    if (DebugLogLevel >= 2)
        DebugLogPrintf(d, "ZEKO_WriteEx -Enter  bytesToWrite=%u", bytesToWrite);
    ZekoWriteExReply reply{};
    ResultCode result = ZEKO_ERROR_RESOURCE;
    if (uint8_t *buffer = TransferBuffer()) {
        ZekoWriteExRequestHeader header{BlockSize(bytesToWrite)};
        std::memcpy(buffer, &header, sizeof(header));
        std::memcpy(buffer + sizeof(header), block, header.count);
        result = frame.Send(ZEKO_FN_WRITE_EX, buffer, sizeof(header) + header.count, &reply,
                            sizeof(reply), FailedRequest::Unknown);
    }
    if (result == ZEKO_ERROR_OK) {
        if (bytesWritten)
            *bytesWritten = reply.bytesWritten;
        if (DebugLogLevel >= 2)
            DebugLogPrintf(d, "ZEKO_WriteEx -Leave  OK, bytesWritten=%u", reply.bytesWritten);
    } else {
        DebugLogLeaveLine(d, name, result);
    }
    return result;
}

ResultCode ZEKO_ReadEx(DeviceType d, uint8_t client, void *block, uint32_t bytesToRead,
                       uint32_t *bytesRead)
{
    static const char *const name = "ZEKO_ReadEx";
    if (bytesRead)
        *bytesRead = 0;
    if (!block)
        return ZEKO_ERROR_ILLPARAMVAL;
    OperationFrame frame(d, name);
    if (!frame.HasDevice())
        return ZEKO_ERROR_NODRIVER;
    if (DebugLogLevel >= 2)
        DebugLogPrintf(d, "ZEKO_ReadEx -Enter  client=%u, bytesToRead=%u",
                       static_cast<unsigned>(client), bytesToRead);
    uint8_t *buffer = TransferBuffer();
    if (!buffer)
        return ZEKO_ERROR_RESOURCE;
    ZekoReadExRequest request{};
    request.client = client;
    request.count = BlockSize(bytesToRead);
    uint32_t replyLength = sizeof(ZekoReadExReplyHeader) + request.count;
    std::memset(buffer, 0, replyLength);
    ResultCode result = frame.Send(ZEKO_FN_READ_EX, &request, sizeof(request), buffer, replyLength);
    uint32_t copied = 0;
    if (CarriesRecord(result)) {
        ZekoReadExReplyHeader header;
        std::memcpy(&header, buffer, sizeof(header));
        // A driver that reports more than was asked for gets only the block.
        copied = header.bytesRead < request.count ? header.bytesRead : request.count;
        std::memcpy(block, buffer + sizeof(header), copied);
        if (bytesRead)
            *bytesRead = copied;
    }
    if (result == ZEKO_ERROR_OK) {
        if (DebugLogLevel >= 2)
            DebugLogPrintf(d, "ZEKO_ReadEx -Leave  OK, client=%u, bytesRead=%u",
                           static_cast<unsigned>(client), copied);
    } else if (DebugLogLevel >= 2) {
        if (IsQueueEmptyResult(result))
            DebugLogPrintf(d, "ZEKO_ReadEx -Leave  OK, client=%u, Queue Empty",
                           static_cast<unsigned>(client));
        else
            DebugLogLeave(d, name, result);
    }
    return result;
}
