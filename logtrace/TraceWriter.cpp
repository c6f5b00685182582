#include "logtrace/TraceWriter.h"

#include <cerrno>
#include <cstring>
#include <new>

#include "base/ChannelHandle.h"
#include "driverclient/DriverRecordConversion.h"
#include "driverclient/Utilities.h"
#include "base/WideFormat.h"
#include "logtrace/ChannelHandleName.h"
#include "logtrace/LogFile.h"
#include "logtrace/WholeLines.h"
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
    stream_ = MayCreate(path()) ? CreateStream(path()) : UniqueHandle();
    // Wine passes a file's descriptor to the process at its first use, and a
    // thread ended while it takes it leaves the passing out of step for the
    // thread after it (Wine asserts in server_get_unix_fd): the first use is
    // made here, so that a worker ended while it writes never makes it.
    LARGE_INTEGER size;
    if (stream_)
        GetFileSizeEx(stream_.get(), &size);
    offset_ = 0;
    charactersWritten_ = 0;
    open_.store(stream_ ? 1 : 0, std::memory_order_release);
    return IsOpen();
}

bool TraceFile::NameNext(const std::wstring &path)
{
    paths_[pathSlot_ ^ 1] = path;
    return MayCreate(path);
}

UniqueHandle TraceFile::SwitchToNext(UniqueHandle next)
{
    // The file never reads as closed between two segments, so the producers
    // go on queueing.
    UniqueHandle previous = std::move(stream_);
    stream_ = std::move(next);
    pathSlot_ ^= 1;
    offset_ = 0;
    charactersWritten_ = 0;
    open_.store(stream_ ? 1 : 0, std::memory_order_release);
    return previous;
}

bool TraceFile::MayCreate(const std::wstring &path)
{
    if (!overwrite && GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) {
        errorNumber_ = kErrorFileExists;
        return false;
    }
    return true;
}

UniqueHandle TraceFile::CreateStream(const std::wstring &path)
{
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

bool TraceFile::WriteLines(const std::vector<std::wstring> &lines)
{
    if (!IsOpen())
        return false;
    // Built apart from the line buffer: a header is longer than a record
    // line, and the line buffer never grows once reserved.
    std::string bytes;
    size_t characters = 0;
    try {
        for (const std::wstring &line : lines) {
            // A character without a one-byte form ends its line; the line
            // feed after it is lost with the rest.
            if (AppendOneByteText(line, bytes))
                bytes += "\r\n";
            characters += line.size() + 1;
        }
    } catch (...) {
        errorNumber_ = kErrorWriteRaised;
        return false;
    }
    Append(bytes, characters);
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
    Append(bytes_, line.size() + 1);
    return true;
}

void TraceFile::Append(std::string_view bytes, size_t characters)
{
    // A line that the disk refuses is lost, and no part of it stays.
    if (AppendWholeLines(stream_.get(), bytes, offset_))
        charactersWritten_ += static_cast<uint32_t>(characters);
}

int32_t TraceFile::Size() const
{
    if (IsOpen())
        return static_cast<int32_t>(charactersWritten_);
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path().c_str(), GetFileExInfoStandard, &data))
        return -1;
    return static_cast<int32_t>(data.nFileSizeLow);
}

bool TraceFile::SetPath(const std::wstring &path)
{
    if (IsOpen() || path.empty())
        return false;
    paths_[pathSlot_] = path;
    return true;
}

TraceFile::Position TraceFile::position() const
{
    return {stream_.get(), offset_, charactersWritten_, pathSlot_};
}

void TraceFile::TakeOver(const Position &position, bool keepNextPath)
{
    stream_.release();
    stream_.reset(position.stream);
    offset_ = position.offset;
    charactersWritten_ = position.characters;
    pathSlot_ = position.pathSlot;
    if (!keepNextPath)
        new (&paths_[pathSlot_ ^ 1]) std::wstring();
    // What the worker wrote after it last told its progress goes: a line it
    // left half written, or whole but not told, is written again.
    if (stream_)
        CutBack(stream_.get(), offset_);
    open_.store(stream_ ? 1 : 0, std::memory_order_release);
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

std::wstring TraceWriter::BuildFileName() const { return NameOfSegment(cursor_.segmentNumber); }

std::wstring TraceWriter::NameOfSegment(uint32_t number) const
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    std::wstring date = dateInName ? FormatWide(L"%.4d%.2d%.2d", now.wYear, now.wMonth, now.wDay) : L"";
    std::wstring time = timeInName ? FormatWide(L"%.2d%.2d%.2d", now.wHour, now.wMinute, now.wSecond) : L"";
    std::wstring directory;
    {
        TraceLock::Hold hold(directoryLock_, processEnding_);
        directory = directory_;
    }
    return FormatWide(L"%s\\%s%s%s%s_%d.trc", directory.c_str(), date.c_str(), time.c_str(),
                      dateInName || timeInName ? L"_" : L"", channelName_.c_str(), static_cast<int>(number));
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
    // A new trace; records that an earlier one left in the queue begin it.
    cursor_ = TraceCursor();
    cursor_.nextRecord = canFd ? fdQueue_.FrontSequence() : classicQueue_.FrontSequence();
    driverVersion_ = GetDriverVersionText(HandleDeviceType(channelHandle_));
    fileVersion_ = GetFileVersionString(L"Tarnivella.dll");
    line_.reserve(kLongestRecordLine);
    file_.SetPath(BuildFileName());
    if (!file_.Open())
        return false;
    Publish();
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
    writer_.store(0);  // the new worker names itself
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
        TakeOverAtProcessEnd();
        break;
    }
    worker_.reset();
}

// The process ends: the other threads are ended, but under Wine a worker
// may still run for a moment. This thread names itself the trace's writer:
// the worker begins no step after that, and one that it is inside is let
// end, but only while the worker still runs (on Windows it is gone by now,
// and nothing is waited for). The trace goes on from the last progress the
// worker published: the file is cut back to the lines told, a step the
// worker had begun is done again, and every record still queued is
// written. Nothing is allocated unless a header is due.
void TraceWriter::TakeOverAtProcessEnd()
{
    processEnding_ = true;
    writer_.store(GetCurrentThreadId(), std::memory_order_seq_cst);
    LetWorkerEndItsStep();
    const TraceProgress progress = progress_[published_.load(std::memory_order_acquire)];
    if (progress.cursor.finished)
        return;
    cursor_ = progress.cursor;
    file_.TakeOver(progress.file, cursor_.nextNamed != 0);
    nextMayBeOrphaned_ = cursor_.nextNamed != 0;
    if (canFd)
        WriteRestAtProcessEnd(fdQueue_);
    else
        WriteRestAtProcessEnd(classicQueue_);
    file_.Close();
}

template <class Record>
void TraceWriter::WriteRestAtProcessEnd(TraceQueue<Record> &queue)
{
    queue.TakeOver();
    Record record;
    while (queue.At(cursor_.nextRecord, record)) {
        Step step;
        try {
            step = TraceOne(record);
        } catch (...) {
            step = Done();
        }
        if (step != Step::Next)
            return;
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
    // A process that began to end before the worker ran keeps the trace.
    DWORD none = 0;
    writer_.compare_exchange_strong(none, GetCurrentThreadId(), std::memory_order_seq_cst);
    running_ = 1;
    SetEvent(startEvent_.get());
    Drain();
    Finish();
}

void TraceWriter::Drain()
{
    if (canFd)
        DrainQueue(fdQueue_);
    else
        DrainQueue(classicQueue_);
}

// Takes one record per holding of the queue lock and sleeps only while the
// queue is empty. A stop still writes everything queued before it.
template <class Record>
void TraceWriter::DrainQueue(TraceQueue<Record> &queue)
{
    Record record;
    bool done = false;  // with the front record: it leaves at the next look
    for (;;) {
        // Read before the queue: what was queued before a stop is then seen.
        const bool ending = !running_ || stopRequested_;
        if (!BeginStep())
            return;  // the thread that ends the process goes on with the trace
        if (!queue.Next(done, record)) {
            EndStep();
            done = false;
            if (ending)
                return;
            Sleep(1);
            continue;
        }
        Step step;
        try {
            step = TraceOne(record);
        } catch (...) {
            // No memory for the line: it is lost, the trace goes on.
            step = Done();
        }
        done = true;
        if (step == Step::End)
            queue.Next(true, record);  // the record whose header failed goes with it
        EndStep();
        if (step == Step::End)
            return;
    }
}

void TraceWriter::Finish()
{
    if (!BeginStep())
        return;
    cursor_.finished = 1;
    Publish();
    file_.Close();
    EndStep();
}

// The two sides of the hand-over at the process's end: the worker marks a
// step before it looks whether it is still the writer, the ending thread
// names itself before it looks for a step, so that at least one of them
// sees the other (both in one total order).
bool TraceWriter::BeginStep()
{
    inStep_.store(1, std::memory_order_seq_cst);
    if (writer_.load(std::memory_order_seq_cst) == GetCurrentThreadId())
        return true;
    EndStep();
    return false;
}

void TraceWriter::LetWorkerEndItsStep()
{
    // A step is one line or a header: a worker that is still inside one
    // after a second is taken to be stuck, not busy.
    const ULONGLONG deadline = GetTickCount64() + 1000;
    while (inStep_.load(std::memory_order_seq_cst) &&
           WaitForSingleObject(worker_.get(), 0) == WAIT_TIMEOUT && GetTickCount64() < deadline)
        SwitchToThread();
}

void TraceWriter::Publish()
{
    const uint8_t next = published_.load(std::memory_order_relaxed) ^ 1;
    progress_[next].file = file_.position();
    progress_[next].cursor = cursor_;
    published_.store(next, std::memory_order_release);
}

template <class Record>
TraceWriter::Step TraceWriter::TraceOne(const Record &record)
{
    if (!Traceable(record))
        return Done();
    if (cursor_.header != TraceCursor::Header::Written) [[unlikely]] {
        if (cursor_.header == TraceCursor::Header::None) {
            // The first record of the trace: its time is the start time. The
            // moment that the header shows is told before the header is written.
            cursor_.startTime = RecordTime(record);
            cursor_.headerTime = LocalStartTime();
            cursor_.header = TraceCursor::Header::Due;
            Publish();
        }
        const Step step = WriteDueHeader();
        if (step != Step::Next)
            return step;
    }
    FormatLine(record);
    if (!cursor_.segmentLine && !LineFits()) [[unlikely]] {
        if (!segments) {
            // Dropped; the worker ends once its queue is empty.
            running_ = 0;
            return Done();
        }
        Step step = RollOver(record);
        if (step == Step::Next)
            step = WriteDueHeader();
        if (step != Step::Next)
            return step;
        FormatLine(record);
    }
    if (!line_.empty())
        file_.WriteAsciiLine(line_);
    return Done();
}

// The line fits while the characters, the line and its line feed stay
// within the limit.
bool TraceWriter::LineFits() const
{
    const int32_t size = static_cast<int32_t>(static_cast<uint32_t>(file_.Size()) + line_.size());
    return size < static_cast<int64_t>(sizeLimit);
}

// A header that fails ends the trace only in its first file; the header of
// a new segment is not looked at.
TraceWriter::Step TraceWriter::WriteDueHeader()
{
    const bool written = WriteHeader();
    cursor_.header = TraceCursor::Header::Written;
    if (!written && !cursor_.segmentLine) {
        running_ = 0;
        return Step::End;
    }
    Publish();
    return Step::Next;
}

TraceWriter::Step TraceWriter::Done()
{
    ++cursor_.nextRecord;
    cursor_.segmentLine = 0;
    Publish();
    return Step::Next;
}

// The record that reached the limit begins the next segment, its header and
// line written without the size test. The next file opens before this one
// closes: records that the producers queue meanwhile go into it. It is
// named, and the name told, before it is made, and the file before is
// closed only once the new one is told: a worker ended at any point leaves
// a progress from which the rollover can be done again.
template <class Record>
TraceWriter::Step TraceWriter::RollOver(const Record &record)
{
    bool mayCreate = true;
    if (!cursor_.nextNamed) {
        mayCreate = file_.NameNext(NameOfSegment(cursor_.segmentNumber + 1));
        if (mayCreate) {
            cursor_.nextNamed = 1;
            Publish();
        }
    }
    UniqueHandle next = mayCreate ? file_.CreateNext() : UniqueHandle();
    if (!next && nextMayBeOrphaned_) {
        // The worker that was ended had made it, and its handle went with
        // it: the trace goes on in the segment after it.
        nextMayBeOrphaned_ = false;
        ++cursor_.segmentNumber;
        cursor_.nextNamed = 0;
        return RollOver(record);
    }
    nextMayBeOrphaned_ = false;
    UniqueHandle previous = file_.SwitchToNext(std::move(next));
    cursor_.nextNamed = 0;
    ++cursor_.segmentNumber;
    cursor_.lineCounter = 0;
    cursor_.startTime = RecordTime(record);
    cursor_.headerTime = LocalStartTime();
    cursor_.header = TraceCursor::Header::Due;
    cursor_.segmentLine = 1;
    // A file that cannot be opened ends the worker once its queue is empty.
    running_ = file_.IsOpen() ? 1 : 0;
    Publish();
    return Step::Next;  // the file before is closed here
}

// --- TraceWriter: headers and lines --------------------------------------

bool TraceWriter::WriteHeader()
{
    if (canFd)
        return WriteHeaderV2();
    return file_.WriteLines(TraceHeaderV1(HeaderFields()));
}

bool TraceWriter::WriteHeaderV2() { return file_.WriteLines(TraceHeaderV2(HeaderFields())); }

TraceHeaderFields TraceWriter::HeaderFields() const
{
    TraceHeaderFields fields;
    fields.path = file_.path();
    fields.start = cursor_.headerTime;
    fields.channelName = channelName_;
    fields.driverVersion = driverVersion_;
    fields.fileVersion = fileVersion_;
    fields.bitRateText = bitRateText;
    fields.lengthColumn = lengthColumn != 0;
    return fields;
}

void TraceWriter::FormatRecordV1(const TraceRecord &record)
{
    ::FormatRecordV1(record, cursor_.startTime, cursor_.lineCounter, line_);
}

void TraceWriter::FormatRecordV2(const DriverRecord &record)
{
    ::FormatRecordV2(record, cursor_.startTime, lengthColumn != 0, cursor_.lineCounter, line_);
}
