#include "platform/Event.h"

#include <algorithm>
#include <map>

namespace platform {

// A thread blocked in waitAny: every event it waits on notifies it when set.
struct Event::Waiter {
    std::mutex mutex;
    std::condition_variable wake;
    bool woken = false;  // guarded by mutex
};

Event::Event(ResetMode mode, InitialState initial) : mode_(mode), state_(initial == InitialState::Signalled) {}

Event::~Event() = default;

void Event::set() {
    std::lock_guard lock(mutex_);
    state_ = true;
    if (mode_ == ResetMode::Manual) {
        signalled_.notify_all();
    } else {
        signalled_.notify_one();
    }
    // Each waiter is told after its own lock is free, so it does not wake only to wait for that lock; the
    // event's lock, still held, keeps the waiter from leaving (detach) meanwhile.
    for (Waiter* waiter : waiters_) {
        {
            std::lock_guard waiterLock(waiter->mutex);
            waiter->woken = true;
        }
        waiter->wake.notify_one();
    }
}

void Event::reset() {
    std::lock_guard lock(mutex_);
    state_ = false;
}

bool Event::isSet() const {
    std::lock_guard lock(mutex_);
    return state_;
}

bool Event::consumeLocked() {
    if (!state_) return false;
    if (mode_ == ResetMode::Automatic) state_ = false;
    return true;
}

WaitResult Event::wait(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    auto ready = [this] { return state_; };
    if (timeout == kInfinite) {
        signalled_.wait(lock, ready);
    } else if (!signalled_.wait_for(lock, timeout, ready)) {
        return WaitResult::TimedOut;
    }
    consumeLocked();
    return WaitResult::Signalled;
}

void Event::attach(Waiter* waiter) {
    std::lock_guard lock(mutex_);
    waiters_.push_back(waiter);
}

void Event::detach(Waiter* waiter) {
    std::lock_guard lock(mutex_);
    waiters_.erase(std::remove(waiters_.begin(), waiters_.end(), waiter), waiters_.end());
}

std::optional<size_t> Event::waitAny(std::span<Event* const> events, std::chrono::milliseconds timeout) {
    Waiter waiter;
    for (Event* event : events) event->attach(&waiter);
    const auto deadline = timeout == kInfinite ? std::chrono::steady_clock::time_point::max()
                                               : std::chrono::steady_clock::now() + timeout;
    std::optional<size_t> result;
    while (true) {
        for (size_t i = 0; i < events.size() && !result; ++i) {
            std::lock_guard lock(events[i]->mutex_);
            if (events[i]->consumeLocked()) result = i;
        }
        if (result) break;
        std::unique_lock lock(waiter.mutex);
        if (!waiter.woken) {
            if (deadline == std::chrono::steady_clock::time_point::max()) {
                waiter.wake.wait(lock, [&] { return waiter.woken; });
            } else if (!waiter.wake.wait_until(lock, deadline, [&] { return waiter.woken; })) {
                break;
            }
        }
        waiter.woken = false;
    }
    for (Event* event : events) event->detach(&waiter);
    return result;
}

std::shared_ptr<Event> Event::openNamed(const std::wstring& name, ResetMode mode, InitialState initial) {
    static std::mutex registryMutex;
    static std::map<std::wstring, std::weak_ptr<Event>> registry;  // guarded by registryMutex
    std::lock_guard lock(registryMutex);
    if (auto existing = registry[name].lock()) return existing;
    auto created = std::make_shared<Event>(mode, initial);
    registry[name] = created;
    // Forget names whose events are gone, so the registry does not grow without bound.
    std::erase_if(registry, [](const auto& entry) { return entry.second.expired(); });
    return created;
}

}  // namespace platform
