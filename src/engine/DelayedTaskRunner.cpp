#include "engine/DelayedTaskRunner.h"

DelayedTaskRunner::~DelayedTaskRunner() {
    stop();
}

void DelayedTaskRunner::runLater(std::chrono::milliseconds delay, std::function<void()> task) {
    std::lock_guard guard(mutex_);
    if (stopping_)
        return;
    tasks_.emplace(Clock::now() + delay, std::move(task));
    if (!thread_.joinable())
        thread_ = std::thread([this] { run(); });
    changed_.notify_all();
}

void DelayedTaskRunner::stop() {
    std::thread thread;
    {
        std::lock_guard guard(mutex_);
        stopping_ = true;
        tasks_.clear();
        thread = std::move(thread_);
        changed_.notify_all();
    }
    if (thread.joinable())
        thread.join();
    std::lock_guard guard(mutex_);
    stopping_ = false;
}

void DelayedTaskRunner::run() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (tasks_.empty()) {
            changed_.wait(lock);
            continue;
        }
        const auto first = tasks_.begin();
        const Clock::time_point due = first->first;  // a copy: the wait lets stop clear the tasks
        if (Clock::now() < due) {
            changed_.wait_until(lock, due);
            continue;
        }
        std::function<void()> task = std::move(first->second);
        tasks_.erase(first);
        lock.unlock();
        task();
        lock.lock();
    }
}
