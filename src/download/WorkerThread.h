#pragma once

// A thread that takes jobs from one queue of a download's JobPoolContainer and runs them: queue 0 for
// download jobs, queue 1 for the serializer. The controlling thread (manager, pool, monitor) calls every
// operation; the worker's own thread only runs jobs. Every wait of the worker ends as soon as its state
// changes, and `forceStop` always waits for the thread procedure to end: a worker is never abandoned or
// killed. The thread itself stays for the next `run`, and ends with the object.

#include <atomic>
#include <cstdint>

#include "download/BaseJob.h"
#include "download/TaskThread.h"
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
    void runJob(std::unique_ptr<BaseJob> job);
    void requeue(std::unique_ptr<BaseJob> job);
    void setState(WorkerState state);
    void waitForStateChange(WorkerState from);
    void joinThread();

    orra::AbstractLogger* const logger_;
    // Set by `init` before the thread starts; read by both threads afterwards.
    bool initialised_ = false;
    uint32_t queueIndex_ = 0;
    JobPoolContainer* jobPool_ = nullptr;
    TaskThread thread_;                                      // started by the controlling thread only
    std::atomic<WorkerState> state_{WorkerState::Paused};
    std::atomic<uint32_t> id_{0};

    platform::CriticalSection lock_;
    BaseJob* currentJob_ = nullptr;  // guarded by lock_; owned by the worker's thread while set
};

}  // namespace download
