#pragma once

// A critical section that carries its lock-ID text ("QSLC.LOBBY.PANEL.BL.JobsManager.LOCK.ID"). The text
// only names the lock in logs; it neither finds nor shares one. Recursive for the owning thread; lock it
// with std::lock_guard. The owner must not destroy it while a thread holds it.

#include <string>

#include "platform/CriticalSection.h"

class NamedLock {
public:
    explicit NamedLock(std::wstring lockId) : lockId_(std::move(lockId)) {}
    NamedLock(const NamedLock&) = delete;
    NamedLock& operator=(const NamedLock&) = delete;

    [[nodiscard]] const std::wstring& lockId() const { return lockId_; }

    void lock() { section_.lock(); }
    void unlock() { section_.unlock(); }
    [[nodiscard]] bool try_lock() { return section_.try_lock(); }

private:
    const std::wstring lockId_;
    platform::CriticalSection section_;
};

// A plain lock object: a leading word and a critical section.
struct SimpleLock {
    uint32_t leadingWord = 0;
    platform::CriticalSection section;

    // The section is ready once constructed; kept for the callers that initialise explicitly.
    static bool init(SimpleLock& /*lock*/) { return true; }
};
