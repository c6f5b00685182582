#include "logtrace/TraceWriter.h"

#include <cerrno>
#include <cstring>

#include "base/ChannelHandle.h"
#include "driverclient/DriverRecordConversion.h"
#include "driverclient/Utilities.h"
#include "base/WideFormat.h"
#include "logtrace/ChannelHandleName.h"
#include "logtrace/LogFile.h"
#include "base/OneByteText.h"

static_assert(offsetof(CanMessage, DATA) + sizeof(CanMessage::DATA) == 14,
              "the packed message is the first 14 bytes of a CanMessage");
static_assert(sizeof(CanTimestamp) == 8, "the time stamp is 8 bytes");

namespace {

constexpr int32_t kErrorFileExists = 80;
constexpr int32_t kErrorWriteRaised = 5;

// The file is opened by the system, so the runtime's error number of a
// failed open is formed from the system's error as the runtime does it.
int32_t RuntimeErrorNumber(DWORD systemError)
{
    switch (systemError) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
        return ENOENT;
    case ERROR_TOO_MANY_OPEN_FILES:
        return EMFILE;
    case ERROR_ACCESS_DENIED:
    case ERROR_CURRENT_DIRECTORY:
    case ERROR_NETWORK_ACCESS_DENIED:
    case ERROR_CANNOT_MAKE:
    case ERROR_FAIL_I24:
        return EACCES;
    case ERROR_INVALID_HANDLE:
        return EBADF;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return ENOMEM;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    case ERROR_DISK_FULL:
        return ENOSPC;
    default:
        break;
    }
    if (systemError >= ERROR_WRITE_PROTECT && systemError <= ERROR_SHARING_BUFFER_EXCEEDED)
        return EACCES;  // the write-protect range, sharing and lock violations among them
    return EINVAL;
}

// The local time of this moment, for a header.
TraceStartTime LocalStartTime()
{
    FILETIME utc, local;
    GetSystemTimeAsFileTime(&utc);
    FileTimeToLocalFileTime(&utc, &local);
    SYSTEMTIME st;
    FileTimeToSystemTime(&local, &st);

    TraceStartTime t;
    t.year = st.wYear;
    t.month = st.wMonth;
    t.day = st.wDay;
    t.hour = st.wHour;
    t.minute = st.wMinute;
    t.second = st.wSecond;
    t.millisecond = st.wMilliseconds;
    const uint64_t ticks = (static_cast<uint64_t>(local.dwHighDateTime) << 32) | local.dwLowDateTime;
    t.hundredMicros = static_cast<uint16_t>(ticks % 10000 / 1000);
    // The platform's conversion hangs in a stop at unload: it takes the
    // loader lock, which the detaching thread holds while it waits.
    t.oleDate = OleAutomationDate(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond);
    return t;
}

uint64_t RecordTime(const TraceRecord &record) { return TraceRecordTime(record); }
uint64_t RecordTime(const DriverRecord &record) { return record.time; }

// A CAN FD record of a kind without bit 0x1000 never reaches a trace file.
bool Traceable(const TraceRecord &) { return true; }
bool Traceable(const DriverRecord &record) { return (record.kind & 0x1000) != 0; }

}  // namespace

// --- TraceFile ---------------------------------------------------------

bool TraceFile::Open()
{
    if (IsOpen())
        return true;
    // A record line and its CR LF then never grow it.
    bytes_.reserve(kLongestRecordLine + 2);
    stream_ = CreateStream(path_);
    charactersWritten_ = 0;
    open_.store(stream_ ? 1 : 0, std::memory_order_release);
    return IsOpen();
}

bool TraceFile::OpenNext(const std::wstring &path)
{
    UniqueHandle next = CreateStream(path);
    path_ = path;
    if (!next) {
        Close();
        return false;
    }
    stream_ = std::move(next);
    charactersWritten_ = 0;
    open_.store(1, std::memory_order_release);
    return true;
}

// Keeps the runtime's error number of the open.
UniqueHandle TraceFile::CreateStream(const std::wstring &path)
{
    if (!overwrite && GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) {
        errorNumber_ = kErrorFileExists;
        return UniqueHandle();
    }
    UniqueHandle stream(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
    errorNumber_ = stream ? 0 : RuntimeErrorNumber(GetLastError());
    return stream;
}

void TraceFile::Close()
{
    open_.store(0, std::memory_order_release);
    stream_.reset();
}

bool TraceFile::Write(const std::wstring &text) { return WriteText(text, false); }

bool TraceFile::WriteLine(const std::wstring &text) { return IsOpen() && WriteText(text, true); }

bool TraceFile::WriteText(const std::wstring &text, bool lineFeed)
{
    try {
        bytes_.clear();
        // A character without a one-byte form ends the text; the line feed
        // after it is lost with the rest.
        if (AppendOneByteText(text, bytes_) && lineFeed)
            bytes_ += "\r\n";
    } catch (...) {
        errorNumber_ = kErrorWriteRaised;
        return false;
    }
    WriteBytes(text.size() + (lineFeed ? 1 : 0));
    return true;
}

bool TraceFile::WriteAsciiLine(std::string_view line)
{
    if (!IsOpen())
        return false;
    try {
        bytes_.assign(line);
        bytes_ += "\r\n";
    } catch (...) {
        errorNumber_ = kErrorWriteRaised;
        return false;
    }
    WriteBytes(line.size() + 1);
    return true;
}

void TraceFile::WriteBytes(size_t characters)
{
    DWORD written = 0;
    WriteFile(stream_.get(), bytes_.data(), static_cast<DWORD>(bytes_.size()), &written, nullptr);
    charactersWritten_ += static_cast<uint32_t>(characters);
}

int32_t TraceFile::Size() const
{
    if (IsOpen())
        return static_cast<int32_t>(charactersWritten_);
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path_.c_str(), GetFileExInfoStandard, &data))
        return -1;
    return static_cast<int32_t>(data.nFileSizeLow);
}

bool TraceFile::SetPath(const std::wstring &path)
{
    if (IsOpen() || path.empty())
        return false;
    path_ = path;
    return true;
}

// --- TraceWriter: set-up and settings ------------------------------------

TraceWriter::TraceWriter(const std::wstring &directory)
{
    channelName_ = ChannelHandleName();
    SetLocation(directory);
    startEvent_.reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    finishedEvent_.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    leaveEvent_.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    file_.SetPath(BuildFileName());
}

TraceWriter::~TraceWriter()
{
    StopThread();
    file_.Close();
}

bool TraceWriter::SetLocation(const std::wstring &path)
{
    std::wstring directory = path.empty() ? CurrentDirectory() : path;
    if (!IsExistingDirectory(directory))
        return false;
    TraceLock::Hold hold(directoryLock_);
    directory_ = std::move(directory);
    return true;
}

std::wstring TraceWriter::ChannelHandleName() const { return ChannelHandleNameOf(channelHandle_); }

void TraceWriter::SetChannelHandle(ChannelHandle handle)
{
    channelHandle_ = handle;
    channelName_ = ChannelHandleName();
}

uint32_t TraceWriter::Configuration() const
{
    return (segments ? ZEKO_TRACEFLAG_SEGMENTS : 0) | (dateInName ? ZEKO_TRACEFLAG_DATE_IN_NAME : 0) |
           (timeInName ? ZEKO_TRACEFLAG_TIME_IN_NAME : 0) | (file_.overwrite ? ZEKO_TRACEFLAG_OVERWRITE : 0) |
           (lengthColumn ? ZEKO_TRACEFLAG_LENGTH_COLUMN : 0);
}

void TraceWriter::SetConfiguration(uint32_t flags)
{
    segments = (flags & ZEKO_TRACEFLAG_SEGMENTS) ? 1 : 0;
    dateInName = (flags & ZEKO_TRACEFLAG_DATE_IN_NAME) ? 1 : 0;
    timeInName = (flags & ZEKO_TRACEFLAG_TIME_IN_NAME) ? 1 : 0;
    file_.overwrite = (flags & ZEKO_TRACEFLAG_OVERWRITE) ? 1 : 0;
    lengthColumn = (flags & ZEKO_TRACEFLAG_LENGTH_COLUMN) ? 1 : 0;
}

std::wstring TraceWriter::BuildFileName() const
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    std::wstring date = dateInName ? FormatWide(L"%.4d%.2d%.2d", now.wYear, now.wMonth, now.wDay) : L"";
    std::wstring time = timeInName ? FormatWide(L"%.2d%.2d%.2d", now.wHour, now.wMinute, now.wSecond) : L"";
    std::wstring directory;
    {
        TraceLock::Hold hold(directoryLock_);
        directory = directory_;
    }
    return FormatWide(L"%s\\%s%s%s%s_%d.trc", directory.c_str(), date.c_str(), time.c_str(),
                      dateInName || timeInName ? L"_" : L"", channelName_.c_str(),
                      static_cast<int>(segmentNumber_));
}

// --- TraceWriter: producers ----------------------------------------------

void TraceWriter::QueueRecord(uint8_t receivingNet, const CanMessage &message, const CanTimestamp &timestamp)
{
    if (!file_.IsOpen() || canFd)
        return;
    TraceRecord record;
    std::memcpy(&record, &message, 14);
    record.receivingNet = receivingNet;
    std::memcpy(&record.millis, &timestamp, sizeof(timestamp));
    if (record.MSGTYPE == ZEKO_MSGTYPE_STATUS) {
        if (record.data[3] == lastQueuedStatus_)
            return;
        lastQueuedStatus_ = record.data[3];
    }
    classicQueue_.Push(record);
}

void TraceWriter::QueueRecordFD(const DriverRecord &record)
{
    if (!file_.IsOpen() || !canFd)
        return;
    if (record.kind == ZEKO_RECORD_STATUS) {
        const uint32_t status = RecordStatusValue(record);
        if (status == lastQueuedStatus_)
            return;
        lastQueuedStatus_ = status;
    }
    fdQueue_.Push(record);
}

// --- TraceWriter: starting and stopping ----------------------------------

bool TraceWriter::SetStatus(bool on)
{
    if (!on) {
        if (file_.IsOpen())
            StopThread();
        return !file_.IsOpen();
    }
    if (file_.IsOpen())
        return true;
    StopThread();  // reaps a worker that ended by itself
    lineCounter_ = 0;
    segmentNumber_ = 1;
    driverVersion_ = GetDriverVersionText(HandleDeviceType(channelHandle_));
    fileVersion_ = GetFileVersionString(L"Tarnivella.dll");
    line_.reserve(kLongestRecordLine);
    file_.SetPath(BuildFileName());
    if (!file_.Open())
        return false;
    if (!StartThread()) {
        file_.Close();
        return false;
    }
    if (WaitForSingleObject(startEvent_.get(), INFINITE) != WAIT_OBJECT_0) {
        StopThread();  // the worker closes the file as it ends
        return false;
    }
    return true;
}

bool TraceWriter::StartThread()
{
    // A stop at unload cannot do without the worker's signal.
    if (!startEvent_ || !finishedEvent_ || !leaveEvent_)
        return false;
    stopRequested_ = 0;
    ResetEvent(finishedEvent_.get());
    ResetEvent(leaveEvent_.get());
    worker_.reset(CreateThread(nullptr, 0, ThreadEntry, this, 0, nullptr));
    return worker_.valid();
}

// Detach runs under the loader lock, and a thread cannot end while another
// holds it (see api/DllMain.cpp).
void TraceWriter::StopThread()
{
    if (!worker_)
        return;
    switch (detachKind_) {
    case DetachKind::None:
        stopRequested_ = 1;
        WaitForSingleObject(finishedEvent_.get(), INFINITE);
        SetEvent(leaveEvent_.get());
        WaitForSingleObject(worker_.get(), INFINITE);
        break;
    case DetachKind::Unloading:
        // The worker can empty its queue, close its file and signal, but
        // not finish its exit. It waits after its signal, holding nothing,
        // and is ended there and waited for, so that no instruction of this
        // module runs after the unmap. Ended while it enters a wait for the
        // loader lock, Wine's wait queue keeps a lock of the dead thread and
        // the next wake spins for ever: so it is never let go here, not even
        // when it has ended by itself.
        stopRequested_ = 1;
        WaitForSingleObject(finishedEvent_.get(), INFINITE);
        TerminateThread(worker_.get(), 0);
        WaitForSingleObject(worker_.get(), INFINITE);
        break;
    case DetachKind::ProcessEnding:
        // The other threads are being ended; waiting for the worker hangs.
        FinishAfterWorkerDied();
        break;
    }
    worker_.reset();
}

// The process ends: the other threads are ended, but under Wine a worker
// may still run for a moment. Its file and queue are touched only while
// its work lock is free, and the lock is then kept: a worker that was
// ended at work leaves its file for the system to close, and a worker that
// slept leaves what is queued to be written here. A record that the worker
// had taken is lost.
void TraceWriter::FinishAfterWorkerDied()
{
    if (!workLock_.TryEnter())
        return;
    if (file_.IsOpen()) {
        Drain(true);
        file_.Close();
    }
}

// --- TraceWriter: the worker ---------------------------------------------

DWORD WINAPI TraceWriter::ThreadEntry(void *writer)
{
    TraceWriter *self = static_cast<TraceWriter *>(writer);
    self->ThreadProc();
    // Also a worker that ended by itself leaves only when a stop outside
    // detach lets it go: it would otherwise race an unload to its exit
    // through this module's code.
    SetEvent(self->finishedEvent_.get());
    WaitForSingleObject(self->leaveEvent_.get(), INFINITE);
    return 0;
}

void TraceWriter::ThreadProc()
{
    running_ = 1;
    headerWritten_ = false;
    SetEvent(startEvent_.get());
    workLock_.Enter();
    Drain(false);
    file_.Close();
    workLock_.Leave();
}

void TraceWriter::Drain(bool workerGone)
{
    if (canFd)
        DrainQueue(fdQueue_, workerGone);
    else
        DrainQueue(classicQueue_, workerGone);
}

// Takes one record per holding of the queue lock and sleeps only while the
// queue is empty. A stop still writes everything queued before it. Once the
// worker is gone the queue lock may belong to a dead thread: it is only
// tried then, and the queue is not waited on.
template <class Record>
void TraceWriter::DrainQueue(TraceQueue<Record> &queue, bool workerGone)
{
    Record record;
    for (;;) {
        // Read before the queue: what was queued before a stop is then seen.
        const bool ending = workerGone || !running_ || stopRequested_;
        if (!(workerGone ? queue.TryPop(record) : queue.Pop(record))) {
            if (ending)
                return;
            // Asleep, the worker holds nothing of the writer.
            workLock_.Leave();
            Sleep(1);
            workLock_.Enter();
            continue;
        }
        try {
            if (!TraceOne(record))
                return;
        } catch (...) {
            // No memory for the line: it is lost, the trace goes on.
        }
    }
}

template <class Record>
bool TraceWriter::TraceOne(const Record &record)
{
    if (!Traceable(record))
        return true;
    if (!headerWritten_) {
        startTime_ = RecordTime(record);
        if (!WriteHeader()) {
            running_ = 0;
            return false;
        }
        headerWritten_ = true;
    }
    FormatLine(record);
    // The line fits while the characters, the line and its line feed stay
    // within the limit.
    const int32_t size = static_cast<int32_t>(static_cast<uint32_t>(file_.Size()) + line_.size());
    if (size >= static_cast<int64_t>(sizeLimit)) {
        if (segments)
            RollOver(record);
        else
            running_ = 0;
        return true;
    }
    if (!line_.empty())
        file_.WriteAsciiLine(line_);
    return true;
}

// The record that reached the limit begins the next segment, header and
// line written without the size test. The next file opens before this one
// closes: records that the producers queue meanwhile go into it.
template <class Record>
void TraceWriter::RollOver(const Record &record)
{
    lineCounter_ = 0;
    ++segmentNumber_;
    running_ = file_.OpenNext(BuildFileName()) ? 1 : 0;
    startTime_ = RecordTime(record);
    WriteHeader();
    FormatLine(record);
    if (!line_.empty())
        file_.WriteAsciiLine(line_);
}

// --- TraceWriter: headers and lines --------------------------------------

bool TraceWriter::WriteHeader()
{
    if (canFd)
        return WriteHeaderV2();
    return file_.IsOpen() && WriteHeaderLines(TraceHeaderV1(HeaderFields()));
}

bool TraceWriter::WriteHeaderV2()
{
    return file_.IsOpen() && WriteHeaderLines(TraceHeaderV2(HeaderFields()));
}

bool TraceWriter::WriteHeaderLines(const std::vector<std::wstring> &lines)
{
    for (const std::wstring &line : lines) {
        if (!file_.WriteLine(line))
            return false;
    }
    return true;
}

TraceHeaderFields TraceWriter::HeaderFields() const
{
    TraceHeaderFields fields;
    fields.path = file_.path();
    fields.start = LocalStartTime();
    fields.channelName = channelName_;
    fields.driverVersion = driverVersion_;
    fields.fileVersion = fileVersion_;
    fields.bitRateText = bitRateText;
    fields.lengthColumn = lengthColumn != 0;
    return fields;
}

void TraceWriter::FormatRecordV1(const TraceRecord &record)
{
    ::FormatRecordV1(record, startTime_, lineCounter_, line_);
}

void TraceWriter::FormatRecordV2(const DriverRecord &record)
{
    ::FormatRecordV2(record, startTime_, lengthColumn != 0, lineCounter_, line_);
}
