#pragma once

// The download workers of one download, all on job queue 0, switched between active and paused for the
// adaptive controller. Called by the manager and the monitor thread; the pool lock serialises its
// operations. `stopAll` asks every worker to stop before it waits for any, so busy workers end together;
// their threads are kept, idle, for the next `createThreads`.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "download/WorkerThread.h"
#include "platform/CriticalSection.h"

namespace orra {
class AbstractLogger;
}

namespace download {

class JobPoolContainer;

class WorkerThreadPool {
public:
    WorkerThreadPool(JobPoolContainer& jobPool, orra::AbstractLogger* logger = nullptr);
    ~WorkerThreadPool();
    WorkerThreadPool(const WorkerThreadPool&) = delete;
    WorkerThreadPool& operator=(const WorkerThreadPool&) = delete;

    // Replaces the current workers by `count` idle ones, indexed 0..count-1.
    [[nodiscard]] bool createThreads(uint32_t count);
    void activateAll();
    void activateNext();
    void deactivateLast();
    // Pauses every worker and waits until each has acknowledged.
    void pauseAll();
    void resumeActive();
    void stopAll();
    void cancelJobOfThread(uint32_t index);

    [[nodiscard]] uint32_t activeThreadCount() const { return activeCount_.load(std::memory_order_acquire); }
    [[nodiscard]] uint32_t threadCount() const { return workerCount_.load(std::memory_order_acquire); }
    [[nodiscard]] bool isActive(uint32_t index) const;

private:
    struct Entry {
        std::unique_ptr<WorkerThread> worker;
        bool active = false;
    };
    void stopAllLocked();

    JobPoolContainer& jobPool_;
    orra::AbstractLogger* const logger_;
    std::atomic<uint32_t> workerCount_{0};
    std::atomic<uint32_t> activeCount_{0};

    mutable platform::CriticalSection lock_;
    // Guarded by lock_.
    bool created_ = false;
    std::map<uint32_t, Entry> workers_;
    std::vector<std::unique_ptr<WorkerThread>> idle_;  // stopped workers whose threads wait for reuse
};

}  // namespace download
