#pragma once

// The state that one download shares between its manager, the monitor thread, the workers and the jobs:
// the effective preference, the job queues, the output and resume files, the segment pool, the HTTP
// session, the error list and the counters. The caller's thread runs `init`, `initializeFileDownload`,
// the planning and `close` while no worker runs; during a run the workers and jobs use the queues, the
// pool, the counters (atomic) and the error list (under the error lock), and the monitor thread reads
// them. The preference is written only while no worker runs.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "download/DLRSFileManager.h"
#include "download/DownloadErrorHandler.h"
#include "download/DownloadRecords.h"
#include "download/EffectiveDownloadPreference.h"
#include "download/EngineErrors.h"
#include "download/HttpSession.h"
#include "download/JobPoolContainer.h"
#include "download/OutputFile.h"
#include "download/SegmentPool.h"
#include "platform/CriticalSection.h"
#include "platform/Event.h"

namespace orra {
class AbstractLogger;
}

namespace download {

class HttpConnectionShelf;
class HttpDownloader;

// Event types passed to listeners.
inline constexpr uint32_t kEventSegmentValidation = 2;
inline constexpr uint32_t kEventSegmentWritten = 3;
inline constexpr uint32_t kEventCompletion = 4;
inline constexpr uint32_t kEventStart = 6;
inline constexpr uint32_t kEventError = 7;
inline constexpr uint32_t kEventProgress = 8;
inline constexpr uint32_t kEventQueues = 9;
inline constexpr uint32_t kEventThread = 10;
inline constexpr uint32_t kEventControllerStatistics = 11;
inline constexpr uint32_t kEventETag = 1;

// The data of the segment events: the segment's length and index. The buffer is null: a segment is never
// held whole, its chunks are written and released as they come.
struct SegmentEventData {
    uint32_t length = 0;
    uint32_t index = 0;
    const uint8_t* buffer = nullptr;
};

// A listener returning kListenerVeto stops the notification of the others.
inline constexpr int32_t kListenerVeto = -5;
using DownloadListener = std::function<int32_t(uint32_t eventType, const void* data, size_t size)>;

// One worker's activity, for the watchdog. Times are seconds on a monotonic clock; 0 means none.
struct WorkerProgress {
    std::atomic<int64_t> startTime{0};
    std::atomic<int64_t> lastActivityTime{0};
    std::atomic<int64_t> endTime{0};
    std::atomic<bool> busy{false};
    std::atomic<uint64_t> bytes{0};
};

// Lets a thread that does not own a short query (size or ETag), or a retry wait of the preparation, end
// it at once.
class QueryCanceller {
public:
    void attach(HttpDownloader* downloader);
    void detach();
    // Ends the attached query and refuses new ones until `rearm`.
    void cancel();
    void rearm();
    [[nodiscard]] bool cancelled() const;
    // Waits `duration`, or less when cancelled meanwhile; false when cancelled.
    [[nodiscard]] bool sleepUnlessCancelled(std::chrono::milliseconds duration);

private:
    mutable std::mutex lock_;
    std::condition_variable cancelledChanged_;  // with lock_
    HttpDownloader* downloader_ = nullptr;  // guarded by lock_
    bool cancelled_ = false;                // guarded by lock_
};

class DownloadGlobalData {
public:
    explicit DownloadGlobalData(orra::AbstractLogger* logger, std::shared_ptr<HttpConnectionShelf> shelf = nullptr);
    ~DownloadGlobalData();
    DownloadGlobalData(const DownloadGlobalData&) = delete;
    DownloadGlobalData& operator=(const DownloadGlobalData&) = delete;

    [[nodiscard]] bool init(const DownloadInput& input);
    [[nodiscard]] bool isInitialised() const { return initialised_; }
    // Size query, resume check, output and resume files.
    [[nodiscard]] bool initializeFileDownload();
    // Closes the output file and drops the jobs and segments; the input and the session stay.
    bool close();
    // Removes what a stopped or failed download left on disk.
    void cleanup();

    // Jobs.
    [[nodiscard]] bool createAndAddDownloadingJob(Segment* segment, uint32_t index, uint32_t alreadyDownloaded,
                                                  bool atFront);
    [[nodiscard]] bool createAndAddSerializationJob(Segment* segment, uint32_t index, uint32_t bufferOffset,
                                                    uint32_t length, uint64_t fileOffset, bool isLastChunk);

    // Errors.
    void recordError(const ErrorRecord& record);
    [[nodiscard]] ErrorAction takeNextErrorDecision(DownloadErrorInfo& errorInfo, ErrorType& errorType);
    void dropErrorsOfType(ErrorType type);
    [[nodiscard]] size_t pendingErrorCount() const;
    // "Too busy" answers (503, 429) recorded since the last call.
    [[nodiscard]] uint32_t takeOverloadCount() { return overloadRecords_.exchange(0); }
    void setErrorRecord(int32_t code, const std::wstring& message, int32_t systemCode, uint32_t recoverable,
                        ErrorAction action = ErrorAction::PauseAndReport);
    void setErrorInfo(const DownloadErrorInfo& info);
    [[nodiscard]] DownloadErrorInfo errorInfo() const;
    void classifyFileSystemFailure(uint32_t systemError, const std::wstring& path);

    // Listeners (no part of the engine registers one; tests do).
    void addListener(uint32_t eventType, DownloadListener listener);
    int32_t notifyListeners(uint32_t eventType, const void* data, size_t size);

    // Progress.
    void resetWorkerProgress(uint32_t count);
    [[nodiscard]] uint32_t workerProgressCount() const { return workerProgressCount_; }
    [[nodiscard]] const WorkerProgress& workerProgress(uint32_t index) const { return workerProgress_[index]; }
    void markThreadJobStart(uint32_t workerId);
    void markThreadActivity(uint32_t workerId);
    void markThreadJobEnd(uint32_t workerId);
    void addWorkerBytes(uint32_t workerId, uint64_t bytes);
    void resetSingleStreamProgress();
    [[nodiscard]] DownloadProgress progress() const;
    void setReportedState(DownloadState state) { reportedState_.store(static_cast<uint32_t>(state)); }
    [[nodiscard]] DownloadState reportedState() const { return static_cast<DownloadState>(reportedState_.load()); }

    std::atomic<uint64_t> downloadedBytes{0};  // completely written segments
    std::atomic<uint64_t> receivedBytes{0};    // everything read from the network
    std::atomic<int64_t> pendingSegments{0};   // segments whose data is not yet all written
    // One segment's data is all written; the last one wakes the monitor, so completion needs no tick.
    void finishSegment();
    [[nodiscard]] platform::Event& allSegmentsWritten() { return allSegmentsWritten_; }

    // Placement.
    [[nodiscard]] bool retrieveRemoteFileSize();
    [[nodiscard]] bool renameTemporaryFile(const std::wstring& newName);
    [[nodiscard]] bool unzipDownloadedFile(const std::wstring& newName);
    [[nodiscard]] bool applyPreference(const DownloadPreference& preference);

    // Response headers ("ETag", "Last-Modified", "Content-Encoding").
    void setResponseHeader(const std::wstring& name, const std::wstring& value);
    [[nodiscard]] std::wstring responseHeader(const std::wstring& name) const;

    [[nodiscard]] EffectiveDownloadPreference& preference() { return preference_; }
    [[nodiscard]] const EffectiveDownloadPreference& preference() const { return preference_; }
    [[nodiscard]] HttpSession& session() { return session_; }
    [[nodiscard]] JobPoolContainer& jobPool() { return jobPool_; }
    [[nodiscard]] OutputFile& outputFile() { return outputFile_; }
    [[nodiscard]] DLRSFileManager& resumeFile() { return resumeFile_; }
    [[nodiscard]] SegmentPool& segmentPool() { return segmentPool_; }
    [[nodiscard]] QueryCanceller& queries() { return queries_; }
    [[nodiscard]] orra::AbstractLogger* logger() const { return logger_; }

    [[nodiscard]] uint64_t fileSize() const { return fileSize_; }
    [[nodiscard]] uint64_t downloadStartOffset() const { return downloadStartOffset_; }
    [[nodiscard]] uint64_t bytesToDownload() const { return bytesToDownload_; }
    [[nodiscard]] bool isSingleStream() const { return preference_.isSingleStreamFileDownload; }
    [[nodiscard]] bool withoutSizeQuery() const { return withoutSizeQuery_; }
    [[nodiscard]] std::wstring temporaryFilePath() const;
    [[nodiscard]] std::wstring resumeFilePath() const;
    [[nodiscard]] std::wstring targetFilePath() const;
    [[nodiscard]] DLRSDownloadFacts downloadFacts() const;

    // For tests of the planning: what a size query would have found.
    void setRemoteFileFacts(uint64_t fileSize, uint64_t startOffset, uint64_t bytesToDownload);

private:
    void forgetRemoteFileFacts();
    [[nodiscard]] bool openResumeFileForResume();
    void createFreshResumeFile();
    // Both leave `kept` open on the temporary file when they can, for the download's writes.
    [[nodiscard]] bool createTargetFile(platform::File& kept);
    [[nodiscard]] bool extendTargetFile(platform::File& kept);
    [[nodiscard]] bool queryRemoteFileSize(HttpDownloader& downloader, DownloadErrorHandler& handler);

    orra::AbstractLogger* const logger_;

    JobPoolContainer jobPool_;
    EffectiveDownloadPreference preference_;
    OutputFile outputFile_;
    bool initialised_ = false;
    bool createdOutputDirectory_ = false;
    bool createdOutputFile_ = true;
    bool sizeRetrieved_ = false;
    bool withoutSizeQuery_ = false;
    HttpSession session_;
    DLRSFileManager resumeFile_;
    SegmentPool segmentPool_;
    QueryCanceller queries_;
    uint64_t fileSize_ = 0;
    uint64_t downloadStartOffset_ = 0;
    uint64_t bytesToDownload_ = 0;

    platform::Event allSegmentsWritten_{platform::ResetMode::Automatic};
    std::atomic<uint32_t> overloadRecords_{0};
    std::atomic<uint32_t> reportedState_{static_cast<uint32_t>(DownloadState::Idle)};

    mutable platform::CriticalSection errorLock_;
    // Guarded by errorLock_.
    DownloadErrorHandler errorHandler_;
    DownloadErrorInfo errorInfo_;
    std::map<int32_t, std::list<ErrorRecord>> errors_;

    mutable std::mutex listenerLock_;
    std::map<uint32_t, std::list<DownloadListener>> listeners_;  // guarded by listenerLock_

    mutable std::mutex responseHeaderLock_;
    std::map<std::wstring, std::wstring> responseHeaders_;  // guarded by responseHeaderLock_

    // Sized by the caller's thread before the workers start; then each worker writes only its own entry.
    std::unique_ptr<WorkerProgress[]> workerProgress_;
    uint32_t workerProgressCount_ = 0;
};

}  // namespace download
