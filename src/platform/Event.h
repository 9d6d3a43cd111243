#pragma once

// An event with the native semantics: automatic reset (a wait that succeeds consumes the signal) or
// manual reset (stays signalled until reset), an initial state, and waits with a time-out on one event
// or on several at once. Any thread may set, reset or wait. Named events are shared within the process:
// opening a name that is open already returns the same event.

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform {

enum class ResetMode { Automatic, Manual };
enum class InitialState { NotSignalled, Signalled };
enum class WaitResult { Signalled, TimedOut };

// A wait with no bound.
inline constexpr std::chrono::milliseconds kInfinite = std::chrono::milliseconds::max();

class Event {
public:
    explicit Event(ResetMode mode = ResetMode::Automatic, InitialState initial = InitialState::NotSignalled);
    ~Event();
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void set();
    void reset();
    [[nodiscard]] WaitResult wait(std::chrono::milliseconds timeout = kInfinite);
    [[nodiscard]] bool isSet() const;

    // Waits until one of `events` is signalled; returns its index (consuming an automatic event's signal),
    // or nothing when the time-out passed. When several are signalled the lowest index wins.
    [[nodiscard]] static std::optional<size_t> waitAny(std::span<Event* const> events,
                                                       std::chrono::milliseconds timeout = kInfinite);

    // The process-wide event of that name, created with `mode` and `initial` when no one holds it yet.
    [[nodiscard]] static std::shared_ptr<Event> openNamed(const std::wstring& name, ResetMode mode,
                                                          InitialState initial);

private:
    struct Waiter;
    bool consumeLocked();
    void attach(Waiter* waiter);
    void detach(Waiter* waiter);

    const ResetMode mode_;
    mutable std::mutex mutex_;
    std::condition_variable signalled_;
    bool state_;                     // guarded by mutex_
    std::vector<Waiter*> waiters_;  // guarded by mutex_: multi-event waits to wake on set()
};

}  // namespace platform
