// TraceWriter.h - the per-channel trace writer.
#pragma once

#include <cstdint>
#include <string>

#include "api/Types.h"

class TraceWriter {
public:
    explicit TraceWriter(const std::wstring &directory);
    ~TraceWriter();
    TraceWriter(const TraceWriter &) = delete;
    TraceWriter &operator=(const TraceWriter &) = delete;

    // Tracing: the trace file is open.
    bool Running() const { return false; }
    void StopThread();

    void SetChannelHandle(ChannelHandle handle);
    ChannelHandle channelHandle() const { return channelHandle_; }
    const std::wstring &channelName() const { return channelName_; }

    uint32_t sizeLimit = 10485760;
    uint8_t canFd = 0;

private:
    ChannelHandle channelHandle_ = 0;
    std::wstring channelName_;
};
