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
// feed; the file on disk is longer by a carriage return per line.
class TraceFile {
public:
    TraceFile() = default;
    ~TraceFile() { Close(); }
    TraceFile(const TraceFile &) = delete;
    TraceFile &operator=(const TraceFile &) = delete;

    // Refuses an existing file unless overwrite is set (error number 80);
    // otherwise creates or empties it, others may read but not write it.
    bool Open();
    // Goes on in the file at `path`, opened as Open does before the present
    // one is closed: the file never reads as closed between two segments,
    // so the producers go on queueing. A refused open leaves it closed.
    bool OpenNext(const std::wstring &path);
    void Close();
    // False only when building the bytes raised (error number 5); what the
    // system makes of the write is not examined: a lost line is lost.
    bool Write(const std::wstring &text);
    // False when closed; otherwise the text and a line feed.
    bool WriteLine(const std::wstring &text);
    // The same for a line that holds ASCII only, as every record line does.
    bool WriteAsciiLine(std::string_view line);
    // Open: the characters written; closed: the size on disk, -1 unreadable.
    int32_t Size() const;
    // Only while closed, and only to a text that is not empty.
    bool SetPath(const std::wstring &path);

    // Read by the producers without a lock while the worker may clear it.
    bool IsOpen() const { return open_.load(std::memory_order_acquire) != 0; }
    const std::wstring &path() const { return path_; }
    int32_t errorNumber() const { return errorNumber_; }

    uint8_t overwrite = 0;

private:
    UniqueHandle CreateStream(const std::wstring &path);
    bool WriteText(const std::wstring &text, bool lineFeed);
    // Writes bytes_, which stand for that many characters.
    void WriteBytes(size_t characters);

    UniqueHandle stream_;
    int32_t errorNumber_ = 0;
    std::wstring path_;
    std::atomic<uint8_t> open_{0};
    uint32_t charactersWritten_ = 0;
    std::string bytes_;  // reused for every line: nothing allocated per line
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
    static DWORD WINAPI ThreadEntry(void *writer);
    bool StartThread();
    void ThreadProc();
    void Drain(bool workerGone);
    template <class Record>
    void DrainQueue(TraceQueue<Record> &queue, bool workerGone);
    // False when the header of the trace could not be written.
    template <class Record>
    bool TraceOne(const Record &record);
    template <class Record>
    void RollOver(const Record &record);
    void FinishAfterWorkerDied();

    bool WriteHeader();
    bool WriteHeaderV2();
    bool WriteHeaderLines(const std::vector<std::wstring> &lines);
    TraceHeaderFields HeaderFields() const;
    // Into line_.
    void FormatRecordV1(const TraceRecord &record);
    void FormatRecordV2(const DriverRecord &record);
    void FormatLine(const TraceRecord &record) { FormatRecordV1(record); }
    void FormatLine(const DriverRecord &record) { FormatRecordV2(record); }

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
    uint32_t lineCounter_ = 0;
    uint32_t segmentNumber_ = 1;
    // A segment is named on the worker while the API thread may move the
    // directory; the API thread, its only writer, reads it without the lock.
    mutable TraceLock directoryLock_;
    std::wstring directory_;
    TraceFile file_;
    ChannelHandle channelHandle_ = 0;
    std::wstring channelName_;
    // Held by the worker while it works, so that a stop at the process's end
    // knows whether it may take over.
    TraceLock workLock_;
    TraceQueue<DriverRecord> fdQueue_;
    TraceQueue<TraceRecord> classicQueue_;
    uint64_t startTime_ = 0;
    uint32_t lastQueuedStatus_ = 0;
    bool headerWritten_ = false;  // the first record of the trace has come
    std::string line_;            // the worker's, for every record line
    // Read on the API thread when tracing starts: the version queries may
    // take the loader lock, which a stop at unload holds while it waits for
    // the worker.
    std::wstring driverVersion_;
    std::wstring fileVersion_;
    DetachKind detachKind_ = DetachKind::None;
};
