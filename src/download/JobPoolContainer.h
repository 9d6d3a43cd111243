#pragma once

// The two job queues of one download: queue 0 holds download jobs, queue 1 serialization jobs. Any thread
// may queue and pop; each queue has its own lock, held only for the queue operation, and jobs are
// destroyed outside it. A worker with nothing to do waits on its queue until a job arrives, it is woken
// (`wakeWaiters`, after a change of its own state), or the time-out passes. The container owns the jobs.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "download/BaseJob.h"

namespace orra {
class AbstractLogger;
}

namespace download {

inline constexpr uint32_t kDownloadQueue = 0;
inline constexpr uint32_t kSerializationQueue = 1;

class JobPoolContainer {
public:
    explicit JobPoolContainer(orra::AbstractLogger* logger = nullptr);
    ~JobPoolContainer();
    JobPoolContainer(const JobPoolContainer&) = delete;
    JobPoolContainer& operator=(const JobPoolContainer&) = delete;

    // A null job is refused. An index other than 0 names the serialization queue.
    [[nodiscard]] bool enqueueJob(std::unique_ptr<BaseJob> job, uint32_t queueIndex);
    [[nodiscard]] bool enqueueJobAtFront(std::unique_ptr<BaseJob> job, uint32_t queueIndex);
    // False when the queue is empty.
    [[nodiscard]] bool popNextJob(std::unique_ptr<BaseJob>& job, uint32_t queueIndex);
    [[nodiscard]] uint32_t getQueueSize(uint32_t queueIndex) const;
    void clear();

    // Returns once the queue holds a job, `interrupted` answers true (asked under the queue's lock, so a
    // change followed by `wakeWaiters` is never missed) or `timeout` passed.
    void waitForJob(uint32_t queueIndex, std::chrono::milliseconds timeout, const std::function<bool()>& interrupted);
    // The same without regard to the queue's jobs (a paused worker waiting to be resumed).
    void waitForWake(uint32_t queueIndex, std::chrono::milliseconds timeout, const std::function<bool()>& woken);
    void wakeWaiters(uint32_t queueIndex);

private:
    struct Queue {
        mutable std::mutex lock;
        std::condition_variable changed;
        std::deque<std::unique_ptr<BaseJob>> jobs;  // guarded by lock
    };
    [[nodiscard]] Queue& queue(uint32_t queueIndex);
    [[nodiscard]] const Queue& queue(uint32_t queueIndex) const;
    [[nodiscard]] bool enqueue(std::unique_ptr<BaseJob> job, uint32_t queueIndex, bool atFront);

    orra::AbstractLogger* const logger_;
    Queue queues_[2];
};

}  // namespace download
