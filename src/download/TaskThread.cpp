#include "download/TaskThread.h"

#include <system_error>

namespace download {

TaskThread::~TaskThread() {
    {
        std::lock_guard guard(taskLock_);
        exiting_ = true;
    }
    taskChanged_.notify_all();
    if (thread_.joinable()) thread_.join();
}

bool TaskThread::start(std::function<void()> task) {
    {
        std::lock_guard guard(doneLock_);
        busy_ = true;
        joinable_ = true;
    }
    {
        std::lock_guard guard(taskLock_);
        task_ = std::move(task);
        if (!thread_.joinable()) {
            try {
                thread_ = std::thread([this] { loop(); });
            } catch (const std::system_error&) {
                task_ = nullptr;
                std::lock_guard done(doneLock_);
                busy_ = false;
                joinable_ = false;
                return false;
            }
            id_.store(thread_.get_id());
        }
    }
    taskChanged_.notify_all();
    return true;
}

void TaskThread::wait() {
    std::unique_lock guard(doneLock_);
    ended_.wait(guard, [this] { return !busy_; });
    joinable_ = false;
}

bool TaskThread::waitFor(std::chrono::milliseconds limit) {
    std::unique_lock guard(doneLock_);
    if (!ended_.wait_for(guard, limit, [this] { return !busy_; })) return false;
    joinable_ = false;
    return true;
}

bool TaskThread::joinable() const {
    std::lock_guard guard(doneLock_);
    return joinable_;
}

void TaskThread::loop() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock guard(taskLock_);
            taskChanged_.wait(guard, [this] { return task_ || exiting_; });
            if (!task_) return;
            task = std::move(task_);
            task_ = nullptr;
        }
        task();
        task = nullptr;  // whatever it holds goes before the owner hears it ended
        {
            std::lock_guard guard(doneLock_);
            busy_ = false;
        }
        // Told after the lock is free, so the owner does not wake only to wait for it. The owner cannot
        // destroy this object meanwhile: its destructor joins this thread.
        ended_.notify_all();
    }
}

}  // namespace download
