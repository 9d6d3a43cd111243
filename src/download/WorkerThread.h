#pragma once

// A thread that takes jobs from one queue of a download's JobPoolContainer and runs them: queue 0 for
// download jobs, queue 1 for the serializer. The controlling thread (manager, pool, monitor) calls every
// operation; the worker's own thread only runs jobs. A worker with no job to run parks on its queue, and
// a parked worker is paused, resumed and stopped by its controller without being woken: it wakes only
// when it is running and a job waits for it. `forceStop` always waits until the thread has put its job
// down: a worker is never abandoned or killed. The thread itself stays, parked, for the next `run`, and
// ends with the object.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "download/BaseJob.h"
#include "platform/CriticalSection.h"

namespace orra {
class AbstractLogger;
}

namespace download {

class JobPoolContainer;

enum class WorkerState : uint32_t {
    PauseRequested = 0,
    Paused = 1,  // idle until resumed
    StopRequested = 2,
    Stopped = 3,
    Running = 4,  // takes and runs jobs
};

class IThread {
public:
    virtual ~IThread() = default;
    virtual bool run() = 0;
    virtual bool pause() = 0;
    virtual bool resume() = 0;
    virtual bool stop() = 0;
};

class WorkerThread : public IThread {
public:
    explicit WorkerThread(orra::AbstractLogger* logger = nullptr);
    ~WorkerThread() override;
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Queue index 0 or 1 and a job pool.
    [[nodiscard]] bool init(uint32_t queueIndex, JobPoolContainer* jobPool);
    // Starts the thread, paused.
    bool run() override;
    bool pause() override;
    bool resume() override;
    bool stop() override;
    // Stops the current job (terminating it if it does not stop), then waits for the thread procedure.
    bool forceStop();
    // Ends the current job's transfer; the job is run again later (watchdog).
    void cancelCurrentJob();

    [[nodiscard]] WorkerState state() const { return state_.load(std::memory_order_acquire); }
    [[nodiscard]] uint32_t id() const { return id_.load(std::memory_order_relaxed); }
    void setId(uint32_t id) { id_.store(id, std::memory_order_relaxed); }

private:
    void threadProc();
    // With the queue's lock held: the next job to run, parking until there is one; null when the thread
    // is to end.
    [[nodiscard]] std::unique_ptr<BaseJob> nextJob(std::unique_lock<std::mutex>& lock);
    void runJob(std::unique_ptr<BaseJob> job);
    void requeue(std::unique_ptr<BaseJob> job);
    // Applies `change` to the state under the queue's lock and wakes the thread only when it has
    // something to do; false when `change` refused.
    bool changeState(const std::function<bool(WorkerState&)>& change);
    void setState(WorkerState target);
    // Pause and resume: refused once the worker is stopped or stopping.
    [[nodiscard]] bool moveUnlessStopped(WorkerState target);
    void waitForStateChange(WorkerState from);
    // Waits until the thread has put its job down and parked.
    void waitUntilParked();
    void endThread();

    orra::AbstractLogger* const logger_;
    // Set by `init`; the queue and pool only while there is no thread, which reads them.
    bool initialised_ = false;
    uint32_t queueIndex_ = 0;
    JobPoolContainer* jobPool_ = nullptr;
    std::thread thread_;  // made by the first `run`; controlling thread only
    bool started_ = false;  // controlling thread only: `run` was called and `forceStop` not yet
    std::atomic<WorkerState> state_{WorkerState::Paused};
    std::atomic<uint32_t> id_{0};
    // Guarded by the queue's lock.
    bool parked_ = false;
    bool exiting_ = false;
    std::condition_variable wake_;           // with the queue's lock: the thread has something to do
    std::condition_variable parkedChanged_;  // with the queue's lock: the thread parked
    const std::function<bool()> takesJobs_{[this] { return state() == WorkerState::Running; }};

    platform::CriticalSection lock_;
    BaseJob* currentJob_ = nullptr;  // guarded by lock_; owned by the worker's thread while set
};

}  // namespace download
