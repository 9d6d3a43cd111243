#include "download/WorkerThread.h"

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <system_error>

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
    if (!thread_.joinable()) return;
    if (started_) {
        setState(WorkerState::StopRequested);
        waitUntilParked();
    }
    endThread();
}

bool WorkerThread::init(uint32_t queueIndex, JobPoolContainer* jobPool) {
    if (!jobPool || queueIndex > kSerializationQueue) {
        logError(logger_, L"WorkerThread::init : invalid paramters");
        initialised_ = false;
        return false;
    }
    // Written only while there is no thread, which reads them; one parked on another queue would never
    // hear of this one's jobs.
    if (jobPool != jobPool_ || queueIndex != queueIndex_) {
        if (thread_.joinable()) endThread();
        queueIndex_ = queueIndex;
        jobPool_ = jobPool;
    }
    initialised_ = true;
    return true;
}

bool WorkerThread::changeState(const std::function<bool(WorkerState&)>& change) {
    bool wake = false;
    {
        std::unique_lock lock = jobPool_->lockQueue(queueIndex_);
        // The thread's own changes (acknowledging a pause, a back-off) are made without the lock.
        WorkerState current = state();
        WorkerState next = current;
        do {
            next = current;
            if (!change(next)) return false;
        } while (!state_.compare_exchange_weak(current, next, std::memory_order_acq_rel));
        if (!parked_) {
            wake = true;  // a retry's pause ends at once
        } else if (next == WorkerState::PauseRequested) {
            // Parked, the thread holds no job: a pause is done at once, and it wakes only to run a job.
            state_.store(WorkerState::Paused, std::memory_order_release);
        } else {
            wake = next == WorkerState::Running && jobPool_->hasJobsLocked(queueIndex_);
        }
    }
    // Told after the lock is free, so the thread does not wake only to wait for it. Its controller, the
    // caller, is the one that could destroy it.
    if (wake) wake_.notify_all();
    return true;
}

void WorkerThread::setState(WorkerState target) {
    (void)changeState([target](WorkerState& state) {
        state = target;
        return true;
    });
}

bool WorkerThread::moveUnlessStopped(WorkerState target) {
    return initialised_ && changeState([target](WorkerState& state) {
               if (state == WorkerState::Stopped || state == WorkerState::StopRequested) return false;
               state = target;
               return true;
           });
}

bool WorkerThread::run() {
    if (!initialised_) {
        logError(logger_, L"Thread is not initialized, so it cannot run");
        return false;
    }
    if (started_) {
        logTrace(logger_, L"thread (%d) is already running. Closing it first", id());
        forceStop();
    }
    if (thread_.joinable()) {
        // Parked since the last stop: paused from now on, without a wake-up.
        setState(WorkerState::Paused);
    } else {
        state_.store(WorkerState::Paused, std::memory_order_release);
        try {
            thread_ = std::thread([this] { threadProc(); });
        } catch (const std::system_error&) {
            logError(logger_, L"failed to create a new thread. Fatal Error");
            return false;
        }
    }
    started_ = true;
    setId(static_cast<uint32_t>(std::hash<std::thread::id>{}(thread_.get_id())));
    return true;
}

bool WorkerThread::pause() {
    if (!moveUnlessStopped(WorkerState::PauseRequested)) {
        logTrace(logger_, L"thread is either stopped or not initialized");
        return false;
    }
    logTrace(logger_, L"pausing the thread (%d)", id());
    std::lock_guard guard(lock_);
    if (currentJob_) currentJob_->pauseJob();
    return true;
}

bool WorkerThread::resume() {
    if (!moveUnlessStopped(WorkerState::Running)) {
        logInfo(logger_, L"thread is either stopped or not initialized");
        return false;
    }
    logTrace(logger_, L"running the thread (%d)", id());
    std::lock_guard guard(lock_);
    if (currentJob_) currentJob_->resumeJob();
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
    if (thread_.joinable()) waitUntilParked();
    state_.store(WorkerState::Stopped, std::memory_order_release);
    started_ = false;
    return true;
}

void WorkerThread::waitUntilParked() {
    std::unique_lock lock = jobPool_->lockQueue(queueIndex_);
    auto parked = [this] { return parked_; };
    if (parkedChanged_.wait_for(lock, kJoinWarning, parked)) return;
    // Never killed: a killed thread would keep its locks. Say so and keep waiting.
    logInfo(logger_, L"Forcing the thread (%d) to terminate forcibly. Thread seem to get hanged. Error - %d", id(),
            static_cast<int>(kJoinWarning.count()));
    logError(logger_, L"thread (%d) is still running its job; waiting for it to end", id());
    parkedChanged_.wait(lock, parked);
}

void WorkerThread::endThread() {
    {
        std::unique_lock lock = jobPool_->lockQueue(queueIndex_);
        exiting_ = true;
        wake_.notify_all();
    }
    thread_.join();
    // No thread from here on, so no lock is needed.
    exiting_ = false;
    parked_ = false;
}

void WorkerThread::cancelCurrentJob() {
    std::lock_guard guard(lock_);
    if (currentJob_) currentJob_->terminateJob();
}

void WorkerThread::waitForStateChange(WorkerState from) {
    std::unique_lock lock = jobPool_->lockQueue(queueIndex_);
    wake_.wait_for(lock, kIdleWait, [&] { return state() != from || exiting_; });
}

void WorkerThread::threadProc() {
    for (;;) {
        std::unique_ptr<BaseJob> job;
        {
            std::unique_lock lock = jobPool_->lockQueue(queueIndex_);
            job = nextJob(lock);
        }
        if (!job) return;
        runJob(std::move(job));
    }
}

std::unique_ptr<BaseJob> WorkerThread::nextJob(std::unique_lock<std::mutex>& lock) {
    std::unique_ptr<BaseJob> job;
    while (!exiting_) {
        const WorkerState current = state();
        if (current == WorkerState::PauseRequested) {
            state_.store(WorkerState::Paused, std::memory_order_release);
            continue;
        }
        if (current == WorkerState::Running && jobPool_->popLocked(queueIndex_, job)) {
            parked_ = false;
            return job;
        }
        // Woken for a job it no longer takes: another parked worker may.
        if (current != WorkerState::Running && jobPool_->hasJobsLocked(queueIndex_)) {
            jobPool_->wakeTakerLocked(queueIndex_);
        }
        if (!parked_) {
            parked_ = true;
            parkedChanged_.notify_all();
        }
        // A stopped worker waits for its next download however long that takes; an idle one in a
        // download also looks every 100 ms.
        const bool stopped = current == WorkerState::Stopped || current == WorkerState::StopRequested;
        jobPool_->park(lock, queueIndex_, wake_, stopped ? std::nullopt : std::optional(kIdleWait), takesJobs_);
    }
    parked_ = false;
    return nullptr;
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
