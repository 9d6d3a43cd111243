#pragma once

// A thread that runs one task at a time and then waits for the next, so the monitor of a handle's
// downloads is made once, not for every download. Used as a thread object
// is: the owner starts a task, which stays joinable until the owner has waited for it; the destructor
// waits for the task under way and ends the thread. Any thread may ask whether it is itself this thread.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace download {

class TaskThread {
public:
    TaskThread() = default;
    ~TaskThread();
    TaskThread(const TaskThread&) = delete;
    TaskThread& operator=(const TaskThread&) = delete;

    // Runs `task` on the thread, made on the first call. False when no thread can be made. The previous
    // task must have been waited for.
    [[nodiscard]] bool start(std::function<void()> task);
    // Returns once the task has ended; the thread is then no longer joinable.
    void wait();
    // The same, giving up after `limit`: false when the task still runs (and the thread stays joinable).
    [[nodiscard]] bool waitFor(std::chrono::milliseconds limit);
    // A task was started and not yet waited for.
    [[nodiscard]] bool joinable() const;
    [[nodiscard]] bool isCurrentThread() const { return id_.load() == std::this_thread::get_id(); }
    // A default id before the first task.
    [[nodiscard]] std::thread::id id() const { return id_.load(); }

private:
    void loop();

    std::thread thread_;  // owner only
    std::atomic<std::thread::id> id_{};

    // The hand-over of a task and the news of its end have a lock each, so the thread going back to
    // wait for its next task never contends with the owner that has just heard it ended.
    std::mutex taskLock_;
    std::condition_variable taskChanged_;  // with taskLock_
    std::function<void()> task_;           // guarded by taskLock_
    bool exiting_ = false;                 // guarded by taskLock_

    mutable std::mutex doneLock_;
    std::condition_variable ended_;  // with doneLock_
    // Guarded by doneLock_.
    bool busy_ = false;      // the task has not ended
    bool joinable_ = false;  // the task has not been waited for
};

}  // namespace download
