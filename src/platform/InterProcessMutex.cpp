/*
 * Locking takes two steps: a flag admits one thread of this process, then flock shuts out other
 * processes. The flag is needed because flock belongs to the open file, so a second thread on the
 * same descriptor would get it at once. A successful open must come first.
 */
#include "platform/InterProcessMutex.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

namespace platform {

InterProcessMutex::~InterProcessMutex() {
    if (descriptor_ >= 0) ::close(descriptor_);
}

FileResult InterProcessMutex::open(const std::string& lockFilePath) {
    const int descriptor = ::open(lockFilePath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descriptor < 0) return {errno};
    if (descriptor_ >= 0) ::close(descriptor_);
    descriptor_ = descriptor;
    return {};
}

bool InterProcessMutex::lock(std::chrono::milliseconds timeout) {
    if (descriptor_ < 0) return false;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    {
        std::unique_lock gate(gateMutex_);
        if (!gateFree_.wait_until(gate, deadline, [this] { return !held_; })) return false;
        held_ = true;
    }
    // The file lock has no time-out of its own: poll it, briefly at first, then less often.
    auto pause = std::chrono::microseconds(200);
    for (;;) {
        if (::flock(descriptor_, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno != EWOULDBLOCK && errno != EINTR) break;
        const auto now = std::chrono::steady_clock::now();
        // Checked after the attempt, so a zero timeout still tries once.
        if (now >= deadline) break;
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
        // The pauses run 200, 400, 800 microseconds and so on, up to 10 milliseconds.
        pause = std::min<std::chrono::microseconds>(pause * 2, std::chrono::milliseconds(10));
    }
    releaseGate();
    return false;
}

void InterProcessMutex::unlock() {
    ::flock(descriptor_, LOCK_UN);
    // The file lock goes first; otherwise the next thread could take it and lose it to this
    // unlock.
    releaseGate();
}

void InterProcessMutex::releaseGate() {
    {
        std::lock_guard gate(gateMutex_);
        held_ = false;
    }
    gateFree_.notify_one();
}

}  // namespace platform
