#include "download/TaskThread.h"

#include <system_error>

namespace download {

TaskThread::~TaskThread() {
    {
        std::lock_guard guard(lock_);
        exiting_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
}

bool TaskThread::start(std::function<void()> task) {
    {
        std::lock_guard guard(lock_);
        task_ = std::move(task);
        busy_ = true;
        joinable_ = true;
        if (!thread_.joinable()) {
            try {
                thread_ = std::thread([this] { loop(); });
            } catch (const std::system_error&) {
                task_ = nullptr;
                busy_ = false;
                joinable_ = false;
                return false;
            }
            id_.store(thread_.get_id());
        }
    }
    changed_.notify_all();
    return true;
}

void TaskThread::wait() {
    std::unique_lock guard(lock_);
    changed_.wait(guard, [this] { return !busy_; });
    joinable_ = false;
}

bool TaskThread::waitFor(std::chrono::milliseconds limit) {
    std::unique_lock guard(lock_);
    if (!changed_.wait_for(guard, limit, [this] { return !busy_; })) return false;
    joinable_ = false;
    return true;
}

bool TaskThread::joinable() const {
    std::lock_guard guard(lock_);
    return joinable_;
}

void TaskThread::loop() {
    std::unique_lock guard(lock_);
    for (;;) {
        changed_.wait(guard, [this] { return task_ || exiting_; });
        if (!task_) return;
        std::function<void()> task = std::move(task_);
        task_ = nullptr;
        guard.unlock();
        task();
        task = nullptr;  // whatever it holds goes before the owner hears it ended
        guard.lock();
        busy_ = false;
        // Told after the lock is free, so the owner does not wake only to wait for it. The owner cannot
        // destroy this object meanwhile: its destructor joins this thread.
        guard.unlock();
        changed_.notify_all();
        guard.lock();
    }
}

}  // namespace download
