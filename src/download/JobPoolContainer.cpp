#include "download/JobPoolContainer.h"

#include <vector>

#include "download/EngineLog.h"

namespace download {

JobPoolContainer::JobPoolContainer(orra::AbstractLogger* logger) : logger_(logger) {}

JobPoolContainer::~JobPoolContainer() { clear(); }

JobPoolContainer::Queue& JobPoolContainer::queue(uint32_t queueIndex) {
    return queues_[queueIndex == kDownloadQueue ? 0 : 1];
}

const JobPoolContainer::Queue& JobPoolContainer::queue(uint32_t queueIndex) const {
    return queues_[queueIndex == kDownloadQueue ? 0 : 1];
}

bool JobPoolContainer::enqueue(std::unique_ptr<BaseJob> job, uint32_t queueIndex, bool atFront) {
    Queue& target = queue(queueIndex);
    {
        std::lock_guard guard(target.lock);
        if (atFront) {
            target.jobs.push_front(std::move(job));
        } else {
            target.jobs.push_back(std::move(job));
        }
    }
    // Every waiter: a paused worker on this queue ignores jobs, so one wake-up could be lost on it.
    target.changed.notify_all();
    return true;
}

bool JobPoolContainer::enqueueJob(std::unique_ptr<BaseJob> job, uint32_t queueIndex) {
    if (!job) {
        logError(logger_, L"JobPoolContainer::enqueueJob : invalid parameters. ");
        return false;
    }
    return enqueue(std::move(job), queueIndex, false);
}

bool JobPoolContainer::enqueueJobAtFront(std::unique_ptr<BaseJob> job, uint32_t queueIndex) {
    if (!job) {
        logError(logger_, L"JobPoolContainer::enqueueJobAtFront : invalid parameters. ");
        return false;
    }
    return enqueue(std::move(job), queueIndex, true);
}

bool JobPoolContainer::popNextJob(std::unique_ptr<BaseJob>& job, uint32_t queueIndex) {
    Queue& source = queue(queueIndex);
    std::lock_guard guard(source.lock);
    if (source.jobs.empty()) return false;
    job = std::move(source.jobs.front());
    source.jobs.pop_front();
    return true;
}

uint32_t JobPoolContainer::getQueueSize(uint32_t queueIndex) const {
    const Queue& source = queue(queueIndex);
    std::lock_guard guard(source.lock);
    return static_cast<uint32_t>(source.jobs.size());
}

void JobPoolContainer::clear() {
    for (Queue& source : queues_) {
        std::deque<std::unique_ptr<BaseJob>> taken;
        {
            std::lock_guard guard(source.lock);
            taken.swap(source.jobs);
        }
        // Destroyed here, outside the queue's lock.
    }
}

void JobPoolContainer::waitForJob(uint32_t queueIndex, std::chrono::milliseconds timeout,
                                  const std::function<bool()>& interrupted) {
    Queue& source = queue(queueIndex);
    std::unique_lock guard(source.lock);
    source.changed.wait_for(guard, timeout, [&] { return !source.jobs.empty() || interrupted(); });
}

void JobPoolContainer::waitForWake(uint32_t queueIndex, std::chrono::milliseconds timeout,
                                   const std::function<bool()>& woken) {
    Queue& source = queue(queueIndex);
    std::unique_lock guard(source.lock);
    source.changed.wait_for(guard, timeout, woken);
}

void JobPoolContainer::wakeWaiters(uint32_t queueIndex) {
    Queue& target = queue(queueIndex);
    { std::lock_guard guard(target.lock); }
    target.changed.notify_all();
}

}  // namespace download
