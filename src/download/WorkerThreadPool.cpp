#include "download/WorkerThreadPool.h"

#include <chrono>
#include <mutex>
#include <thread>

#include "download/EngineLog.h"
#include "download/JobPoolContainer.h"

namespace download {

WorkerThreadPool::WorkerThreadPool(JobPoolContainer& jobPool, orra::AbstractLogger* logger)
    : jobPool_(jobPool), logger_(logger) {}

WorkerThreadPool::~WorkerThreadPool() { stopAll(); }

bool WorkerThreadPool::createThreads(uint32_t count) {
    std::lock_guard guard(lock_);
    stopAllLocked();
    for (uint32_t index = 0; index < count; ++index) {
        std::unique_ptr<WorkerThread> worker;
        if (idle_.empty()) {
            worker = std::make_unique<WorkerThread>(logger_);
        } else {
            worker = std::move(idle_.back());
            idle_.pop_back();
        }
        if (!worker->init(kDownloadQueue, &jobPool_) || !worker->run()) {
            logError(logger_, L"Failed to create a new worker thead .");
            created_ = true;
            stopAllLocked();
            return false;
        }
        worker->setId(index);
        workers_[index] = Entry{std::move(worker), false};
    }
    workerCount_ = static_cast<uint32_t>(workers_.size());
    created_ = true;
    return true;
}

void WorkerThreadPool::activateAll() {
    std::lock_guard guard(lock_);
    for (auto& [index, entry] : workers_) {
        entry.worker->resume();
        entry.active = true;
    }
    activeCount_ = static_cast<uint32_t>(workers_.size());
    logInfo(logger_, L"thread count is %d and active thread count is %d", workerCount_.load(), activeCount_.load());
}

void WorkerThreadPool::activateNext() {
    logTrace(logger_, L"inside activate next thread api");
    std::lock_guard guard(lock_);
    for (auto& [index, entry] : workers_) {
        if (entry.active) continue;
        logTrace(logger_, L"activating a thread - %d", entry.worker->id());
        entry.worker->resume();
        entry.active = true;
        ++activeCount_;
        return;
    }
}

void WorkerThreadPool::deactivateLast() {
    std::lock_guard guard(lock_);
    for (auto it = workers_.rbegin(); it != workers_.rend(); ++it) {
        if (!it->second.active) continue;
        logTrace(logger_, L"deactivating a thread - %d", it->second.worker->id());
        it->second.worker->pause();
        it->second.active = false;
        --activeCount_;
        return;
    }
}

void WorkerThreadPool::pauseAll() {
    std::lock_guard guard(lock_);
    if (!created_) return;
    for (auto& [index, entry] : workers_) entry.worker->pause();
    for (;;) {
        uint32_t unsettled = 0;
        for (auto& [index, entry] : workers_) {
            const WorkerState state = entry.worker->state();
            if (state != WorkerState::Paused && state != WorkerState::Stopped) ++unsettled;
        }
        if (unsettled == 0) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void WorkerThreadPool::resumeActive() {
    std::lock_guard guard(lock_);
    for (auto& [index, entry] : workers_) {
        if (entry.active) entry.worker->resume();
    }
}

void WorkerThreadPool::stopAll() {
    std::lock_guard guard(lock_);
    stopAllLocked();
}

void WorkerThreadPool::stopAllLocked() {
    if (!created_) return;
    // Every worker first, so that their transfers end together; then each is waited for and kept.
    for (auto& [index, entry] : workers_) entry.worker->stop();
    for (auto& [index, entry] : workers_) entry.worker->forceStop();
    for (auto& [index, entry] : workers_) idle_.push_back(std::move(entry.worker));
    workers_.clear();
    workerCount_ = 0;
    activeCount_ = 0;
    created_ = false;
}

void WorkerThreadPool::cancelJobOfThread(uint32_t index) {
    std::lock_guard guard(lock_);
    auto it = workers_.find(index);
    if (it != workers_.end()) it->second.worker->cancelCurrentJob();
}

bool WorkerThreadPool::isActive(uint32_t index) const {
    std::lock_guard guard(lock_);
    auto it = workers_.find(index);
    return it != workers_.end() && it->second.active;
}

}  // namespace download
