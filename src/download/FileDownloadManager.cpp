#include "download/FileDownloadManager.h"

#include <mutex>

#include "download/EngineLog.h"
#include "download/HttpDownloader.h"
#include "download/JobPoolContainer.h"
#include "download/SegmentPlanning.h"

namespace download {

namespace {

constexpr const wchar_t* kNotInitialisedText = L"download yet not initialized";
constexpr const wchar_t* kRunningText =
    L"download is in running state. Should be paused before any preference can be set";

}  // namespace

FileDownloadManager::FileDownloadManager(orra::AbstractLogger* logger, std::shared_ptr<HttpConnectionShelf> shelf)
    : logger_(logger), globalData_(logger, std::move(shelf)), pool_(globalData_.jobPool(), logger) {}

FileDownloadManager::~FileDownloadManager() {
    uninit();
    joinMonitor();
}

void FileDownloadManager::setBothStates(DownloadState state) {
    state_.store(state);
    globalData_.setReportedState(state);
}

void FileDownloadManager::requestStop() {
    stopRequested_ = true;
    stopSignal_.set();
    globalData_.queries().cancel();
}

bool FileDownloadManager::lockUnlessStopping(std::unique_lock<platform::CriticalSection>& lock) {
    while (!lock.try_lock()) {
        if (stopRequested_) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (stopRequested_) {
        lock.unlock();
        return false;
    }
    return true;
}

int32_t FileDownloadManager::init(const DownloadInput& input) {
    std::lock_guard guard(lock_);
    if (state_ != DownloadState::Idle || initialised_) {
        logTrace(logger_, L"FileDownloadManager::init : already initialized");
        return kResultAlreadyDone;
    }
    if (!globalData_.init(input)) return kResultSetupFailed;
    initialised_ = true;
    setState(DownloadState::Idle);
    const EffectiveDownloadPreference& preference = globalData_.preference();
    logInfo(logger_, L"The file to be downloaded is %s", preference.serverFullPath);
    logInfo(logger_, L"Going to download the file at %s/%s", preference.targetFolderPath, preference.targetFileName);
    return kResultSuccess;
}

int32_t FileDownloadManager::setPreference(const DownloadPreference& preference) {
    std::lock_guard guard(lock_);
    if (!initialised_) {
        globalData_.setErrorRecord(kErrorInvalidStateOrInput, kNotInitialisedText, 0, 1);
        return kResultNotInitialised;
    }
    // Stopping covers the ETag re-check after a fatal error, which runs without the lock.
    if (state_ == DownloadState::Running || state_ == DownloadState::Stopping) {
        globalData_.setErrorRecord(kErrorInvalidStateOrInput, kRunningText, 0, 1);
        return kResultRunning;
    }
    if (!globalData_.applyPreference(preference)) {
        globalData_.setErrorRecord(kErrorInvalidStateOrInput,
                                   L"Input parameter structure contains invalid values as preference", 0, 1);
        return kResultInvalidArgument;
    }
    return kResultSuccess;
}

int32_t FileDownloadManager::start() {
    std::lock_guard guard(lock_);
    logTrace(logger_, L"Starting download.");
    startTime_ = std::chrono::steady_clock::now();
    if (!initialised_) {
        globalData_.setErrorRecord(kErrorInvalidStateOrInput, kNotInitialisedText, 0, 1);
        return kResultNotInitialised;
    }
    const DownloadState current = state_;
    if (current != DownloadState::Idle && current != DownloadState::Completed) {
        globalData_.setErrorRecord(kErrorInvalidStateOrInput, kRunningText, 0, 1);
        return kResultAlreadyDone;
    }
    // A monitor from an earlier run has ended, or is about to.
    if (monitorThread_.joinable()) {
        logTrace(logger_, L"FileDownloadManager::runThisThread thread is already running. Closing it first");
    }
    joinMonitor();
    stopRequested_ = false;
    stopSignal_.reset();
    globalData_.allSegmentsWritten().reset();
    globalData_.queries().rearm();

    if (!globalData_.initializeFileDownload()) {
        logError(logger_, L"failed to init the global file data for downloading");
        return kResultSetupFailed;
    }

    bytesToDownload_ = globalData_.bytesToDownload();
    EffectiveDownloadPreference& preference = globalData_.preference();
    int32_t planned = kPlanningFailed;
    if (!preference.freshDownload) {
        planned = planResumedJobs(globalData_);
        if (planned != 0) {
            // The half-planned jobs point at segments the fresh plan replaces.
            globalData_.jobPool().clear();
            globalData_.downloadedBytes = 0;
            if (!globalData_.resumeFile().recreate()) logTrace(logger_, L"Failed to reset the dlrs file");
        }
    }
    if (planned != 0) {
        planned = planFreshJobs(globalData_);
        preference.freshDownload = true;
        if (planned != 0) {
            globalData_.setErrorRecord(kErrorJobCreationFailed,
                                       L"Failed to create the download jobs for the current file. Some unknown error.",
                                       0, 1, ErrorAction::Fatal);
            uninit();
            return planned;
        }
    }

    if (!serializer_) serializer_ = std::make_unique<WorkerThread>(logger_);
    if (!serializer_->init(kSerializationQueue, &globalData_.jobPool())) {
        logError(logger_, L"failed to init file serializer thread");
        uninit();
        return kResultSetupFailed;
    }
    if (!serializer_->run() || !serializer_->resume()) {
        uninit();
        return kResultSetupFailed;
    }
    logTrace(logger_, L"file serializer thread id is %d", serializer_->id());

    const auto pending = static_cast<uint32_t>(std::max<int64_t>(globalData_.pendingSegments.load(), 0));
    // The caller's thread count stays as asked: a later start with more segments may use them all.
    const uint32_t threads = std::min(preference.threadCount, pending);
    globalData_.resetWorkerProgress(threads);
    logTrace(logger_, L"Number of downloader threads are %d", threads);
    if (!pool_.createThreads(threads)) {
        logTrace(logger_, L"failed to init thread pool");
        uninit();
        return kResultSetupFailed;
    }

    setBothStates(DownloadState::Running);
    if (!runThisThread()) {
        logError(logger_, L"FileDownloadManager::runThisThread: failed to create a new thread. Fatal Error");
        uninit();
        return kResultSetupFailed;
    }
    globalData_.notifyListeners(kEventStart, nullptr, 0);
    return kResultSuccess;
}

bool FileDownloadManager::runThisThread() { return monitorThread_.start([this] { monitor(); }); }

void FileDownloadManager::joinMonitor() {
    if (!monitorThread_.joinable()) return;
    if (monitorThread_.isCurrentThread()) return;  // never waits for itself
    monitorThread_.wait();
}

int32_t FileDownloadManager::pause() {
    std::unique_lock lock(lock_, std::defer_lock);
    if (!lockUnlessStopping(lock)) return kResultNothingToDo;
    if (!initialised_) return kResultNotInitialised;
    if (state_ != DownloadState::Running) {
        logTrace(logger_, L"DLE is not running. so, cannot pause it now");
        return kResultNothingToDo;
    }
    setState(DownloadState::PauseRequested);
    pool_.pauseAll();
    if (serializer_) serializer_->pause();
    setBothStates(DownloadState::Paused);
    globalData_.resetSingleStreamProgress();
    return kResultSuccess;
}

void FileDownloadManager::stopWorkers() {
    // Once every segment is written the serializer has nothing left to do, so it is told to stop with the
    // workers and both end at once; otherwise it goes on writing what they hand over until they end.
    const bool serializerDone = serializer_ && globalData_.pendingSegments.load() <= 0;
    bool serializerStopped = true;
    if (serializerDone) serializerStopped = serializer_->stop();
    pool_.stopAll();
    if (serializer_) {
        if (!serializerDone) serializerStopped = serializer_->stop();
        if (!serializerStopped) logTrace(logger_, L"Failed to terminate the file serializer thread.");
        logTrace(logger_, L"waiting to terminate file serializer job");
        serializer_->forceStop();
    }
}

int32_t FileDownloadManager::terminateSerializer(bool reportIdle) {
    if (!initialised_) return kResultNotInitialised;
    setState(DownloadState::Stopping);
    stopWorkers();
    int32_t result = kResultSuccess;
    if (!globalData_.close()) {
        logError(logger_, L"failed to close the download global data");
        result = kResultPlanningFailed;
    }
    setState(DownloadState::Idle);
    if (reportIdle) globalData_.setReportedState(DownloadState::Idle);
    return result;
}

int32_t FileDownloadManager::stop() {
    requestStop();
    std::lock_guard guard(lock_);
    if (!initialised_) return kResultNotInitialised;
    if (state_ == DownloadState::Idle) {
        logTrace(logger_, L"already stopped. No need to stop now");
        joinMonitor();
        return kResultNothingToDo;
    }
    const int32_t terminated = terminateSerializer(true);
    if (terminated < 0) {
        logTrace(logger_, L"failed to stop the file downloader");
        return terminated;
    }
    globalData_.cleanup();
    joinMonitor();
    setState(DownloadState::Idle);
    return kResultSuccess;
}

int32_t FileDownloadManager::uninit() {
    requestStop();
    std::lock_guard guard(lock_);
    if (!initialised_) return kResultSuccess;
    const DownloadState current = state_;
    if (current != DownloadState::Completed && current != DownloadState::Idle && current != DownloadState::Stopping &&
        current != DownloadState::Failed) {
        logTrace(logger_, L"download is not complete and hence stopping the download now");
        terminateSerializer(true);
    }
    stopWorkers();
    joinMonitor();
    (void)globalData_.close();
    // Its idle connections go back to the library, for the other handles' downloads.
    (void)globalData_.session().closeSession();
    setBothStates(DownloadState::Idle);
    initialised_ = false;
    return kResultSuccess;
}

int32_t FileDownloadManager::progress(DownloadProgress& progress) const {
    if (!initialised_) return kResultNothingToDo;
    progress = globalData_.progress();
    return kResultSuccess;
}

bool FileDownloadManager::hasETagChanged() {
    EffectiveDownloadPreference& preference = globalData_.preference();
    HttpDownloader downloader(&globalData_.session(), &preference);
    globalData_.queries().attach(&downloader);
    struct Detach {
        QueryCanceller& queries;
        ~Detach() { queries.detach(); }
    } detach{globalData_.queries()};
    // A failed or answerless re-check proves nothing: the data is kept and the real error reported.
    if (globalData_.queries().cancelled() || !downloader.init(&globalData_.session(), &preference)) {
        logTrace(logger_, L"fetchETAGValueFromServer: failed to init the http downloader to get the ETAG value");
        return false;
    }
    if (!downloader.sendAndReceive(preference.urlPath, L"HEAD", preference.extraHeaderText, false)) {
        logTrace(logger_,
                 L"fetchETAGValueFromServer: failed to create and send the new request to get the ETAG value");
        return false;
    }
    std::wstring current;
    if (!downloader.retrieveHeaderFromHttpRequest(L"ETag", current) || current.empty()) {
        logTrace(logger_, L"fetchETAGValueFromServer: failed to get the ETAG value from the head request");
        return false;
    }
    const std::wstring stored = globalData_.responseHeader(L"ETag");
    return !stored.empty() && current != stored;
}

}  // namespace download
