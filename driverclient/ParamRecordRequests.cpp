// ParamRecordRequests.cpp - ZEKO_GetParam and ZEKO_SetParam: the
// self-describing parameter record, sent to the driver as it is, and the
// records of the library itself (object kind 5, index 0), which are
// answered here without a request.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "driverclient/CutText.h"
#include "driverclient/DebugLog.h"
#include "driverclient/DriverClient.h"

namespace {

constexpr uint32_t kHeaderSize = offsetof(ParamRecord, value);
constexpr uint16_t kParamLogLevel = 149;
constexpr uint16_t kParamLogPath = 150;
constexpr uint16_t kParamVersion = 200;

// The record as far as the caller's size field says it reaches.
class RecordView {
public:
    explicit RecordView(void *record) : bytes_(static_cast<uint8_t *>(record))
    {
        std::memcpy(&size_, bytes_ + offsetof(ParamRecord, size), sizeof(size_));
        std::memcpy(&type_, bytes_ + offsetof(ParamRecord, type), sizeof(type_));
    }

    uint8_t *bytes() const { return bytes_; }
    uint16_t size() const { return size_; }
    uint16_t type() const { return type_; }

    bool IsLibraryRecord() const
    {
        if (size_ < kHeaderSize)
            return false;
        uint32_t kind, index;
        std::memcpy(&kind, bytes_ + offsetof(ParamRecord, kind), sizeof(kind));
        std::memcpy(&index, bytes_ + offsetof(ParamRecord, index), sizeof(index));
        return kind == ZEKO_OBJECT_LIBRARY && index == 0;
    }

    // Bytes of the value that lie inside the record (at most 256).
    uint32_t ValueRoom() const
    {
        uint32_t room = size_ > kHeaderSize ? size_ - kHeaderSize : 0;
        return room < sizeof(ParamRecord::value) ? room : sizeof(ParamRecord::value);
    }
    uint8_t *value() const { return bytes_ + kHeaderSize; }
    void PutValueU32(uint32_t offset, uint32_t v) const
    {
        std::memcpy(bytes_ + offset, &v, sizeof(v));
    }

    void CapSize(uint16_t cap)
    {
        if (size_ <= cap)
            return;
        size_ = cap;
        std::memcpy(bytes_ + offsetof(ParamRecord, size), &size_, sizeof(size_));
    }
    void PutBackType(uint16_t type) const
    {
        std::memcpy(bytes_ + offsetof(ParamRecord, type), &type, sizeof(type));
    }

private:
    uint8_t *bytes_;
    uint16_t size_;
    uint16_t type_;
};

ResultCode GetLibraryParam(const RecordView &record)
{
    switch (record.type()) {
    case kParamLogLevel:
        if (record.ValueRoom() < sizeof(uint32_t))
            return ZEKO_ERROR_ILLPARAMVAL;
        record.PutValueU32(kHeaderSize, DebugLogLevel < 0 ? 0u : static_cast<uint32_t>(DebugLogLevel));
        return ZEKO_ERROR_OK;
    case kParamLogPath: {
        uint32_t room = record.ValueRoom();
        if (room == 0)
            return ZEKO_ERROR_ILLPARAMVAL;
        char utf8[260];
        int length = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, DebugLogPath.c_str(), -1,
                                         utf8, sizeof(utf8), nullptr, nullptr);
        if (length <= 0) {
            char message[128];
            std::snprintf(message, sizeof(message),
                          "Mirvane - Cannot convert UTF-16 Debug Log path to UTF-8 string, "
                          "error = %u\n",
                          static_cast<unsigned>(GetLastError()));
            OutputDebugStringA(message);
            return ZEKO_ERROR_UNKNOWN;
        }
        size_t copied = static_cast<size_t>(length - 1);
        if (copied > 255)
            copied = 255;
        if (copied > room - 1)
            copied = room - 1;
        std::memcpy(record.value(), utf8, copied);
        record.value()[copied] = '\0';
        return ZEKO_ERROR_OK;
    }
    case kParamVersion: {
        if (record.size() < sizeof(ZekoValueRecord))
            return ZEKO_ERROR_ILLPARAMVAL;
        unsigned part[4] = {};
        std::sscanf(kMirvaneVersion, "%u.%u.%u.%u", &part[0], &part[1], &part[2], &part[3]);
        for (uint32_t i = 0; i < 4; ++i)
            record.PutValueU32(offsetof(ZekoValueRecord, field) + 4 * i, part[i]);
        record.PutValueU32(offsetof(ZekoValueRecord, field) + 16, 0);
        return ZEKO_ERROR_OK;
    }
    default:
        return ZEKO_ERROR_ILLPARAMVAL;
    }
}

ResultCode SetLibraryParam(const RecordView &record)
{
    switch (record.type()) {
    case kParamLogLevel: {
        if (record.ValueRoom() < sizeof(uint32_t))
            return ZEKO_ERROR_ILLPARAMVAL;
        uint32_t level;
        std::memcpy(&level, record.value(), sizeof(level));
        return SetDebugLogLevel(level) ? ZEKO_ERROR_OK : ZEKO_ERROR_ILLPARAMVAL;
    }
    case kParamLogPath: {
        // The text ends at its zero byte or at the end of the record.
        char text[sizeof(ParamRecord::value) + 1];
        CopyCutText(text, sizeof(text), record.value(), record.ValueRoom());
        return SetDebugLogPathUtf8(text) ? ZEKO_ERROR_OK : ZEKO_ERROR_ILLPARAMVAL;
    }
    default:
        return ZEKO_ERROR_ILLPARAMVAL;
    }
}

// The driver's answer: a record that overwrites the caller's, or an error
// record that leaves it as it was.
ResultCode SendRecord(HANDLE device, uint32_t function, RecordView &record)
{
    record.CapSize(ZEKO_PARAM_RECORD_MAX);
    ParamRecord reply{};
    DWORD returned = 0;
    ResultCode failure = 0;
    if (!DeviceRequest(device, function, record.bytes(), record.size(), &reply, sizeof(reply),
                       &returned, &failure))
        return failure;
    if (reply.type == ZEKO_PARAM_ERROR_TYPE) {
        ZekoParamErrorRecord error;
        std::memcpy(&error, &reply, sizeof(error));
        return NtStatusToApiError(error.status);
    }
    if (returned > 0)
        std::memcpy(record.bytes(), &reply, returned < record.size() ? returned : record.size());
    return ZEKO_ERROR_OK;
}

enum class RecordDirection { Get, Set };

ResultCode RecordOperation(DeviceType d, void *record, RecordDirection direction)
{
    const bool get = direction == RecordDirection::Get;
    const char *name = get ? "ZEKO_GetParam" : "ZEKO_SetParam";
    if (!record)
        return ZEKO_ERROR_ILLPARAMVAL;
    RecordView view(record);
    const uint16_t typeOnEntry = view.type();

    DriverSection section;
    bool library = view.IsLibraryRecord();
    HANDLE device = INVALID_HANDLE_VALUE;
    if (library) {
        if (DebugLogLevel == 1)
            DebugLogLine(d, name);
    } else {
        device = FindOperationDevice(d, name, NameLine::AtLevel1);
    }
    ResultCode result = ZEKO_ERROR_NODRIVER;
    if (library || device != INVALID_HANDLE_VALUE) {
        if (DebugLogLevel >= 2)
            DebugLogPrintf(d, "%s -Enter  size=%u, type=%u", name,
                           static_cast<unsigned>(view.size()), static_cast<unsigned>(typeOnEntry));
        if (library) {
            DriverMutexHold again;  // the library's state is guarded by the driver mutex
            result = get ? GetLibraryParam(view) : SetLibraryParam(view);
        } else {
            result = SendRecord(device, get ? ZEKO_FN_GET_PARAM : ZEKO_FN_SET_PARAM, view);
        }
        DebugLogLeaveLine(d, name, result);
    }
    if (get)
        view.PutBackType(typeOnEntry);
    return result;
}

}  // namespace

ResultCode ZEKO_GetParam(DeviceType d, void *record)
{
    return RecordOperation(d, record, RecordDirection::Get);
}

ResultCode ZEKO_SetParam(DeviceType d, void *record)
{
    return RecordOperation(d, record, RecordDirection::Set);
}
