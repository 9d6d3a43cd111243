#pragma once

// Runs tasks later on a thread of its own, so that no caller waits: the loaders' paused requests. The
// thread starts with the first task; stop drops the tasks not yet run, waits for one that runs and joins
// the thread, after which tasks may be given again. Tasks run without the runner's lock held; a task must
// not call stop.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

class TaskScheduler {
  public:
    virtual ~TaskScheduler() = default;
    virtual void runLater(std::chrono::milliseconds delay, std::function<void()> task) = 0;
};

class DelayedTaskRunner : public TaskScheduler {
  public:
    DelayedTaskRunner() = default;
    ~DelayedTaskRunner() override;
    DelayedTaskRunner(const DelayedTaskRunner&) = delete;
    DelayedTaskRunner& operator=(const DelayedTaskRunner&) = delete;

    void runLater(std::chrono::milliseconds delay, std::function<void()> task) override;
    void stop();

  private:
    using Clock = std::chrono::steady_clock;
    void run();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::multimap<Clock::time_point, std::function<void()>> tasks_;  // guarded by mutex_
    bool stopping_ = false;                                          // guarded by mutex_
    std::thread thread_;                                             // guarded by mutex_
};
