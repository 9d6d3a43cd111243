#pragma once

// The two job queues of one download: queue 0 holds download jobs, queue 1 serialization jobs. Any thread
// may queue and pop; each queue has its own lock, held only for the queue operation, and jobs are
// destroyed outside it. A worker with nothing to do parks on its queue: under the queue's lock, so that
// its controller can change a parked worker's state without waking it, and a new job wakes only the
// parked workers that would take it. The container owns the jobs.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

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

    // The queue's lock, under which a worker parks and its controller changes a parked worker's state.
    [[nodiscard]] std::unique_lock<std::mutex> lockQueue(uint32_t queueIndex);
    // With the lock held: the front job; false when the queue is empty.
    [[nodiscard]] bool popLocked(uint32_t queueIndex, std::unique_ptr<BaseJob>& job);
    [[nodiscard]] bool hasJobsLocked(uint32_t queueIndex) const;
    // With the lock held: waits on `wake` until it is notified or `timeout`, when given, passed. Meanwhile
    // a job queued while `takesJobs` answers true (asked under the lock) notifies it.
    void park(std::unique_lock<std::mutex>& lock, uint32_t queueIndex, std::condition_variable& wake,
              std::optional<std::chrono::milliseconds> timeout, const std::function<bool()>& takesJobs);
    // With the lock held: wakes one parked thread that takes jobs, when there is one.
    void wakeTakerLocked(uint32_t queueIndex);

private:
    struct Queue {
        mutable std::mutex lock;
        std::deque<std::unique_ptr<BaseJob>> jobs;  // guarded by lock
        struct Parked {
            const std::function<bool()>* takesJobs;
            std::condition_variable* wake;
        };
        std::vector<Parked> parked;  // guarded by lock; a thread woken for a job leaves it at once
    };
    [[nodiscard]] Queue& queue(uint32_t queueIndex);
    [[nodiscard]] const Queue& queue(uint32_t queueIndex) const;
    [[nodiscard]] bool enqueue(std::unique_ptr<BaseJob> job, uint32_t queueIndex, bool atFront);

    orra::AbstractLogger* const logger_;
    Queue queues_[2];
};

}  // namespace download
