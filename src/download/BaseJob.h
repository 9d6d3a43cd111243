#pragma once

// The unit of work that a worker thread takes from a job queue and runs. One worker thread runs a job's
// `execute` at a time; any other thread may ask the job to pause, resume, stop or terminate, which only
// changes its atomic state (and, for a download job, ends its transfer) so the running job sees it on its
// next pass. A job is owned by its queue or by the worker that popped it.

#include <atomic>
#include <cstdint>

namespace orra {
class AbstractLogger;
}

namespace download {

enum class JobState : uint32_t {
    PauseRequested = 0,
    Idle = 1,  // created, or paused while not running
    StopRequested = 2,
    Stopped = 3,  // not running; ended without completing
    Running = 4,
    Completed = 5,
    Error = 7,   // failed beyond any retry
    Paused = 8,  // failed with a back-off error and waits to be run again
};

// What `execute` tells its worker.
enum class JobResult : uint32_t {
    Finished = 0,
    TryAgain = 1,
    Paused = 2,
    Requeue = 3,  // cancelled; run it again later
};

class BaseJob {
public:
    BaseJob(uint32_t id, orra::AbstractLogger* logger);
    virtual ~BaseJob() = default;
    BaseJob(const BaseJob&) = delete;
    BaseJob& operator=(const BaseJob&) = delete;

    virtual JobResult execute(uint32_t workerId) = 0;
    virtual bool pauseJob();
    virtual bool resumeJob();
    virtual bool stopJob();
    virtual bool terminateJob() = 0;
    virtual bool resetJob() = 0;

    [[nodiscard]] uint32_t id() const { return id_; }
    [[nodiscard]] JobState state() const { return state_.load(std::memory_order_acquire); }
    void setState(JobState state) { state_.store(state, std::memory_order_release); }
    // Called by the worker, under its lock, as it makes the job current: a pause or stop asked from then
    // on reaches the running job.
    void markRunning() { setState(JobState::Running); }

protected:
    // States in which a job can no longer be paused or resumed.
    [[nodiscard]] bool isStoppedOrStopping(JobState state) const;

    orra::AbstractLogger* const logger_;

private:
    const uint32_t id_;
    std::atomic<JobState> state_{JobState::Idle};
};

}  // namespace download
