// FileDownloadManager: the monitor thread, which watches a running download on a 10 ms tick, applies the
// error decisions, cancels hung jobs, steers the active thread count and completes the download.

#include <algorithm>
#include <mutex>
#include <optional>

#include "download/AdaptiveThreadController.h"
#include "download/EngineLog.h"
#include "download/FileDownloadManager.h"
#include "download/GzipCompletion.h"
#include "download/JobPoolContainer.h"

namespace download {

namespace {

using std::chrono::milliseconds;

constexpr milliseconds kTick{10};
constexpr milliseconds kPausedWait{100};
constexpr uint32_t kTicksPerRound = 100;
// This many "too busy" answers (503, 429) between two error passes halve the active threads.
constexpr uint32_t kOverloadAnswersBeforeBackOff = 2;

int64_t monotonicSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool isAdaptiveTick(uint32_t tick, uint8_t algorithm) {
    if (algorithm != 0) return tick == 33 || tick == 66 || tick == 99;
    return tick == 50;
}

}  // namespace

void FileDownloadManager::notifyProgress() {
    const uint64_t progress[2] = {globalData_.downloadedBytes.load(), globalData_.bytesToDownload()};
    globalData_.notifyListeners(kEventProgress, progress, sizeof(progress));
}

void FileDownloadManager::notifyQueues() {
    const uint32_t counts[3] = {globalData_.jobPool().getQueueSize(kSerializationQueue), pool_.activeThreadCount(),
                                globalData_.jobPool().getQueueSize(kDownloadQueue)};
    globalData_.notifyListeners(kEventQueues, counts, sizeof(counts));
    for (uint32_t index = 0; index < globalData_.workerProgressCount(); ++index) {
        const uint32_t thread[2] = {index, globalData_.workerProgress(index).busy.load() ? 1u : 0u};
        globalData_.notifyListeners(kEventThread, thread, sizeof(thread));
    }
}

void FileDownloadManager::monitor() {
    AdaptiveThreadController controller(
        AdaptiveThreadController::Inputs{
            [this] { return globalData_.receivedBytes.load(); },
            [this] { return globalData_.jobPool().getQueueSize(kSerializationQueue); },
            {},
        },
        logger_);
    controller_ = &controller;
    deadConnectionCount_ = 0;
    adaptiveTickCount_ = 0;

    if (globalData_.preference().adaptiveThreadControl) {
        const uint32_t half = (pool_.threadCount() + 1) / 2;
        for (uint32_t i = 0; i < half; ++i) pool_.activateNext();
    } else {
        pool_.activateAll();
    }

    bool stopFlag = false;
    // A tick comes early when the last segment is written: a small file completes without waiting.
    platform::Event* const wakes[] = {&stopSignal_, &globalData_.allSegmentsWritten()};
    for (uint32_t tick = 1; state_ != DownloadState::Idle; tick = (tick + 1) % kTicksPerRound) {
        if (platform::Event::waitAny(wakes, kTick) == std::optional<size_t>(0)) break;
        const DownloadState current = state_;
        if (current == DownloadState::Stopping || stopFlag) break;
        monitorTick(tick, stopFlag);
        if (stopFlag) break;
    }
    controller_ = nullptr;
}

void FileDownloadManager::monitorTick(uint32_t tick, bool& stopFlag) {
    if (tick % 20 == 0 && initialised_) notifyProgress();
    if (tick == 10) notifyQueues();
    DownloadState current = state_;
    if (current == DownloadState::PauseRequested) {
        setBothStates(DownloadState::Paused);
        current = DownloadState::Paused;
    }
    if (current == DownloadState::Paused) {
        (void)stopSignal_.wait(kPausedWait);
        return;
    }
    if (current != DownloadState::Running) return;
    if (globalData_.pendingSegments.load() > 0) {
        if (tick % 50 == 0) processNextErrors(stopFlag);
        if (tick == 20 && !stopFlag) watchdog();
        if (!stopFlag && !globalData_.isSingleStream() && isAdaptiveTick(tick, globalData_.preference().algorithm)) {
            adaptiveStep();
        }
        return;
    }
    completeDownload();
    stopFlag = true;
}

void FileDownloadManager::processNextErrors(bool& stopFlag) {
    DownloadErrorInfo decision;
    ErrorType errorType = ErrorType::None;
    const ErrorAction action = globalData_.takeNextErrorDecision(decision, errorType);
    backOffWhenOverloaded();
    if (action == ErrorAction::NoError) return;
    globalData_.resetSingleStreamProgress();  // a single stream starts again from its first byte
    switch (action) {
    case ErrorAction::PauseAndReport:
        if (pause() == kResultSuccess) {
            globalData_.dropErrorsOfType(errorType);
            globalData_.setErrorInfo(decision);
            globalData_.notifyListeners(kEventError, &decision, sizeof(decision));
        }
        return;
    case ErrorAction::RetryNow:
        logInfo(logger_, L"some intermittent error. Retrying now. Error code is %d and error type is %d",
                decision.systemCode, decision.code);
        return;
    case ErrorAction::Fatal:
        handleFatalError(decision, errorType, stopFlag);
        return;
    case ErrorAction::WaitAndResume:
        // Interruptible: a stop during the back-off ends the wait at once.
        if (stopSignal_.wait(std::chrono::seconds(decision.retryAfterSeconds)) == platform::WaitResult::Signalled) {
            return;
        }
        logInfo(logger_, L"some intermittent error. Retrying now (after wait). Error code is %d and error type is %d",
                decision.systemCode, decision.code);
        pool_.resumeActive();
        return;
    default:
        return;
    }
}

void FileDownloadManager::backOffWhenOverloaded() {
    // Several "too busy" answers since the last pass: the server is asking for fewer connections.
    if (globalData_.takeOverloadCount() < kOverloadAnswersBeforeBackOff) return;
    const uint32_t active = pool_.activeThreadCount();
    if (active <= 1) return;
    const uint32_t target = std::max<uint32_t>(1, active / 2);
    logInfo(logger_, L"server is overloaded. Halving the active thread count to %d", target);
    while (pool_.activeThreadCount() > target) pool_.deactivateLast();
    adaptiveTickCount_ = 0;
    if (controller_) controller_->setState(ControllerState::Nop);
}

void FileDownloadManager::handleFatalError(DownloadErrorInfo decision, ErrorType errorType, bool& stopFlag) {
    stopFlag = true;
    {
        std::unique_lock lock(lock_, std::defer_lock);
        if (!lockUnlessStopping(lock)) return;
        terminateSerializer(false);
        // Still stopping while the server is asked: a start meanwhile is refused instead of waiting
        // for this thread, which waits for the lock that start holds.
        setState(DownloadState::Stopping);
    }
    // The re-check runs without the lock, so a stop meanwhile is not held up by the server.
    // A range answered by another version already proves the change.
    const bool changed =
        errorType == ErrorType::FileChanged || (!globalData_.withoutSizeQuery() && hasETagChanged());
    std::unique_lock lock(lock_, std::defer_lock);
    if (!lockUnlessStopping(lock)) return;
    if (changed) {
        globalData_.cleanup();
        decision.code = kErrorFileChangedOnServer;
        decision.recoverable = 0;
        decision.action = static_cast<uint32_t>(ErrorAction::RestartFromScratch);
        decision.message = L"Bits have changed on the server. All files should be downloaded again now";
    }
    logTrace(logger_, L"Fatal error has occurred. Error code is %d and error type is %d", decision.systemCode,
             decision.code);
    globalData_.setReportedState(DownloadState::Fatal);
    globalData_.setErrorInfo(decision);
    globalData_.notifyListeners(kEventError, &decision, sizeof(decision));
    setState(DownloadState::Fatal);
}

void FileDownloadManager::watchdog() {
    if (globalData_.isSingleStream()) return;
    const int64_t now = monotonicSeconds();
    for (uint32_t index = 0; index < globalData_.workerProgressCount(); ++index) {
        const WorkerProgress& entry = globalData_.workerProgress(index);
        if (!entry.busy) continue;
        const int64_t lastActivity = entry.lastActivityTime;
        const int64_t reference = lastActivity != 0 ? lastActivity : entry.startTime.load();
        if (now - reference >= kHungWorkerSeconds) {
            logInfo(logger_,
                    L"Canceling the job for thread %d. The thread seems to be hanged since no activity for the last "
                    L"%ld seconds. time reported is %ld",
                    index, now - reference, reference);
            pool_.cancelJobOfThread(index);
            ++deadConnectionCount_;
        } else if (lastActivity != 0) {
            deadConnectionCount_ = 0;
        }
    }
    if (deadConnectionCount_ > kDeadConnectionLimit) {
        logInfo(logger_, L"dead connections count reached maximum limit of %d", kDeadConnectionLimit);
        ErrorRecord record;
        record.errorType = ErrorType::DeadConnections;
        record.systemCode = 503;
        record.message =
            L"Dead connections maximum limit reached. Either the server is not responding or the network bandwidth "
            L"is too low. Try after some time.";
        globalData_.recordError(record);
        deadConnectionCount_ = 0;
    }
}

void FileDownloadManager::adaptiveStep() {
    if (!controller_) return;
    const uint32_t active = pool_.activeThreadCount();
    ++adaptiveTickCount_;
    controller_->addSample();
    const auto statistics = controller_->statistics();
    globalData_.notifyListeners(kEventControllerStatistics, &statistics, sizeof(statistics));
    if (!globalData_.preference().adaptiveThreadControl || adaptiveTickCount_ <= active / 4 + 4) return;
    bool decided = false;
    const ControllerState decision = controller_->decide(decided);
    if (!decided) return;
    adaptiveTickCount_ = 0;
    if (decision == ControllerState::Excite) {
        if (active < pool_.threadCount()) {
            logInfo(logger_, L"incrementing the thread. now the active thread count is %d", active + 1);
            pool_.activateNext();
        } else {
            controller_->setState(ControllerState::Nop);
        }
    } else if (decision == ControllerState::Damp) {
        if (active > 1) {
            logInfo(logger_, L"decrementing the thread count. now the active thread count is %d", active - 1);
            pool_.deactivateLast();
        } else {
            controller_->setState(ControllerState::Nop);
        }
    }
}

void FileDownloadManager::completeDownload() {
    if (initialised_) notifyProgress();
    notifyQueues();
    std::unique_lock lock(lock_, std::defer_lock);
    if (!lockUnlessStopping(lock)) return;
    if (!globalData_.resumeFile().deleteMetaFile()) {
        logTrace(logger_, L"[WARN]: Failed to delete the dlrs file. May be due to some unclosed handle.");
    }
    terminateSerializer(false);

    bool placed = false;
    const std::wstring encoding = globalData_.responseHeader(L"Content-Encoding");
    if (globalData_.isSingleStream() && isGzipContentEncoding(encoding)) {
        logInfo(logger_, L"gzip encoding received in respose header. Going to unzip...");
        placed = globalData_.unzipDownloadedFile(L"");
    } else if (globalData_.isSingleStream() && !isIdentityContentEncoding(encoding)) {
        // Bytes the engine cannot decode are not the file: never renamed into place as if they were.
        logError(logger_, L"The response is encoded as %s, which cannot be decoded", encoding);
        globalData_.setErrorRecord(kErrorHttp, L"The response has a content encoding that cannot be decoded", 0, 0,
                                   ErrorAction::Fatal);
        globalData_.cleanup();
    } else {
        logInfo(logger_, L"No encoding received in respose header. Going to rename...");
        placed = globalData_.renameTemporaryFile(L"");
    }
    if (placed) {
        const std::wstring target = globalData_.targetFilePath();
        globalData_.notifyListeners(kEventCompletion, target.c_str(), (target.size() + 1) * sizeof(wchar_t));
        setBothStates(DownloadState::Completed);
        const double elapsed =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - startTime_).count();
        logInfo(logger_, L"File download complete: %s size: %llu Bytes, Time Taken:%lf milliseconds ",
                globalData_.preference().serverFullPath, globalData_.downloadedBytes.load(), elapsed);
    } else {
        logError(logger_, L"An error has occurred while renaming the temporary named downloaded file.");
        globalData_.setReportedState(DownloadState::Failed);
        const DownloadErrorInfo failure = globalData_.errorInfo();
        globalData_.notifyListeners(kEventError, &failure, sizeof(failure));
        setState(DownloadState::Failed);
    }
    notifyProgress();
}

}  // namespace download
