// TraceWriter.h - the per-channel trace writer. The channel's read path
// queues each record it delivers; a worker thread of the writer takes them
// off the queue, formats one line per record (version 1.1 for a classic
// channel, 2.0 for a CAN FD channel) and writes the lines into size-limited
// trace files, stopping at the limit or going on in numbered segments.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/DetachKind.h"
#include "base/Types.h"
#include "base/UniqueHandle.h"
#include "driverclient/ZekoWire.h"
#include "logtrace/TraceFormat.h"
#include "logtrace/TraceQueue.h"
#include "logtrace/TraceRecord.h"

// One trace file: written in the one-byte text form, every line flushed at
// once. The size that the limit rests on counts characters, one per line
// feed; the file on disk is longer by a carriage return per line. A write
// that the system refuses or cuts short (a full disk) is cut off again:
// the file holds whole lines only.
class TraceFile {
public:
    // Where the file stands: what a thread that goes on with it needs.
    struct Position {
        HANDLE stream = nullptr;  // null while closed
        uint64_t offset = 0;      // the bytes of whole lines
        uint32_t characters = 0;  // what the size limit counts
        uint8_t pathSlot = 0;     // which of the two path texts names the file
    };

    TraceFile() = default;
    ~TraceFile() { Close(); }
    TraceFile(const TraceFile &) = delete;
    TraceFile &operator=(const TraceFile &) = delete;

    // Refuses an existing file unless overwrite is set (error number 80);
    // otherwise creates or empties it, others may read but not write it.
    bool Open();
    // The next segment in steps, so that what lies between them can be told
    // to whoever may go on with the trace: its name (refused as Open refuses
    // an existing file), the file made, then the switch to it. The present
    // file is handed back still open, to be closed once the switch is told;
    // a next file that could not be made leaves the trace closed.
    bool NameNext(const std::wstring &path);
    UniqueHandle CreateNext() { return CreateStream(nextPath()); }
    UniqueHandle SwitchToNext(UniqueHandle next);
    void Close();
    // The lines of a header in one write; false only when building the
    // bytes raised (error number 5). Lines that the system refuses are lost,
    // without a report.
    bool WriteLines(const std::vector<std::wstring> &lines);
    // The same for a line that holds ASCII only, as every record line does;
    // false when closed.
    bool WriteAsciiLine(std::string_view line);
    // Open: the characters written; closed: the size on disk, -1 unreadable.
    int32_t Size() const;
    // Only while closed, and only to a text that is not empty.
    bool SetPath(const std::wstring &path);

    Position position() const;
    // While the process ends, for the thread that goes on with a trace
    // whose worker has gone: the file as the worker last told it, cut back
    // to the whole lines told. The stream held before is not closed (the
    // worker may have gone between making a file and telling it), and the
    // path text of the next segment is left as it is, not freed, unless
    // `keepNextPath`: an ended worker may have been changing it.
    void TakeOver(const Position &position, bool keepNextPath);

    // Read by the producers without a lock while the worker may clear it.
    bool IsOpen() const { return open_.load(std::memory_order_acquire) != 0; }
    const std::wstring &path() const { return paths_[pathSlot_]; }
    int32_t errorNumber() const { return errorNumber_; }

    uint8_t overwrite = 0;

private:
    const std::wstring &nextPath() const { return paths_[pathSlot_ ^ 1]; }
    bool MayCreate(const std::wstring &path);
    // Keeps the runtime's error number of the open.
    UniqueHandle CreateStream(const std::wstring &path);
    // Writes bytes that stand for `characters` characters.
    void Append(std::string_view bytes, size_t characters);

    UniqueHandle stream_;
    int32_t errorNumber_ = 0;
    std::wstring paths_[2];
    uint8_t pathSlot_ = 0;
    std::atomic<uint8_t> open_{0};
    uint64_t offset_ = 0;
    uint32_t charactersWritten_ = 0;
    std::string bytes_;  // reused for every record line: nothing allocated per line
};

// The whole of where a trace stands besides its file. The worker publishes
// a copy of both after each step that it completes (see TraceProgress), so
// that the thread that ends the process can go on from the last one
// without the worker.
struct TraceCursor {
    enum class Header : uint8_t { None, Due, Written };

    uint64_t nextRecord = 0;  // the sequence number of the first queued record not done with
    uint32_t lineCounter = 0;
    uint32_t segmentNumber = 1;
    uint64_t startTime = 0;
    TraceStartTime headerTime;  // chosen before the header is written
    Header header = Header::None;
    uint8_t segmentLine = 0;    // the next line begins a segment: written without the size test
    uint8_t nextNamed = 0;      // the next segment is named and may be being made
    uint8_t finished = 0;       // the worker has closed the file: nothing more to write
};

struct TraceProgress {
    TraceFile::Position file;
    TraceCursor cursor;
};

class TraceWriter {
public:
    // An empty directory stands for the process's current directory.
    explicit TraceWriter(const std::wstring &directory);
    ~TraceWriter();
    TraceWriter(const TraceWriter &) = delete;
    TraceWriter &operator=(const TraceWriter &) = delete;

    // Producers, on the API thread: kept only while tracing; a status equal
    // to the last one queued is dropped.
    void QueueRecord(uint8_t receivingNet, const CanMessage &message, const CanTimestamp &timestamp);
    void QueueRecordFD(const DriverRecord &record);

    // Starts or stops tracing; true when the tracing state then equals `on`.
    bool SetStatus(bool on);
    // False (nothing changes) unless the path names a directory. Also while
    // tracing: the files that the trace begins from then on lie there.
    bool SetLocation(const std::wstring &path);
    void StopThread();
    // How StopThread stops a worker from now on; the detach sets it before
    // it closes the channel.
    void SetDetachKind(DetachKind kind) { detachKind_ = kind; }

    // The name of the present segment, with the date and time of this moment.
    std::wstring BuildFileName() const;
    std::wstring ChannelHandleName() const;
    // Sets the handle and the channel name that file names and headers show.
    void SetChannelHandle(ChannelHandle handle);

    // The tracing state: the trace file is open.
    bool IsTracing() const { return file_.IsOpen(); }
    ChannelHandle channelHandle() const { return channelHandle_; }
    const std::wstring &channelName() const { return channelName_; }
    const std::wstring &directory() const { return directory_; }
    const TraceFile &file() const { return file_; }

    // The ZEKO_TRACEFLAG_... bits of the five configuration fields.
    uint32_t Configuration() const;
    void SetConfiguration(uint32_t flags);

    // Settings, changed by the API thread while not tracing.
    uint32_t sizeLimit = 10485760;
    uint8_t segments = 0;
    uint8_t dateInName = 0;
    uint8_t timeInName = 0;
    uint8_t lengthColumn = 0;
    uint8_t canFd = 0;
    std::wstring bitRateText;

private:
    // What a step of the trace came to: go on with the next record, or end
    // the trace (its header could not be written).
    enum class Step : uint8_t { Next, End };

    static DWORD WINAPI ThreadEntry(void *writer);
    bool StartThread();
    void ThreadProc();
    void Drain();
    template <class Record>
    void DrainQueue(TraceQueue<Record> &queue);
    // Each step of a record ends in a published progress.
    template <class Record>
    Step TraceOne(const Record &record);
    template <class Record>
    Step RollOver(const Record &record);
    Step WriteDueHeader();
    Step Done();
    // The worker's last step: nothing is written after it.
    void Finish();

    // The progress of the last step, for the thread that ends the process.
    void Publish();
    // The worker's steps (a record, its last close): one begins only while
    // the worker is the trace's writer, and the thread that ends the process
    // takes over between two steps, or from a worker that is gone.
    bool BeginStep();
    void EndStep() { inStep_.store(0, std::memory_order_release); }
    void LetWorkerEndItsStep();
    void TakeOverAtProcessEnd();
    template <class Record>
    void WriteRestAtProcessEnd(TraceQueue<Record> &queue);

    std::wstring NameOfSegment(uint32_t number) const;
    bool WriteHeader();
    bool WriteHeaderV2();
    TraceHeaderFields HeaderFields() const;
    // Into line_.
    void FormatRecordV1(const TraceRecord &record);
    void FormatRecordV2(const DriverRecord &record);
    void FormatLine(const TraceRecord &record) { FormatRecordV1(record); }
    void FormatLine(const DriverRecord &record) { FormatRecordV2(record); }
    bool LineFits() const;

    UniqueHandle startEvent_;
    UniqueHandle finishedEvent_;  // set by the worker once its file is closed
    UniqueHandle leaveEvent_;     // lets a finished worker end its thread
    UniqueHandle worker_;
    // The worker's own will to go on: it clears it at the limit, at a failed
    // open of a segment or a failed header, and a segment that opens sets it.
    std::atomic<uint8_t> running_{0};
    // A stop asked by the API thread: the worker empties its queue and ends.
    // Apart from running so that a segment opened while stopping cannot undo it.
    std::atomic<uint8_t> stopRequested_{0};
    // The one thread that writes the trace file: the worker, until the
    // thread that ends the process names itself. The worker looks before
    // each step and, once it is no longer named, does nothing more.
    std::atomic<DWORD> writer_{0};
    std::atomic<uint8_t> inStep_{0};  // the worker is inside a step
    TraceCursor cursor_;
    // Two copies, the one last published told by the index: the worker
    // fills the other one, so that a worker ended while it publishes leaves
    // the last one whole.
    TraceProgress progress_[2];
    std::atomic<uint8_t> published_{0};
    // Set while the process ends: locks that a thread that is gone may own
    // are only tried.
    bool processEnding_ = false;
    // The trace was taken over from a worker that had named the next
    // segment: the file may have been made by it, its handle gone with it.
    bool nextMayBeOrphaned_ = false;
    // A segment is named on the worker while the API thread may move the
    // directory; the API thread, its only writer, reads it without the lock.
    mutable TraceLock directoryLock_;
    std::wstring directory_;
    TraceFile file_;
    ChannelHandle channelHandle_ = 0;
    std::wstring channelName_;
    TraceQueue<DriverRecord> fdQueue_;
    TraceQueue<TraceRecord> classicQueue_;
    uint32_t lastQueuedStatus_ = 0;
    std::string line_;  // for every record line; reserved when tracing starts
    // Read on the API thread when tracing starts: the version queries may
    // take the loader lock, which a stop at unload holds while it waits for
    // the worker.
    std::wstring driverVersion_;
    std::wstring fileVersion_;
    DetachKind detachKind_ = DetachKind::None;
};
