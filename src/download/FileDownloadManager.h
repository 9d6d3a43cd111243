#pragma once

// Runs one file download: owns its global data, the worker pool, the serializer worker and the monitor
// thread, and carries the download through its states. The caller's thread calls the public operations
// (serialised by the manager's lock, except the progress and error readers, which any thread may call
// at any time). The monitor thread takes the lock only to pause, complete or end the download, and gives
// way at once to a stop: `stop` and `uninit` signal it before they lock, and always wait for it. The
// threads stay, idle, for the handle's next download and end with the manager.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>

#include "download/DownloadGlobalData.h"
#include "download/DownloadRecords.h"
#include "download/TaskThread.h"
#include "download/WorkerThread.h"
#include "download/WorkerThreadPool.h"
#include "platform/CriticalSection.h"
#include "platform/Event.h"

namespace orra {
class AbstractLogger;
}

namespace download {

class AdaptiveThreadController;
class HttpConnectionShelf;

// Result codes of the public operations.
inline constexpr int32_t kResultSuccess = 0;
inline constexpr int32_t kResultSetupFailed = -1;
inline constexpr int32_t kResultPlanningFailed = -2;
inline constexpr int32_t kResultInvalidArgument = -3;
inline constexpr int32_t kResultNotInitialised = -4;
inline constexpr int32_t kResultNothingToDo = 10;
inline constexpr int32_t kResultRunning = 20;
inline constexpr int32_t kResultAlreadyDone = 30;

// A busy worker without activity for this long has its job cancelled.
inline constexpr int64_t kHungWorkerSeconds = 56;
inline constexpr uint32_t kDeadConnectionLimit = 100;

class FileDownloadManager {
public:
    // With a shelf, the downloads reuse the idle connections of their library reference.
    explicit FileDownloadManager(orra::AbstractLogger* logger, std::shared_ptr<HttpConnectionShelf> shelf = nullptr);
    ~FileDownloadManager();
    FileDownloadManager(const FileDownloadManager&) = delete;
    FileDownloadManager& operator=(const FileDownloadManager&) = delete;

    [[nodiscard]] int32_t init(const DownloadInput& input);
    [[nodiscard]] int32_t setPreference(const DownloadPreference& preference);
    [[nodiscard]] int32_t start();
    [[nodiscard]] int32_t stop();
    int32_t uninit();
    // Called from the monitor thread's error processing.
    [[nodiscard]] int32_t pause();

    // Any thread, without the lock. 10 when not initialised (the record is left as it was).
    int32_t progress(DownloadProgress& progress) const;
    [[nodiscard]] DownloadErrorInfo errorInfo() const { return globalData_.errorInfo(); }

    [[nodiscard]] DownloadState state() const { return state_.load(); }
    [[nodiscard]] bool isInitialised() const { return initialised_.load(); }
    [[nodiscard]] DownloadGlobalData& globalData() { return globalData_; }
    [[nodiscard]] const WorkerThreadPool& pool() const { return pool_; }
    // Known once `start` has queried the size; 0 for a stream of unknown size.
    [[nodiscard]] uint64_t bytesToDownload() const { return bytesToDownload_.load(); }

    // True only when the server now names an ETag that differs from the one the data was fetched with.
    [[nodiscard]] bool hasETagChanged();

private:
    [[nodiscard]] bool runThisThread();
    void monitor();
    void monitorTick(uint32_t tick, bool& stopFlag);
    void processNextErrors(bool& stopFlag);
    void handleFatalError(DownloadErrorInfo decision, ErrorType errorType, bool& stopFlag);
    void backOffWhenOverloaded();
    void watchdog();
    void adaptiveStep();
    void completeDownload();
    // Stops workers and serializer and closes the global data; the reported state goes to Idle only when
    // asked, so a download that is about to complete or end never shows Idle to its client meanwhile.
    int32_t terminateSerializer(bool reportIdle);
    void stopWorkers();
    void joinMonitor();
    // The monitor's way into the lock: gives up as soon as a stop or uninit is under way.
    [[nodiscard]] bool lockUnlessStopping(std::unique_lock<platform::CriticalSection>& lock);
    void requestStop();
    void notifyProgress();
    void notifyQueues();
    void setState(DownloadState state) { state_.store(state); }
    void setBothStates(DownloadState state);

    orra::AbstractLogger* const logger_;

    TaskThread monitorThread_;  // started and waited for under lock_
    std::atomic<bool> initialised_{false};
    platform::CriticalSection lock_;

    // Monitor thread only.
    uint32_t deadConnectionCount_ = 0;
    uint32_t adaptiveTickCount_ = 0;
    AdaptiveThreadController* controller_ = nullptr;

    DownloadGlobalData globalData_;
    WorkerThreadPool pool_;
    std::unique_ptr<WorkerThread> serializer_;  // made once, under lock_
    std::chrono::steady_clock::time_point startTime_;  // under lock_
    std::atomic<DownloadState> state_{DownloadState::Idle};
    std::atomic<uint64_t> bytesToDownload_{0};  // published for readers on other threads

    // Set by stop and uninit before they take the lock; cleared by start.
    std::atomic<bool> stopRequested_{false};
    platform::Event stopSignal_{platform::ResetMode::Manual};
};

}  // namespace download
