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
    // Polled rather than try_lock_until, which ThreadSanitizer cannot see (pthread_mutex_clocklock).
    auto pause = std::chrono::microseconds(200);
    while (!threads_.try_lock()) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) return false;
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
        pause = std::min<std::chrono::microseconds>(pause * 2, std::chrono::milliseconds(10));
    }
    // The file lock has no time-out of its own: poll it, briefly at first, then less often.
    pause = std::chrono::microseconds(200);
    for (;;) {
        if (::flock(descriptor_, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno != EWOULDBLOCK && errno != EINTR) break;
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) break;
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
        pause = std::min<std::chrono::microseconds>(pause * 2, std::chrono::milliseconds(10));
    }
    threads_.unlock();
    return false;
}

void InterProcessMutex::unlock() {
    ::flock(descriptor_, LOCK_UN);
    threads_.unlock();
}

}  // namespace platform
