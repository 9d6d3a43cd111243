#include "download/DownloadGlobalData.h"

#include <chrono>

#include "download/DownloadJob.h"
#include "download/EngineFileUtils.h"
#include "download/EngineLog.h"
#include "download/FileSerializerJob.h"
#include "download/HttpDownloader.h"
#include "download/PreferenceNormaliser.h"

namespace download {

namespace {

int64_t monotonicSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

void QueryCanceller::attach(HttpDownloader* downloader) {
    std::lock_guard guard(lock_);
    downloader_ = downloader;
}

void QueryCanceller::detach() {
    std::lock_guard guard(lock_);
    downloader_ = nullptr;
}

void QueryCanceller::cancel() {
    std::lock_guard guard(lock_);
    cancelled_ = true;
    if (downloader_) downloader_->closeRequest();
    cancelledChanged_.notify_all();
}

bool QueryCanceller::sleepUnlessCancelled(std::chrono::milliseconds duration) {
    std::unique_lock lock(lock_);
    return !cancelledChanged_.wait_for(lock, duration, [this] { return cancelled_; });
}

void QueryCanceller::rearm() {
    std::lock_guard guard(lock_);
    cancelled_ = false;
}

bool QueryCanceller::cancelled() const {
    std::lock_guard guard(lock_);
    return cancelled_;
}

DownloadGlobalData::DownloadGlobalData(orra::AbstractLogger* logger, std::shared_ptr<HttpConnectionShelf> shelf)
    : logger_(logger),
      jobPool_(logger),
      outputFile_(logger),
      session_(logger, std::move(shelf)),
      resumeFile_(logger),
      segmentPool_(logger),
      errorHandler_(logger) {}

DownloadGlobalData::~DownloadGlobalData() {
    close();
    session_.closeSession();
}

bool DownloadGlobalData::init(const DownloadInput& input) {
    // Nothing of an earlier input (extra headers, proxy credentials, file facts) carries over to this one.
    preference_ = EffectiveDownloadPreference();
    forgetRemoteFileFacts();
    createdOutputDirectory_ = false;
    createdOutputFile_ = true;
    initialised_ = false;
    if (!validateInput(preference_, input, logger_)) {
        setErrorRecord(kErrorInvalidStateOrInput, L"Input parameter structure contains invalid values as preference", 0,
                       1);
        logWarn(logger_, L"failed to init the pref of Vesper");
        return false;
    }
    DownloadErrorInfo sessionError;
    if (!session_.openSession(&preference_, sessionError)) {
        setErrorInfo(sessionError);
        logWarn(logger_, L"failed to init the http session");
        return false;
    }
    initialised_ = true;
    return true;
}

bool DownloadGlobalData::close() {
    outputFile_.close();
    jobPool_.clear();
    segmentPool_.freeAll();
    // The input and the session stay: a stopped or finished download may be started again.
    return true;
}

void DownloadGlobalData::cleanup() {
    uint32_t error = 0;
    logTrace(logger_, L"cleaning the output file");
    if (createdOutputFile_ && !EngineFileUtils::deleteFile(temporaryFilePath(), error, logger_)) {
        logError(logger_, L"failed to delete the output file - %s", temporaryFilePath());
    }
    if (!resumeFile_.deleteMetaFile()) logWarn(logger_, L"[WARN] failed to delete the dlrs file");
    // Only a folder the engine made, and only once nothing else is in it: a file someone else put there
    // (or a finished download) is never removed with it.
    if (createdOutputDirectory_) {
        bool removed = false;
        if (!EngineFileUtils::removeDirectoryIfEmpty(preference_.targetFolderPath, removed, error, logger_)) {
            logError(logger_, L"failed to clean up the created output directory - %s", preference_.targetFolderPath);
        }
    }
}

bool DownloadGlobalData::createAndAddDownloadingJob(Segment* segment, uint32_t index, uint32_t alreadyDownloaded,
                                                    bool atFront) {
    if (!segment) {
        logTrace(logger_, L"JobPoolContainer::createAndAddDownloadingJob : invalid param");
        return false;
    }
    auto job = std::make_unique<DownloadJob>(index, logger_);
    if (!job->initialize(this, segment, alreadyDownloaded)) return false;
    const bool queued = atFront ? jobPool_.enqueueJobAtFront(std::move(job), kDownloadQueue)
                                : jobPool_.enqueueJob(std::move(job), kDownloadQueue);
    if (!queued) logError(logger_, L"DownloadGlobalData::createAndAddDownloadingJob : failed to queue a job");
    return queued;
}

bool DownloadGlobalData::createAndAddSerializationJob(Segment* segment, uint32_t index, uint32_t bufferOffset,
                                                      uint32_t length, uint64_t fileOffset, bool isLastChunk) {
    if (!segment) {
        logTrace(logger_, L"JobPoolContainer::createAndAddSerializationJob : invalid param");
        return false;
    }
    auto job = std::make_unique<FileSerializerJob>(index, logger_);
    if (!job->initialize(this, segment, fileOffset, length, bufferOffset, isLastChunk)) return false;
    if (!jobPool_.enqueueJob(std::move(job), kSerializationQueue)) {
        logTrace(logger_, L"DownloadGlobalData::createAndAddSerializationJob : failed to create a job");
        return false;
    }
    return true;
}

void DownloadGlobalData::recordError(const ErrorRecord& record) {
    if (record.systemCode == 503 || record.systemCode == 429) ++overloadRecords_;
    std::lock_guard guard(errorLock_);
    errors_[static_cast<int32_t>(record.errorType)].push_back(record);
}

ErrorAction DownloadGlobalData::takeNextErrorDecision(DownloadErrorInfo& errorInfo, ErrorType& errorType) {
    std::lock_guard guard(errorLock_);
    ErrorAction decision = ErrorAction::NoError;
    if (errors_.empty()) return decision;
    auto entry = errors_.begin();
    for (const ErrorRecord& record : entry->second) {
        decision = errorHandler_.decide(record);
        errorHandler_.copyDecision(errorInfo);
        if (decision == ErrorAction::NoError) continue;
        errorType = static_cast<ErrorType>(entry->first);
        if (decision == ErrorAction::PauseAndReport || decision == ErrorAction::Fatal) break;
    }
    errors_.erase(entry);
    return decision;
}

void DownloadGlobalData::dropErrorsOfType(ErrorType type) {
    std::lock_guard guard(errorLock_);
    errors_.erase(static_cast<int32_t>(type));
}

size_t DownloadGlobalData::pendingErrorCount() const {
    std::lock_guard guard(errorLock_);
    size_t count = 0;
    for (const auto& [type, records] : errors_) count += records.size();
    return count;
}

void DownloadGlobalData::setErrorRecord(int32_t code, const std::wstring& message, int32_t systemCode,
                                        uint32_t recoverable, ErrorAction action) {
    std::lock_guard guard(errorLock_);
    errorInfo_.code = code;
    errorInfo_.systemCode = systemCode;
    errorInfo_.message = message;
    errorInfo_.recoverable = recoverable;
    errorInfo_.action = static_cast<uint32_t>(action);
}

void DownloadGlobalData::setErrorInfo(const DownloadErrorInfo& info) {
    std::lock_guard guard(errorLock_);
    errorInfo_ = info;
}

DownloadErrorInfo DownloadGlobalData::errorInfo() const {
    std::lock_guard guard(errorLock_);
    return errorInfo_;
}

void DownloadGlobalData::classifyFileSystemFailure(uint32_t systemError, const std::wstring& path) {
    std::lock_guard guard(errorLock_);
    classifyFileSystemError(systemError, path, errorInfo_);
}

void DownloadGlobalData::addListener(uint32_t eventType, DownloadListener listener) {
    std::lock_guard guard(listenerLock_);
    listeners_[eventType].push_back(std::move(listener));
}

int32_t DownloadGlobalData::notifyListeners(uint32_t eventType, const void* data, size_t size) {
    // The listeners run on a copy, outside the lock: one that registers another, or notifies, never
    // waits for itself.
    std::list<DownloadListener> called;
    {
        std::lock_guard guard(listenerLock_);
        auto entry = listeners_.find(eventType);
        if (entry == listeners_.end()) return 0;
        called = entry->second;
    }
    int32_t result = 0;
    for (const DownloadListener& listener : called) {
        result = listener(eventType, data, size);
        if (result == kListenerVeto) break;
    }
    return result;
}

void DownloadGlobalData::resetWorkerProgress(uint32_t count) {
    workerProgress_ = std::make_unique<WorkerProgress[]>(count);
    workerProgressCount_ = count;
}

void DownloadGlobalData::markThreadJobStart(uint32_t workerId) {
    if (workerId >= workerProgressCount_) return;
    WorkerProgress& entry = workerProgress_[workerId];
    entry.startTime = monotonicSeconds();
    entry.lastActivityTime = 0;
    entry.busy = true;
}

void DownloadGlobalData::markThreadActivity(uint32_t workerId) {
    if (workerId >= workerProgressCount_) return;
    workerProgress_[workerId].lastActivityTime = monotonicSeconds();
}

void DownloadGlobalData::markThreadJobEnd(uint32_t workerId) {
    if (workerId >= workerProgressCount_) return;
    WorkerProgress& entry = workerProgress_[workerId];
    entry.endTime = monotonicSeconds();
    entry.busy = false;
}

void DownloadGlobalData::addWorkerBytes(uint32_t workerId, uint64_t bytes) {
    if (workerId < workerProgressCount_) workerProgress_[workerId].bytes += bytes;
    if (withoutSizeQuery_) return;
    std::lock_guard guard(errorLock_);
    errorHandler_.resetIntermittentCounters();
}

void DownloadGlobalData::finishSegment() {
    if (--pendingSegments == 0) allSegmentsWritten_.set();
}

void DownloadGlobalData::resetSingleStreamProgress() {
    if (preference_.isSingleStreamFileDownload) downloadedBytes = 0;
}

DownloadProgress DownloadGlobalData::progress() const {
    DownloadProgress progress;
    progress.downloadedBytes = downloadedBytes.load();
    progress.reserved = 0;
    progress.state = reportedState_.load();
    return progress;
}

bool DownloadGlobalData::applyPreference(const DownloadPreference& preference) {
    return normalisePreference(preference_, preference, logger_);
}

void DownloadGlobalData::setResponseHeader(const std::wstring& name, const std::wstring& value) {
    std::lock_guard guard(responseHeaderLock_);
    responseHeaders_[name] = value;
}

std::wstring DownloadGlobalData::responseHeader(const std::wstring& name) const {
    std::lock_guard guard(responseHeaderLock_);
    auto it = responseHeaders_.find(name);
    return it == responseHeaders_.end() ? std::wstring() : it->second;
}

std::wstring DownloadGlobalData::temporaryFilePath() const {
    return preference_.targetFolderPath + preference_.temporaryFileName;
}

std::wstring DownloadGlobalData::resumeFilePath() const { return temporaryFilePath() + kResumeFileSuffix; }

std::wstring DownloadGlobalData::targetFilePath() const {
    return preference_.targetFolderPath + preference_.targetFileName;
}

DLRSDownloadFacts DownloadGlobalData::downloadFacts() const {
    DLRSDownloadFacts facts;
    facts.downloadStartAddress = downloadStartOffset_;
    facts.eTag = responseHeader(L"ETag");
    facts.lastModified = responseHeader(L"Last-Modified");
    facts.fileSize = fileSize_;
    facts.bytesToDownload = bytesToDownload_;
    facts.segmentSize = preference_.segmentSize;
    facts.serverPath = preference_.serverFullPath;
    return facts;
}

void DownloadGlobalData::setRemoteFileFacts(uint64_t fileSize, uint64_t startOffset, uint64_t bytesToDownload) {
    fileSize_ = fileSize;
    downloadStartOffset_ = startOffset;
    bytesToDownload_ = bytesToDownload;
}

}  // namespace download
