#pragma once

// A mutex that serialises the holders of one lock file across processes (a file lock on it) and across
// the threads of this process that share this object (an in-process mutex in front of it). A process
// that dies while holding it releases it. Any thread may lock with a time-out and must unlock on the
// same thread. A forked child must open its own object: a lock taken on an inherited descriptor is shared.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

#include "platform/File.h"

namespace platform {

class InterProcessMutex {
  public:
    InterProcessMutex() = default;
    ~InterProcessMutex();
    InterProcessMutex(const InterProcessMutex&) = delete;
    InterProcessMutex& operator=(const InterProcessMutex&) = delete;

    // Opens the lock file, creating it (mode 0600) when missing; it is never a symbolic link.
    [[nodiscard]] FileResult open(const std::string& lockFilePath);

    // True when the mutex was acquired within `timeout`.
    [[nodiscard]] bool lock(std::chrono::milliseconds timeout);
    void unlock();

  private:
    void releaseGate();

    // The in-process part: taken before the file lock, released after it.
    std::mutex gateMutex_;
    std::condition_variable gateFree_;
    bool held_ = false;  // guarded by gateMutex_

    int descriptor_ = -1;  // constant between open and destruction
};

}  // namespace platform
