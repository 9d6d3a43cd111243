#include "download/WorkerThread.h"

#include <chrono>
#include <functional>
#include <mutex>

#include "download/EngineLog.h"
#include "download/JobPoolContainer.h"

namespace download {

namespace {

constexpr std::chrono::milliseconds kIdleWait{100};
constexpr std::chrono::milliseconds kStopPoll{10};
constexpr int kPollsBeforeTerminate = 300;
constexpr int kPollsBeforeGivingUp = 1000;
constexpr std::chrono::milliseconds kJoinWarning{25000};

bool isJobStillRunning(JobState state) {
    return state == JobState::Running || state == JobState::StopRequested || state == JobState::PauseRequested;
}

}  // namespace

WorkerThread::WorkerThread(orra::AbstractLogger* logger) : logger_(logger) {}

WorkerThread::~WorkerThread() {
    if (thread_.joinable()) {
        setState(WorkerState::StopRequested);
        joinThread();
    }
}

bool WorkerThread::init(uint32_t queueIndex, JobPoolContainer* jobPool) {
    if (!jobPool || queueIndex > kSerializationQueue) {
        logError(logger_, L"WorkerThread::init : invalid paramters");
        initialised_ = false;
        return false;
    }
    queueIndex_ = queueIndex;
    jobPool_ = jobPool;
    initialised_ = true;
    return true;
}

void WorkerThread::setState(WorkerState state) {
    state_.store(state, std::memory_order_release);
    if (jobPool_) jobPool_->wakeWaiters(queueIndex_);
}

bool WorkerThread::run() {
    if (!initialised_) {
        logError(logger_, L"Thread is not initialized, so it cannot run");
        return false;
    }
    if (thread_.joinable()) {
        logTrace(logger_, L"thread (%d) is already running. Closing it first", id());
        forceStop();
    }
    state_.store(WorkerState::Paused, std::memory_order_release);
    if (!thread_.start([this] { threadProc(); })) {
        logError(logger_, L"failed to create a new thread. Fatal Error");
        return false;
    }
    setId(static_cast<uint32_t>(std::hash<std::thread::id>{}(thread_.id())));
    return true;
}

bool WorkerThread::pause() {
    WorkerState current = state();
    for (;;) {
        if (!initialised_ || current == WorkerState::Stopped || current == WorkerState::StopRequested) {
            logTrace(logger_, L"thread is either stopped or not initialized");
            return false;
        }
        if (state_.compare_exchange_weak(current, WorkerState::PauseRequested, std::memory_order_acq_rel)) break;
    }
    logTrace(logger_, L"pausing the thread (%d)", id());
    {
        std::lock_guard guard(lock_);
        if (currentJob_) currentJob_->pauseJob();
    }
    jobPool_->wakeWaiters(queueIndex_);
    return true;
}

bool WorkerThread::resume() {
    WorkerState current = state();
    for (;;) {
        if (!initialised_ || current == WorkerState::Stopped || current == WorkerState::StopRequested) {
            logInfo(logger_, L"thread is either stopped or not initialized");
            return false;
        }
        if (state_.compare_exchange_weak(current, WorkerState::Running, std::memory_order_acq_rel)) break;
    }
    logTrace(logger_, L"running the thread (%d)", id());
    {
        std::lock_guard guard(lock_);
        if (currentJob_) currentJob_->resumeJob();
    }
    jobPool_->wakeWaiters(queueIndex_);
    return true;
}

bool WorkerThread::stop() {
    if (!initialised_ || state() == WorkerState::Stopped) return true;
    setState(WorkerState::StopRequested);
    std::lock_guard guard(lock_);
    if (currentJob_) currentJob_->stopJob();
    return true;
}

bool WorkerThread::forceStop() {
    if (!initialised_) return true;
    setState(WorkerState::StopRequested);
    {
        std::lock_guard guard(lock_);
        if (currentJob_) {
            currentJob_->stopJob();
            // The worker's thread cannot drop the job while we hold the lock, so the pointer stays valid.
            for (int poll = 1; isJobStillRunning(currentJob_->state()); ++poll) {
                std::this_thread::sleep_for(kStopPoll);
                if (poll == kPollsBeforeTerminate) {
                    logInfo(logger_, L"forcing the job (%d) to terminate.", currentJob_->id());
                    currentJob_->terminateJob();
                }
                if (poll == kPollsBeforeGivingUp) {
                    logInfo(logger_, L"job (%d) is still not terminated. Closing the thread handle now",
                            currentJob_->id());
                    break;
                }
            }
        }
    }
    if (thread_.joinable()) joinThread();
    state_.store(WorkerState::Stopped, std::memory_order_release);
    return true;
}

void WorkerThread::joinThread() {
    if (thread_.waitFor(kJoinWarning)) return;
    // Never killed: a killed thread would keep its locks. Say so and keep waiting.
    logInfo(logger_, L"Forcing the thread (%d) to terminate forcibly. Thread seem to get hanged. Error - %d", id(),
            static_cast<int>(kJoinWarning.count()));
    logError(logger_, L"thread (%d) is still running its job; waiting for it to end", id());
    thread_.wait();
}

void WorkerThread::cancelCurrentJob() {
    std::lock_guard guard(lock_);
    if (currentJob_) currentJob_->terminateJob();
}

void WorkerThread::waitForStateChange(WorkerState from) {
    jobPool_->waitForWake(queueIndex_, kIdleWait, [&] { return state() != from; });
}

void WorkerThread::threadProc() {
    for (;;) {
        const WorkerState current = state();
        if (current == WorkerState::StopRequested || current == WorkerState::Stopped) break;
        if (current == WorkerState::PauseRequested) {
            WorkerState expected = WorkerState::PauseRequested;
            state_.compare_exchange_strong(expected, WorkerState::Paused, std::memory_order_acq_rel);
            continue;
        }
        if (current == WorkerState::Paused) {
            waitForStateChange(WorkerState::Paused);
            continue;
        }
        std::unique_ptr<BaseJob> job;
        if (!jobPool_->popNextJob(job, queueIndex_)) {
            jobPool_->waitForJob(queueIndex_, kIdleWait, [&] { return state() != WorkerState::Running; });
            continue;
        }
        runJob(std::move(job));
    }
}

void WorkerThread::runJob(std::unique_ptr<BaseJob> job) {
    {
        std::lock_guard guard(lock_);
        if (state() != WorkerState::Running) {
            requeue(std::move(job));
            return;
        }
        currentJob_ = job.get();
        job->markRunning();
    }
    const JobResult result = job->execute(id());
    {
        std::lock_guard guard(lock_);
        currentJob_ = nullptr;
    }
    switch (result) {
    case JobResult::Finished:
        return;  // the job is destroyed here
    case JobResult::TryAgain:
        if (job->state() == JobState::Error) {
            logInfo(logger_, L"WorkerThread::ThreadProc Current job is in Error State which is not recoverable");
            return;
        }
        requeue(std::move(job));
        // A short pause before the retry, so a failing server or disk is not hammered in a tight loop
        // until the monitor decides; a change of the worker's state ends it at once.
        waitForStateChange(WorkerState::Running);
        return;
    case JobResult::Paused:
        if (job->state() == JobState::Paused) {
            WorkerState expected = WorkerState::Running;
            state_.compare_exchange_strong(expected, WorkerState::Paused, std::memory_order_acq_rel);
        }
        requeue(std::move(job));
        return;
    case JobResult::Requeue:
        requeue(std::move(job));
        return;
    }
}

void WorkerThread::requeue(std::unique_ptr<BaseJob> job) {
    // Back to the front of the worker's own queue: a serializer job must never reach a download worker.
    (void)jobPool_->enqueueJobAtFront(std::move(job), queueIndex_);
}

}  // namespace download
