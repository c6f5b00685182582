// Placeholder until the trace writer is built.
#include "logtrace/TraceWriter.h"

TraceWriter::TraceWriter(const std::wstring &) { SetChannelHandle(0); }
TraceWriter::~TraceWriter() { StopThread(); }
void TraceWriter::StopThread() {}
void TraceWriter::SetChannelHandle(ChannelHandle handle)
{
    channelHandle_ = handle;
    channelName_ = L"ZEKO_NONEBUS";
}
