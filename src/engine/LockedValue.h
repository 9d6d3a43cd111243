#pragma once

// A value that several threads read and write as a whole: every read is a copy taken under the value's own
// lock, every write replaces it or changes it inside `update`. For the context's texts, lists and maps.

#include <mutex>
#include <utility>

template <typename Value>
class LockedValue {
  public:
    LockedValue() = default;
    explicit LockedValue(Value initial) : value_(std::move(initial)) {}
    LockedValue(const LockedValue&) = delete;
    LockedValue& operator=(const LockedValue&) = delete;

    [[nodiscard]] Value get() const {
        std::lock_guard guard(lock_);
        return value_;
    }
    void set(Value value) {
        std::lock_guard guard(lock_);
        value_ = std::move(value);
    }
    // Runs `change` on the value under the lock and returns what it returns; it must not call out.
    template <typename Change>
    decltype(auto) update(Change&& change) {
        std::lock_guard guard(lock_);
        return std::forward<Change>(change)(value_);
    }

  private:
    mutable std::mutex lock_;
    Value value_;  // guarded by lock_
};
