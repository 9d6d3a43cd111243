#include "download/JobPoolContainer.h"

#include <algorithm>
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
    std::lock_guard guard(target.lock);
    if (atFront) {
        target.jobs.push_front(std::move(job));
    } else {
        target.jobs.push_back(std::move(job));
    }
    // One parked worker that takes jobs: a paused or stopped one, or one busy with a job, is left alone.
    wakeTakerLocked(queueIndex);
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

std::unique_lock<std::mutex> JobPoolContainer::lockQueue(uint32_t queueIndex) {
    return std::unique_lock(queue(queueIndex).lock);
}

bool JobPoolContainer::popLocked(uint32_t queueIndex, std::unique_ptr<BaseJob>& job) {
    Queue& source = queue(queueIndex);
    if (source.jobs.empty()) return false;
    job = std::move(source.jobs.front());
    source.jobs.pop_front();
    return true;
}

bool JobPoolContainer::hasJobsLocked(uint32_t queueIndex) const { return !queue(queueIndex).jobs.empty(); }

void JobPoolContainer::park(std::unique_lock<std::mutex>& lock, uint32_t queueIndex, std::condition_variable& wake,
                            std::optional<std::chrono::milliseconds> timeout,
                            const std::function<bool()>& takesJobs) {
    Queue& source = queue(queueIndex);
    source.parked.push_back({&takesJobs, &wake});
    if (timeout) {
        wake.wait_for(lock, *timeout);
    } else {
        wake.wait(lock);
    }
    std::erase_if(source.parked, [&](const Queue::Parked& entry) { return entry.wake == &wake; });
}

void JobPoolContainer::wakeTakerLocked(uint32_t queueIndex) {
    Queue& target = queue(queueIndex);
    auto taker = std::find_if(target.parked.begin(), target.parked.end(),
                              [](const Queue::Parked& entry) { return (*entry.takesJobs)(); });
    if (taker == target.parked.end()) return;
    // Notified under the lock: the worker, and its wake-up, may be gone once the lock is free.
    taker->wake->notify_one();
    // Out of the list, so the next job wakes another worker.
    target.parked.erase(taker);
}

}  // namespace download
